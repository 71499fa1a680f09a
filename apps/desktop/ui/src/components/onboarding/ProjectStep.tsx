import { FolderGit2, FolderPlus, LoaderCircle } from 'lucide-react';
import type { Project } from '../../lib/stores/projects';

interface ProjectStepProps {
  projects: readonly Project[];
  choosing: boolean;
  onChoose: () => void;
}

export function ProjectStep({ projects, choosing, onChoose }: ProjectStepProps) {
  return (
    <div className="onb-body">
      <h2 className="onb-h">Add your first project</h2>
      <p className="onb-p">
        Point Vorn at a folder you work in. It reads the branch, status and history through git — nothing is copied,
        uploaded or indexed.
      </p>
      {projects.length === 0 ? (
        <button type="button" className="onb-drop" disabled={choosing} onClick={onChoose}>
          {choosing ? <LoaderCircle size={22} className="spin" /> : <FolderPlus size={22} />}
          <b>Choose a folder</b>
          <i>A git repository works best — Vorn reads it, never writes to it uninvited.</i>
        </button>
      ) : (
        <>
          <div className="onb-list">
            {projects.map((p) => (
              <div className="onb-row" key={p.id}>
                <div className="onb-icon tone-brand">
                  <FolderGit2 size={16} />
                </div>
                <div className="onb-row-t">
                  <b>{p.name}</b>
                  <i>{p.path}</i>
                </div>
                <span className="tag tone-git">{p.branch ?? 'no branch'}</span>
              </div>
            ))}
          </div>
          <div className="onb-more">
            <button type="button" className="btn sm" disabled={choosing} onClick={onChoose}>
              <FolderPlus size={12} /> Add another
            </button>
          </div>
        </>
      )}
    </div>
  );
}
