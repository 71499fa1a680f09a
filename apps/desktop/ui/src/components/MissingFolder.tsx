// Said wherever a project is shown whose folder is gone, with the one thing left to do about it.
export function MissingFolder({ path, onRemove }: { path: string; onRemove: () => void }) {
  return (
    <div className="meta err-banner missing-folder" role="alert">
      <span className="min-w-0">The folder {path} no longer exists</span>
      <button
        type="button"
        className="btn sm"
        onClick={(e) => {
          e.stopPropagation();
          onRemove();
        }}
      >
        Remove
      </button>
    </div>
  );
}
