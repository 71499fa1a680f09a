import { ChevronDown, ChevronRight } from 'lucide-react';
import { useMemo, useState, type CSSProperties } from 'react';
import { fileTypeOf } from '../../lib/editor/fileTypes';
import type { DiffFile, DiffRow } from '../../lib/git/parseDiff';
import { WindowedList } from '../windowed/WindowedList';
import { diffStatusBadges } from './diffStatusBadges';
import { FileTypeBadge } from './FileTypeBadge';
import { HighlightedText } from './HighlightedText';
import { isLargeDiff, LargeDiffNote } from './LargeDiffNote';
import { widestRow } from './widestRow';

const lineNumber: CSSProperties = {
  width: 46,
  flexShrink: 0,
  textAlign: 'right',
  fontSize: 11,
  opacity: 0.65,
  userSelect: 'none',
};

const rowLook = {
  add: { background: 'var(--d-add-bg)', bar: 'var(--d-add-bar)', sign: '+' },
  del: { background: 'var(--d-del-bg)', bar: 'var(--d-del-bar)', sign: '\u2212' },
  ctx: { background: 'transparent', bar: 'transparent', sign: '' },
};

function Row({ row, lang, wrap }: { row: DiffRow; lang: string; wrap: boolean }) {
  if (row.kind === 'hunk') {
    return (
      <div
        className="mono"
        style={{
          fontSize: 11.5,
          color: 'var(--git)',
          background: 'var(--d-hunk)',
          padding: '3px 12px 3px 106px',
          userSelect: 'none',
          whiteSpace: wrap ? 'pre-wrap' : 'pre',
        }}
      >
        {row.text}
      </div>
    );
  }
  const look = rowLook[row.kind];
  return (
    <div
      data-kind={row.kind}
      style={{ display: 'flex', background: look.background, minWidth: wrap ? undefined : 'max-content' }}
    >
      <span className="mono faint" style={{ ...lineNumber, paddingRight: 10 }}>
        {row.oldNo}
      </span>
      <span className="mono faint" style={{ ...lineNumber, paddingRight: 8 }}>
        {row.newNo}
      </span>
      <span aria-hidden="true" style={{ width: 3, flexShrink: 0, background: look.bar }} />
      <span
        className="mono faint"
        style={{ width: 16, flexShrink: 0, textAlign: 'center', fontSize: 11, userSelect: 'none' }}
      >
        {look.sign}
      </span>
      <span
        className="mono"
        style={{
          flex: 1,
          fontSize: 12.5,
          paddingRight: 16,
          whiteSpace: wrap ? 'pre-wrap' : 'pre',
          overflowWrap: wrap ? 'anywhere' : 'normal',
        }}
      >
        <HighlightedText text={row.text} lang={lang} />
        {row.noEol && (
          <span className="faint" title="No newline at end of file" style={{ marginLeft: 8, userSelect: 'none' }}>
            no newline at end of file
          </span>
        )}
      </span>
    </div>
  );
}

// What a file without rows changed: its mode, or only its name.
function emptyNote(f: DiffFile): string | null {
  if (f.oldMode !== undefined && f.newMode !== undefined) return `Mode changed from ${f.oldMode} to ${f.newMode}.`;
  if (f.status === 'renamed') return 'Renamed; the content is unchanged.';
  return null;
}

interface FileDiffCardProps {
  f: DiffFile;
  wrap: boolean;
  // The file's rows were not fetched for their size; this many would be drawn.
  heldRows?: number;
  onShowHeld?: () => void;
}

export function FileDiffCard({ f, wrap, heldRows, onShowHeld }: FileDiffCardProps) {
  const [open, setOpen] = useState(true);
  const large = useMemo(() => isLargeDiff(f.rows), [f.rows]);
  const widest = useMemo(() => widestRow(f.rows), [f.rows]);
  const [showLarge, setShowLarge] = useState(false);
  const type = fileTypeOf(f.path);
  const cut = f.path.lastIndexOf('/') + 1;
  const badge = diffStatusBadges[f.status];
  const Chevron = open ? ChevronDown : ChevronRight;

  return (
    // overflow: clip rounds the corners without making the card a scroll container, which would
    // keep its sticky header from sticking to the pane.
    <div className="card" style={{ overflow: 'clip' }}>
      <button
        type="button"
        aria-expanded={open}
        onClick={() => setOpen(!open)}
        style={{
          display: 'flex',
          alignItems: 'center',
          gap: 10,
          width: '100%',
          padding: '9px 12px',
          border: 'none',
          background: 'var(--panel-2)',
          textAlign: 'left',
          position: 'sticky',
          top: 0,
          zIndex: 1,
          boxShadow: 'inset 0 -1px 0 var(--border)',
          cursor: 'pointer',
        }}
      >
        <Chevron size={14} className="faint" style={{ flexShrink: 0 }} />
        <FileTypeBadge
          type={type}
          style={{ fontSize: 9.5, letterSpacing: '.03em', borderRadius: 4, padding: '2px 5px', minWidth: 26 }}
        />
        <span
          className="mono"
          style={{ fontSize: 12.5, overflow: 'hidden', textOverflow: 'ellipsis', whiteSpace: 'nowrap', minWidth: 0 }}
        >
          <span className="faint">{f.path.slice(0, cut)}</span>
          <span style={{ color: 'var(--fg)' }}>{f.path.slice(cut)}</span>
        </span>
        {f.oldPath !== undefined && (
          <span
            className="mono faint"
            style={{ fontSize: 11, whiteSpace: 'nowrap', overflow: 'hidden', textOverflow: 'ellipsis', minWidth: 0 }}
          >
            {'← '}
            {f.oldPath}
          </span>
        )}
        <span style={{ flex: 1 }} />
        <span className="mono" style={{ fontSize: 11, fontWeight: 600, color: badge.color }}>
          {badge.letter}
        </span>
        {f.adds > 0 && (
          <span className="mono" style={{ fontSize: 11.5, color: 'var(--d-add-bar)' }}>
            +{f.adds}
          </span>
        )}
        {f.dels > 0 && (
          <span className="mono" style={{ fontSize: 11.5, color: 'var(--d-del-bar)' }}>
            {'\u2212'}
            {f.dels}
          </span>
        )}
      </button>
      {open && (
        // Its height is its content's: saying so keeps it from counting as the box that scrolls the rows.
        <div style={{ overflowX: wrap ? 'visible' : 'auto', overflowY: wrap ? 'visible' : 'hidden' }}>
          {f.status === 'binary' ? (
            <div className="faint meta" style={{ padding: '14px 16px' }}>
              Binary file — no textual diff.
            </div>
          ) : heldRows !== undefined && heldRows > 0 && !showLarge ? (
            <LargeDiffNote
              rows={heldRows}
              onShow={() => {
                // Kept by the card, so the whole text that follows is drawn without asking again.
                setShowLarge(true);
                onShowHeld?.();
              }}
            />
          ) : !heldRows && f.rows.length === 0 && emptyNote(f) !== null ? (
            <div className="faint meta" style={{ padding: '14px 16px' }}>
              {emptyNote(f)}
            </div>
          ) : large && !showLarge ? (
            <LargeDiffNote rows={f.rows.length} onShow={() => setShowLarge(true)} />
          ) : (
            // Rows share the width of the longest one, so every background reaches across when scrolled.
            <WindowedList
              count={f.rows.length}
              getKey={(i) => i}
              estimate={20}
              uneven={wrap}
              kindOf={(i) => (f.rows[i]!.kind === 'hunk' ? 'hunk' : 'line')}
              renderRow={(i) => <Row row={f.rows[i]!} lang={type.lang} wrap={wrap} />}
              style={{
                width: wrap ? undefined : 'max-content',
                minWidth: wrap ? '100%' : widest,
                // the unit of the shared width above
                fontFamily: 'var(--font-mono)',
                fontSize: 12.5,
              }}
            />
          )}
        </div>
      )}
    </div>
  );
}
