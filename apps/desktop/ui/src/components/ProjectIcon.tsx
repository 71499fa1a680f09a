import { FolderGit2, FolderOpen } from 'lucide-react';

// A project's folder icon: brand colours for a repository, faint for a plain folder.
export function ProjectIcon({ isGit, small = false }: { isGit: boolean; small?: boolean }) {
  const size = small ? 13 : 16;
  const tone = isGit ? 'tone-brand' : 'tone-none';
  return (
    <span className={small ? `project-icon small ${tone}` : `project-icon ${tone}`}>
      {isGit ? <FolderGit2 size={size} /> : <FolderOpen size={size} />}
    </span>
  );
}
