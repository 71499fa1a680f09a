import { fileTypeOf } from '../lib/editor/fileTypes';

// The small coloured type label of a file row.
export function FileBadge({ name }: { name: string }) {
  const type = fileTypeOf(name);
  return (
    <span className="mono file-badge" aria-hidden="true" style={{ color: type.color, background: `${type.color}1a` }}>
      {type.label}
    </span>
  );
}
