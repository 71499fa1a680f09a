// Where the frame and the route table find every page and overlay. To plug one in, point its line
// at the real module, e.g. `export { HomePage } from './HomePage';`.
export { HomePage } from './HomePage';
export { SessionsPage } from './SessionsPage';
export { ProjectsPage } from './ProjectsPage';
export { ProjectPage } from './ProjectPage';
export { SettingsPage } from './placeholders';
export { SessionPage } from './SessionPage';
export { TrayPanel } from './placeholders';
export { CommandPalette } from './placeholders';
export { ContextMenu } from './placeholders';
export { Onboarding } from './placeholders';
