import { useEffect } from 'react';

// Undo and redo asked of a text field by other ways than its keys (its context menu): the editor's
// own history answers them, as the field's own history knows neither the whole text nor the edits
// made for it.
export function useHistoryInput(field: HTMLElement | null, step: (redo: boolean) => void): void {
  useEffect(() => {
    if (!field) return;
    const historyInput = (event: InputEvent) => {
      if (event.inputType !== 'historyUndo' && event.inputType !== 'historyRedo') return;
      event.preventDefault();
      step(event.inputType === 'historyRedo');
    };
    field.addEventListener('beforeinput', historyInput);
    return () => field.removeEventListener('beforeinput', historyInput);
  }, [field, step]);
}
