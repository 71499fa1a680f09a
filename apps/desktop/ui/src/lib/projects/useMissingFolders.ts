import { useEffect, useState } from 'react';
import { api } from '../bridge/commands';
import { isDesktop } from '../bridge/native';

// The given project folders that are no longer there (removed or moved since they were added),
// asked again whenever the list changes. Outside the desktop app nothing is known to be missing.
export function useMissingFolders(paths: readonly string[]): ReadonlySet<string> {
  const [missing, setMissing] = useState<ReadonlySet<string>>(new Set());
  const key = paths.join('\u0000');
  useEffect(() => {
    if (!isDesktop || key === '') {
      setMissing(new Set());
      return;
    }
    let current = true;
    api.missingFolders(key.split('\u0000')).then(
      (gone) => {
        if (current) setMissing(new Set(gone));
      },
      // A failed check leaves the folders as they were thought to be.
      () => undefined,
    );
    return () => {
      current = false;
    };
  }, [key]);
  return missing;
}
