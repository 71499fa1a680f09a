import type { ProjectInfo } from '../bridge/types';
import { isBool, isText, isTextOrNull, isTime, orDefault } from './fieldChecks';
import { asObject, createRecordList } from './store';

export interface Project extends ProjectInfo {
  id: string;
  addedAt: number;
}

export const PROJECTS_KEY = 'vorn.projects.v1';

const folderName = (path: string) => path.replace(/\/+$/, '').split('/').pop() || path;

// A project needs its id and its folder, neither shared with an earlier record.
function checkProject(stored: unknown, accepted: readonly Project[]): Project | undefined {
  const r = asObject(stored);
  if (!r || !isText(r.id) || r.id === '' || !isText(r.path) || r.path === '') return undefined;
  if (accepted.some((p) => p.id === r.id || p.path === r.path)) return undefined;
  return {
    name: orDefault(r.name, isText, folderName(r.path)),
    path: r.path,
    is_git: orDefault(r.is_git, isBool, false),
    branch: orDefault(r.branch, isTextOrNull, null),
    id: r.id,
    addedAt: orDefault(r.addedAt, isTime, 0),
  };
}

// Insertion order; `path` identifies a project (exact text).
const projectsStore = createRecordList(PROJECTS_KEY, checkProject).store;

export const useProjects = (): Project[] => projectsStore.use();
export const getProjects = (): Project[] => projectsStore.get();
export const subscribeProjects = projectsStore.subscribe;

export function addProject(info: ProjectInfo): Project {
  const stored = projectsStore.get().find((p) => p.path === info.path);
  if (stored) return stored;
  const project: Project = {
    name: info.name,
    path: info.path,
    is_git: info.is_git,
    branch: info.branch,
    id: crypto.randomUUID(),
    addedAt: Date.now(),
  };
  projectsStore.set([...projectsStore.get(), project]);
  return project;
}

export function removeProject(id: string): void {
  projectsStore.set(projectsStore.get().filter((p) => p.id !== id));
}

export const findProject = (id: string): Project | undefined => projectsStore.get().find((p) => p.id === id);
