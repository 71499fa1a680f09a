// Stand-ins that show which page is on screen and what the frame passed to its overlays.
const named = (name: string) => () => <div data-testid="page">{name}</div>;

export const pageStubs = {
  HomePage: named('home'),
  SessionsPage: named('sessions'),
  ProjectsPage: named('projects'),
  ProjectPage: named('project'),
  SettingsPage: named('settings'),
  SessionPage: named('session'),
  RouteErrorPage: named('route error'),
  TrayPanel: named('tray'),
  CommandPalette: ({ open }: { open: boolean; onClose: () => void }) => (open ? <div>palette</div> : null),
  ContextMenu: () => null,
  Onboarding: ({ onDone }: { onDone: () => void }) => (
    <button type="button" onClick={onDone}>
      finish welcome
    </button>
  ),
};
