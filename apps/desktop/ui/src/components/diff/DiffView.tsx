import { Copy, FileDiff, TextWrap } from 'lucide-react';
import { useMemo, useState } from 'react';
import { parseDiff, type CommitHeader } from '../../lib/git/parseDiff';
import type { HeldFile } from '../../lib/bridge/types';
import { Centred } from '../Centred';
import { FileDiffCard } from './FileDiffCard';

function CommitCard({ commit }: { commit: CommitHeader }) {
  const [first, ...rest] = commit.message.split('\n');
  const body = rest.join('\n').trim();
  const copy = () => {
    // A refused clipboard write has nobody to tell; the hash stays on screen.
    navigator.clipboard?.writeText(commit.sha).catch(() => undefined);
  };
  return (
    <div className="card" style={{ padding: '14px 16px' }}>
      <div style={{ display: 'flex', alignItems: 'flex-start', gap: 10 }}>
        <div style={{ flex: 1, minWidth: 0 }}>
          <div style={{ fontWeight: 600, fontSize: 14.5, whiteSpace: 'pre-wrap' }}>{first}</div>
          {body !== '' && (
            <div className="dim" style={{ fontSize: 13, marginTop: 8, whiteSpace: 'pre-wrap', lineHeight: 1.6 }}>
              {body}
            </div>
          )}
        </div>
        <button type="button" className="icon-btn" title="Copy SHA" onClick={copy}>
          <Copy size={13} />
        </button>
      </div>
      <div style={{ display: 'flex', flexWrap: 'wrap', alignItems: 'center', gap: 14, marginTop: 12 }}>
        <span className="mono tag" style={{ color: 'var(--git)', background: 'var(--git-soft)' }}>
          {commit.sha.slice(0, 9)}
        </span>
        <span className="faint meta">{commit.author}</span>
        <span className="faint meta">{commit.date}</span>
      </div>
    </div>
  );
}

interface DiffViewProps {
  text: string;
  // Set when the text holds only the files' headers: each file's counts, in order.
  held?: readonly HeldFile[] | null;
  onShowHeld?: () => void;
  // The file shown is in conflict: its lines are the working file's, markers and all.
  conflict?: boolean;
}

export function DiffView({ text, held, onShowHeld, conflict = false }: DiffViewProps) {
  const [wrap, setWrap] = useState(false);
  const parsed = useMemo(() => {
    const result = parseDiff(text);
    if (!held) return result;
    const files = result.files.map((f, i) => ({ ...f, adds: held[i]?.adds ?? f.adds, dels: held[i]?.dels ?? f.dels }));
    return { ...result, files };
  }, [text, held]);

  if (text.trim() === '') {
    return (
      <Centred style={{ gap: 10, padding: '72px 20px' }}>
        <FileDiff size={22} />
        <span className="meta">Select a file or commit to see its diff.</span>
      </Centred>
    );
  }

  const { files } = parsed;
  const adds = files.reduce((sum, f) => sum + f.adds, 0);
  const dels = files.reduce((sum, f) => sum + f.dels, 0);
  return (
    <div style={{ display: 'flex', flexDirection: 'column', gap: 12 }}>
      {parsed.commit && <CommitCard commit={parsed.commit} />}
      {conflict && (
        <div role="note" className="meta conflict-note">
          This file is in conflict. Its lines are shown with git&apos;s conflict markers: keep what should stay, remove
          the markers, then stage the file to mark it resolved.
        </div>
      )}
      <div style={{ display: 'flex', alignItems: 'center', gap: 12, padding: '0 2px' }}>
        <span className="meta dim">
          {files.length}
          {files.length === 1 ? ' file' : ' files'}
          {' changed'}
        </span>
        {adds > 0 && (
          <span className="mono meta" style={{ color: 'var(--d-add-bar)' }}>
            +{adds}
          </span>
        )}
        {dels > 0 && (
          <span className="mono meta" style={{ color: 'var(--d-del-bar)' }}>
            {'\u2212'}
            {dels}
          </span>
        )}
        <span style={{ flex: 1 }} />
        <button
          type="button"
          className={wrap ? 'chip on' : 'chip'}
          aria-pressed={wrap}
          title="Toggle line wrapping"
          onClick={() => setWrap(!wrap)}
        >
          <TextWrap size={12.5} /> Wrap
        </button>
      </div>
      {files.map((f, i) => (
        // Path and position identify a card, so its open state survives a new text with the same file there.
        <FileDiffCard
          key={`${i}\u0000${f.path}`}
          f={f}
          wrap={wrap}
          heldRows={held?.[i]?.rows}
          onShowHeld={onShowHeld}
        />
      ))}
      {files.length === 0 && (
        <div className="faint meta" style={{ padding: 20 }}>
          No textual changes in this commit.
        </div>
      )}
    </div>
  );
}
