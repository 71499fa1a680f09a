import { asArray, createStore, readKey } from './store';
import type { ProjectInfo } from './types';

export interface Project extends ProjectInfo {
  id: string;
  addedAt: number;
}

export const PROJECTS_KEY = 'vorn.projects.v1';

// Insertion order; `path` identifies a project (exact text).
const projectsStore = createStore<Project[]>(
  PROJECTS_KEY,
  readKey(PROJECTS_KEY, asArray<Project>, () => []),
);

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
