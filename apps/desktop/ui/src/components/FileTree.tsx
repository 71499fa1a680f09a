import { Search, X } from 'lucide-react';
import { Fragment, useEffect, useState } from 'react';
import { api } from '../lib/commands';
import { errorText } from '../lib/errorText';
import type { TreeEntry } from '../lib/types';
import './FileTree.css';
import { matchesFilter, TreeRow } from './TreeRow';

export interface FileTreeProps {
  root: string;
  selected: string | null;
  onSelect: (path: string) => void;
}

// A project folder listed lazily, one directory level per opened row, with a name filter.
export function FileTree({ root, selected, onSelect }: FileTreeProps) {
  const [entries, setEntries] = useState<TreeEntry[] | null>(null);
  const [error, setError] = useState<string | null>(null);
  const [filter, setFilter] = useState('');

  useEffect(() => {
    let current = true;
    setEntries(null);
    setError(null);
    api.listDir(root).then(
      (list) => current && setEntries(list),
      (e: unknown) => current && setError(errorText(e)),
    );
    return () => {
      current = false;
    };
  }, [root]);

  const shown = entries?.filter((e) => e.is_dir || matchesFilter(e.name, filter)) ?? [];

  return (
    <div style={{ height: '100%', display: 'flex', flexDirection: 'column', minHeight: 0 }}>
      <div style={{ padding: '10px 10px 8px', position: 'relative', flexShrink: 0 }}>
        <Search
          size={12.5}
          className="faint"
          aria-hidden="true"
          style={{ position: 'absolute', left: 21, top: 19, pointerEvents: 'none' }}
        />
        <input
          className="input"
          placeholder="Find file…"
          value={filter}
          onChange={(e) => setFilter(e.target.value)}
          style={{ width: '100%', height: 30, fontSize: 12.5, paddingLeft: 30, paddingRight: filter ? 28 : 10 }}
        />
        {filter && (
          <button
            type="button"
            className="icon-btn"
            title="Clear"
            onClick={() => setFilter('')}
            style={{ position: 'absolute', right: 12, top: 12, width: 26, height: 26 }}
          >
            <X size={12} />
          </button>
        )}
      </div>
      <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '0 6px 20px' }}>
        {error !== null && (
          <div className="meta" style={{ color: 'var(--err)', padding: 10 }}>
            {error}
          </div>
        )}
        {error === null && entries === null && (
          <div className="meta faint" style={{ padding: 10 }}>
            Reading…
          </div>
        )}
        {/* Rows of another root must not keep this one's open folders. */}
        <Fragment key={root}>
          {shown.map((entry) => (
            <TreeRow
              key={entry.path}
              root={root}
              entry={entry}
              depth={0}
              selected={selected}
              onSelect={onSelect}
              filter={filter}
            />
          ))}
        </Fragment>
        {entries !== null && shown.length === 0 && (
          <div className="meta faint" style={{ padding: 10 }}>
            Nothing matches “{filter}”.
          </div>
        )}
      </div>
    </div>
  );
}
