import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';
import { addProject, type Project } from './projects';

// The native folder picker, then the folder's inspection, then the store. Null when the user
// cancels or outside the desktop app; a failing command rejects and adds nothing.
export async function pickProject(): Promise<Project | null> {
  if (!isDesktop) return null;
  const folder = await api.pickFolder();
  if (folder === null) return null;
  return addProject(await api.inspectProject(folder));
}
