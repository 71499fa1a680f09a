// Where the frame and the route table find every page and overlay. To plug one in, point its line
// at the real module, e.g. `export { HomePage } from './HomePage';`.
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
