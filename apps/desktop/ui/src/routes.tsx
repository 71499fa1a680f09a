// The main window's routes: one layout route (the frame) over every page. No catch-all.
import type { RouteObject } from 'react-router';
import { AppShell } from './components/AppShell';
import { HomePage, ProjectPage, ProjectsPage, SessionPage, SessionsPage, SettingsPage } from './pages';

export const routes: RouteObject[] = [
  {
    element: <AppShell />,
    children: [
      { path: '/', element: <HomePage /> },
      { path: '/sessions', element: <SessionsPage /> },
      { path: '/projects', element: <ProjectsPage /> },
      { path: '/project/:id', element: <ProjectPage /> },
      { path: '/settings', element: <SettingsPage /> },
      { path: '/session/:id', element: <SessionPage /> },
    ],
  },
];
