import { useEffect } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import { getPrefs } from '../stores/prefs';
import { getSessions } from '../stores/sessions';
import { reportToTray } from '../tray/traySync';
import { stopAll } from './stopAll';

// Dispatched by the native side in the main window's page when a close hides that window.
export const WINDOW_CLOSE_EVENT = 'vorn:window-close';

// Closing the main window stops every terminal, as the tray's "Stop all agents" does, unless the
// user keeps agents running on close. The tray hears of it at once: a hidden page's timers may lag.
export function useStopOnClose(): void {
  useEffect(() => {
    if (!isDesktop) return;
    const onClose = () => {
      if (getPrefs().keepRunningOnClose) return;
      api
        .ptyRunning()
        .then(stopAll)
        .then(() => reportToTray(getSessions()))
        .catch(() => {});
    };
    window.addEventListener(WINDOW_CLOSE_EVENT, onClose);
    return () => window.removeEventListener(WINDOW_CLOSE_EVENT, onClose);
  }, []);
}
