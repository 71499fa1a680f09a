import { useCallback, useEffect, useState } from 'react';
import { Outlet, useLocation, useNavigate } from 'react-router';
import { useShortcuts } from '../lib/keys/shortcuts';
import { getPrefs, usePrefs } from '../lib/stores/prefs';
import { useSessions } from '../lib/stores/sessions';
import { useStopOnClose } from '../lib/terminal/stopOnClose';
import { useTraySync } from '../lib/tray/traySync';
import { applyTheme } from '../lib/view/theme';
import { CommandPalette, ContextMenu, Onboarding } from '../pages';
import { StorageWarning } from './StorageWarning';
import { TitleBar } from './TitleBar';

// The frame around every page of the main window.
export function AppShell() {
  const navigate = useNavigate();
  const sessions = useSessions();
  const { theme } = usePrefs();
  const [paletteOpen, setPaletteOpen] = useState(false);
  const [onboarding, setOnboarding] = useState(() => !getPrefs().onboarded);
  const live = useTraySync(sessions);
  useStopOnClose();

  useEffect(() => applyTheme(theme), [theme]);

  // Whatever navigates (a shortcut, the tray, a link), the palette does not stay over the new page.
  const { key: visit } = useLocation();
  useEffect(() => setPaletteOpen(false), [visit]);

  useEffect(() => {
    const onNavigate = (event: Event) => {
      const route = (event as CustomEvent<unknown>).detail;
      if (typeof route === 'string') void navigate(route);
    };
    window.addEventListener('vorn:navigate', onNavigate);
    return () => window.removeEventListener('vorn:navigate', onNavigate);
  }, [navigate]);

  useShortcuts({
    // The palette is not drawn while onboarding shows, so it must not open behind it.
    togglePalette: () => {
      if (!onboarding) setPaletteOpen((open) => !open);
    },
    navigate: (to) => void navigate(to),
  });

  const closePalette = useCallback(() => setPaletteOpen(false), []);
  const finishOnboarding = useCallback(() => setOnboarding(false), []);

  if (onboarding) return <Onboarding onDone={finishOnboarding} />;

  const badge = sessions.filter((s) => s.state === 'waiting' || s.state === 'failed').length;

  return (
    <div className="shell">
      <TitleBar badge={badge} live={live} onSearch={() => setPaletteOpen(true)} />
      <CommandPalette open={paletteOpen} onClose={closePalette} />
      <StorageWarning />
      <main className="shell-main">
        <Outlet />
      </main>
      <ContextMenu />
    </div>
  );
}
