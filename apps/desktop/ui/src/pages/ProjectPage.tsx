import { Link, useParams } from 'react-router';
import { findProject, useProjects } from '../lib/stores/projects';
import { Workspace } from './project/Workspace';

export function ProjectPage() {
  const { id = '' } = useParams();
  // Subscribed so that a project added or removed elsewhere shows at once.
  useProjects();
  const project = findProject(id);
  if (!project) {
    return (
      <div className="page">
        <div className="page-inner dim">
          Project not found.{' '}
          <Link to="/projects" className="brand-link">
            Back to projects
          </Link>
        </div>
      </div>
    );
  }
  // A new project is a new workspace: no tab, selection or git data carries over.
  return <Workspace key={project.id} project={project} />;
}
