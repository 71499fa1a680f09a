// Where the frame and the route table find every page and overlay; tests put stand-ins in its place.
export { HomePage } from './HomePage';
export { SessionsPage } from './SessionsPage';
export { ProjectsPage } from './ProjectsPage';
export { ProjectPage } from './ProjectPage';
export { SettingsPage } from './SettingsPage';
export { SessionPage } from './SessionPage';
export { TrayPanel } from './TrayPanel';
export { CommandPalette } from '../components/CommandPalette';
export { ContextMenu } from '../components/ContextMenu';
export { Onboarding } from './Onboarding';
export { RouteErrorPage } from './RouteErrorPage';
