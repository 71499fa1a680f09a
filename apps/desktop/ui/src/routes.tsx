// The main window's routes: one layout route (the frame) over every page. An address that names no
// page, and a page that fails, show an error page inside the frame.
import type { RouteObject } from 'react-router';
import { AppShell } from './components/AppShell';
import { HomePage, ProjectPage, ProjectsPage, RouteErrorPage, SessionPage, SessionsPage, SettingsPage } from './pages';

export const routes: RouteObject[] = [
  {
    element: <AppShell />,
    children: [
      {
        errorElement: <RouteErrorPage />,
        children: [
          { path: '/', element: <HomePage /> },
          { path: '/sessions', element: <SessionsPage /> },
          { path: '/projects', element: <ProjectsPage /> },
          { path: '/project/:id', element: <ProjectPage /> },
          { path: '/settings', element: <SettingsPage /> },
          { path: '/session/:id', element: <SessionPage /> },
          { path: '*', element: <RouteErrorPage /> },
        ],
      },
    ],
  },
];
