import { X } from 'lucide-react';
import { useState } from 'react';
import { useStorageWarning } from '../lib/stores/storageHealth';

// Told once: dismissed, it does not come back in this run.
export function StorageWarning() {
  const warning = useStorageWarning();
  const [dismissed, setDismissed] = useState(false);
  if (warning === null || dismissed) return null;
  return (
    <div className="err-banner storage-warning" role="alert">
      <span className="grow min-w-0">{warning}</span>
      <button type="button" className="icon-btn" aria-label="Dismiss" onClick={() => setDismissed(true)}>
        <X size={14} />
      </button>
    </div>
  );
}
