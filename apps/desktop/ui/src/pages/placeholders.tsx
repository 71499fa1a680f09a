// Stand-ins for the pages and overlays not built yet: each renders an empty region so the frame
// and its routes work meanwhile. src/pages/index.ts points each name at its real module once built.
import { useEffect } from 'react';

function EmptyPage() {
  return <div className="page" />;
}

export const HomePage = EmptyPage;
export const SessionsPage = EmptyPage;
export const ProjectsPage = EmptyPage;
export const ProjectPage = EmptyPage;
export const SettingsPage = EmptyPage;
export const SessionPage = EmptyPage;
export const TrayPanel = EmptyPage;

export function CommandPalette(_props: { open: boolean; onClose: () => void }) {
  return null;
}

export function ContextMenu() {
  return null;
}

// Until the welcome flow exists, step straight past it.
export function Onboarding({ onDone }: { onDone: () => void }) {
  useEffect(onDone, [onDone]);
  return null;
}
