import { StrictMode } from 'react';
import { createRoot, type Root } from 'react-dom/client';
import { createBrowserRouter, RouterProvider } from 'react-router';
import { onMac } from './lib/keys/platform';
import { pauseAnimationsWhenStill } from './lib/view/motion';
import { watchStorage } from './lib/stores/storageHealth';
import { alignPulses } from './lib/view/pulseClock';
import { applyTheme, followDesktopTheme } from './lib/view/theme';
import { TrayPanel } from './pages';
import { routes } from './routes';

// Starts the page: the tray panel window alone when the address asks for it, else the routed app.
export function startApp(container: HTMLElement): Root {
  // The window opens the page by its file name; the app's own start route is "/".
  const { pathname, search, hash } = window.location;
  if (pathname === '/index.html') window.history.replaceState(window.history.state, '', `/${search}${hash}`);
  const router = createBrowserRouter(routes);
  applyTheme();
  followDesktopTheme();
  alignPulses();
  pauseAnimationsWhenStill();
  watchStorage();
  // Leaves room at the title bar's left for the window buttons drawn over the page.
  if (onMac()) document.documentElement.classList.add('mac');
  const trayPanel = new URLSearchParams(window.location.search).get('panel') === 'tray';
  const root = createRoot(container);
  root.render(<StrictMode>{trayPanel ? <TrayPanel /> : <RouterProvider router={router} />}</StrictMode>);
  return root;
}
