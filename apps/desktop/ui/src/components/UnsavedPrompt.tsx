import { useState, type KeyboardEvent } from 'react';

interface UnsavedPromptProps {
  name: string;
  // Resolves true once the file holds the edits; false keeps the prompt open (the editor shows why).
  onSave: () => Promise<boolean>;
  onDiscard: () => void;
  onCancel: () => void;
}

// Asked before edits that were not saved would be dropped.
export function UnsavedPrompt({ name, onSave, onDiscard, onCancel }: UnsavedPromptProps) {
  const [saving, setSaving] = useState(false);
  const save = async () => {
    setSaving(true);
    try {
      if (!(await onSave())) onCancel();
    } finally {
      setSaving(false);
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== 'Escape') return;
    event.stopPropagation();
    onCancel();
  };
  return (
    <div role="presentation" className="unsaved-scrim" onKeyDown={onKeyDown}>
      <div className="card unsaved-prompt" role="alertdialog" aria-modal="true" aria-labelledby="unsaved-title">
        <div id="unsaved-title" className="unsaved-title">
          Save changes to {name}?
        </div>
        <div className="meta dim">Your edits are lost if you don’t save them.</div>
        <div className="unsaved-acts">
          <button type="button" className="btn sm ghost" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="btn sm" onClick={onDiscard}>
            Discard
          </button>
          <button type="button" className="btn sm primary" autoFocus disabled={saving} onClick={() => void save()}>
            {saving ? 'Saving…' : 'Save'}
          </button>
        </div>
      </div>
    </div>
  );
}
