import './styles.css';
import { StrictMode } from 'react';
import { createRoot } from 'react-dom/client';
import { createBrowserRouter, RouterProvider } from 'react-router';
import { TrayPanel } from './pages';
import { routes } from './routes';

const router = createBrowserRouter(routes);

if (/Mac|iPhone|iPad/.test(navigator.userAgent)) document.documentElement.classList.add('mac');

const trayPanel = new URLSearchParams(window.location.search).get('panel') === 'tray';

const root = document.getElementById('root');
if (!root) throw new Error('page has no #root element');
createRoot(root).render(
  <StrictMode>{trayPanel ? <TrayPanel /> : <RouterProvider router={router} />}</StrictMode>,
);
