import { Check, Copy, Hash, Image, Pencil, Save, TextWrap, X } from 'lucide-react';
import {
  useCallback,
  useEffect,
  useImperativeHandle,
  useLayoutEffect,
  useMemo,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type Ref,
} from 'react';
import { api } from '../lib/bridge/commands';
import { errorText } from '../lib/bridge/errorText';
import { fileTypeOf, isImagePath } from '../lib/editor/fileTypes';
import { MAX_HIGHLIGHT_LINES } from '../lib/editor/highlight';
import { editBreaks, joinBreaks, splitBreaks, type BrokenText } from '../lib/editor/lineBreaks';
import { keyCap } from '../lib/keys/keyCaps';
import { usePrefs } from '../lib/stores/prefs';
import { runKey } from '../lib/editor/editorKeys';
import { EDITOR_METRIC_PROPERTIES } from '../lib/editor/editorMetrics';
import { lineCountOf } from '../lib/editor/lineCount';
import { FullColouring, WindowedColouring } from './ColouredLines';
import type { EditorSurfaceProps } from './editorSurface';
import { GutterRows } from './GutterRows';
import { PrefChip } from './PrefChip';
import { TextAreaEditor } from './TextAreaEditor';
import { WindowedEditor } from './WindowedEditor';
import { WindowedText } from './WindowedText';

// Texts longer than this are edited a window of lines at a time: a key in a text area lays out every
// line after the caret again.
const WINDOWED_EDIT_LINES = 500;

export interface CodeEditorProps {
  path: string;
  text: string;
  language: string;
  truncated: boolean;
  // Without a root nothing can be saved.
  root?: string | undefined;
  onSaved?: ((text: string) => void) | undefined;
  // False when the file's bytes are not UTF-8: the text is then lossy and must never be written back.
  utf8?: boolean | undefined;
  // Lines the native side cut to MAX_LINE_CHARS characters: the text is then not the file's.
  cutLines?: number | undefined;
  onDirtyChange?: ((dirty: boolean) => void) | undefined;
  handle?: Ref<EditorHandle> | undefined;
}

// What a host may ask of the editor, such as saving before it switches to another file.
export interface EditorHandle {
  // True once the file holds the buffer (written, or nothing to write).
  save: () => Promise<boolean>;
}

// What Save found on disk when the file is no longer the text it read.
interface DiskChange {
  text: string | null; // null: the file could not be read back
  reason: string;
  // The file is gone: saving makes it anew.
  deleted?: boolean;
}

// The longest line the native side sends whole.
export const MAX_LINE_CHARS = 10_000;

const isMissing = (error: string) => error.startsWith('no such path: ');
const DELETED_CHANGE: DiskChange = { text: null, reason: 'was deleted since it was opened', deleted: true };

export const gutterWidth = (lineCount: number): number => String(lineCount).length * 8 + 20;

// One file's text with colouring, line numbers and wrapping; editable and savable when it may be.
export function CodeEditor({
  path,
  text,
  language,
  truncated,
  root,
  onSaved,
  utf8 = true,
  cutLines = 0,
  onDirtyChange,
  handle,
}: CodeEditorProps) {
  const { wrapLines, lineNumbers } = usePrefs();
  // What the file holds as far as the editor knows: the loaded text, then what it saved or reloaded.
  const [base, setBase] = useState(text);
  // The buffer is the text as the text area holds it (LF breaks); the file's own breaks travel beside it.
  const read = useMemo(() => splitBreaks(base), [base]);
  const [doc, setDoc] = useState<BrokenText>(read);
  const buffer = doc.buffer;
  const [saving, setSaving] = useState(false);
  const [saveError, setSaveError] = useState<string | null>(null);
  const [copied, setCopied] = useState(false);
  const [preview, setPreview] = useState(true);
  const [diskChange, setDiskChange] = useState<DiskChange | null>(null);

  const areaRef = useRef<HTMLElement | null>(null);
  // The rows in view follow the text area, which is mounted after them.
  const [areaEl, setAreaEl] = useState<HTMLElement | null>(null);
  const attachArea = useCallback((el: HTMLElement | null) => {
    areaRef.current = el;
    setAreaEl(el);
  }, []);
  // The coloured lines, moved by the text area's scroll offsets.
  const layerRef = useRef<HTMLDivElement>(null);
  const gutterRef = useRef<HTMLDivElement>(null);
  const docRef = useRef(doc);
  docRef.current = doc;
  const readRef = useRef(read);
  readRef.current = read;
  const baseRef = useRef(base);
  baseRef.current = base;
  const savingRef = useRef(false);
  const pathRef = useRef(path);
  pathRef.current = path;
  // The text of the last successful save, so that its echo through `text` keeps later edits.
  const savedRef = useRef<{ path: string; text: string } | null>(null);
  const copiedTimer = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);

  useLayoutEffect(() => {
    const saved = savedRef.current;
    savedRef.current = null;
    setSaveError(null);
    setDiskChange(null);
    if (saved && saved.path === path && saved.text === text) return;
    setBase(text);
    setDoc(splitBreaks(text));
  }, [path, text]);

  // The last edit and its line count, when its editor kept one: a long text is not counted per key.
  // Held by the edit's own object, as comparing a text with itself can copy it whole.
  const countedRef = useRef<{ doc: BrokenText; lines: number } | null>(null);
  // Back at the text as read (by undo or by hand), the editor holds exactly what was read again.
  const edit = useCallback(
    (next: string, lines?: number) => {
      const edited = next === read.buffer ? read : editBreaks(docRef.current, next);
      docRef.current = edited;
      countedRef.current = lines === undefined ? null : { doc: edited, lines };
      setDoc(edited);
    },
    [read],
  );

  useEffect(() => () => clearTimeout(copiedTimer.current), []);

  const editable = root !== undefined && !truncated && utf8 && cutLines === 0;
  const dirty = buffer !== read.buffer;

  useEffect(() => onDirtyChange?.(dirty), [dirty, onDirtyChange]);
  const name = path.slice(path.lastIndexOf('/') + 1);
  const dir = path.slice(0, path.length - name.length);
  const type = fileTypeOf(name);
  const lang = type.lang === 'text' ? language : type.lang;
  const isImage = isImagePath(path);
  const previewing = isImage && preview;
  const isSvg = path.toLowerCase().endsWith('.svg');
  const lineCount = useMemo(() => {
    const counted = countedRef.current;
    return counted?.doc === doc ? counted.lines : lineCountOf(doc.buffer);
  }, [doc]);
  const highlighted = lineCount <= MAX_HIGHLIGHT_LINES;
  // A long text that cannot be changed is drawn a window at a time rather than held by a text area;
  // one that can is edited a window at a time while its lines do not wrap.
  const windowed = !editable && !highlighted;
  const windowedEdits = editable && !wrapLines && lineCount > WINDOWED_EDIT_LINES;
  const lines = useMemo(() => (highlighted || windowed ? buffer.split('\n') : []), [buffer, highlighted, windowed]);

  const save = useCallback(
    async (overwrite = false, create = false): Promise<boolean> => {
      if (!editable || savingRef.current || root === undefined) return false;
      // Nothing typed, nothing written: the bytes on disk stay exactly as they are.
      if (docRef.current.buffer === readRef.current.buffer) return true;
      const savedPath = path;
      const snapshot = joinBreaks(docRef.current);
      savingRef.current = true;
      setSaving(true);
      setSaveError(null);
      setDiskChange(null);
      try {
        if (!overwrite) {
          // Someone (an agent, say) may have changed the file since it was read.
          const change = await api.readFile(root, savedPath).then(
            (onDisk): DiskChange | null =>
              onDisk === null || (onDisk.text === baseRef.current && !onDisk.truncated)
                ? null
                : { text: onDisk.truncated ? null : onDisk.text, reason: 'changed on disk since it was opened' },
            (e: unknown): DiskChange =>
              isMissing(errorText(e))
                ? DELETED_CHANGE
                : { text: null, reason: `can no longer be read (${errorText(e)})` },
          );
          if (pathRef.current !== savedPath) return false;
          if (change) {
            setDiskChange(change);
            return false;
          }
        }
        await api.writeFile(root, savedPath, snapshot, create);
        // A file switched during the write must not receive this text.
        if (pathRef.current === savedPath) {
          savedRef.current = { path: savedPath, text: snapshot };
          setBase(snapshot);
          onSaved?.(snapshot);
        }
        return true;
      } catch (e) {
        if (pathRef.current === savedPath) {
          // Deleted between the check and the write: offer to make it again, as the check would.
          if (!create && isMissing(errorText(e))) setDiskChange(DELETED_CHANGE);
          else setSaveError(errorText(e));
        }
        return false;
      } finally {
        savingRef.current = false;
        setSaving(false);
      }
    },
    [editable, onSaved, path, root],
  );

  useImperativeHandle(handle, () => ({ save: () => save() }), [save]);

  const reloadFromDisk = (onDisk: string) => {
    setDiskChange(null);
    setBase(onDisk);
    setDoc(splitBreaks(onDisk));
  };

  const copy = () => {
    let pending: Promise<void>;
    try {
      pending = navigator.clipboard.writeText(docRef.current.buffer);
    } catch {
      return;
    }
    pending.then(
      () => {
        setCopied(true);
        clearTimeout(copiedTimer.current);
        copiedTimer.current = setTimeout(() => setCopied(false), 1400);
      },
      () => {},
    );
  };

  const syncScroll = useCallback(() => {
    const area = areaRef.current;
    if (!area) return;
    if (layerRef.current) layerRef.current.style.transform = `translate(${-area.scrollLeft}px, ${-area.scrollTop}px)`;
    if (gutterRef.current) gutterRef.current.scrollTop = area.scrollTop;
  }, []);

  useEffect(() => {
    const frame = requestAnimationFrame(syncScroll);
    return () => cancelAnimationFrame(frame);
  }, [buffer, highlighted, wrapLines, syncScroll]);

  // The keys the surfaces leave to the editor as a whole. A text that cannot be changed takes no
  // edit, and the page none of the keys for one.
  const onKeyDown = (event: KeyboardEvent<HTMLElement>) => {
    const ignore = () => {};
    runKey(event, { save: () => void save(), undo: ignore, redo: ignore, indent: ignore });
  };
  const surface: EditorSurfaceProps = { label: path, attach: attachArea, onScroll: syncScroll, onKeyDown };

  return (
    <div className="editor">
      <div className="editor-head">
        <span className="mono editor-type" style={{ color: type.color, background: `${type.color}1a` }}>
          {type.label}
        </span>
        {/* The folder part gives way first, so a long path never hides the file name. */}
        <span className="mono editor-path" title={path}>
          <span className="faint ellipsis editor-path-dir">{dir}</span>
          <span className="ellipsis editor-path-name">{name}</span>
        </span>
        {dirty && <span title="Unsaved changes" className="unsaved-dot" />}
        {!previewing && (
          <span className="meta faint nowrap editor-lines">
            {lineCount.toLocaleString()}
            {lineCount === 1 ? ' line' : ' lines'}
          </span>
        )}
        {truncated && <span className="tag tone-wait">truncated</span>}
        <span className="grow" />
        {isImage && (
          <button
            type="button"
            className={previewing ? 'chip on' : 'chip'}
            aria-pressed={previewing}
            onClick={() => setPreview((p) => !p)}
          >
            <Image size={12.5} /> Preview
          </button>
        )}
        {!previewing && (
          <>
            <PrefChip pref="lineNumbers" title="Line numbers">
              <Hash size={12.5} />
            </PrefChip>
            <PrefChip pref="wrapLines" title="Wrap lines">
              <TextWrap size={12.5} />
            </PrefChip>
          </>
        )}
        {editable &&
          !previewing &&
          (dirty ? (
            <>
              <button type="button" className="chip" title="Discard changes" onClick={() => setDoc(read)}>
                <X size={12.5} /> Revert
              </button>
              <button type="button" className="btn sm save-btn" disabled={saving} onClick={() => void save()}>
                <Save size={12.5} /> {saving ? 'Saving…' : `Save ${keyCap('S')}`}
              </button>
            </>
          ) : (
            <span className="meta faint editor-editable">
              <Pencil size={11} /> editable
            </span>
          ))}
        <button type="button" className="chip" title="Copy contents" onClick={copy}>
          {copied ? <Check size={12.5} color="var(--live)" /> : <Copy size={12.5} />}
        </button>
      </div>
      {cutLines > 0 && (
        <div className="meta editor-note">
          {cutLines === 1 ? 'One line is' : `${cutLines.toLocaleString()} lines are`} longer than{' '}
          {MAX_LINE_CHARS.toLocaleString()} characters and shown cut. The file opens read-only, so that saving cannot
          lose their ends.
        </div>
      )}
      {!utf8 && (
        <div className="meta editor-note">
          This file is not valid UTF-8 text. It is shown with replacement characters and opens read-only, so that saving
          cannot change its bytes.
        </div>
      )}
      {diskChange !== null && (
        <div className="meta editor-conflict" role="alert">
          <span className="grow min-w-0">
            {name} {diskChange.reason}.{' '}
            {diskChange.deleted ? 'Saving again creates it with this text.' : 'Saving now would replace that version.'}
          </span>
          {diskChange.text !== null && (
            <button type="button" className="btn sm" onClick={() => reloadFromDisk(diskChange.text!)}>
              Reload
            </button>
          )}
          {diskChange.deleted ? (
            <button type="button" className="btn sm" onClick={() => void save(true, true)}>
              Save again
            </button>
          ) : (
            <button type="button" className="btn sm" onClick={() => void save(true)}>
              Overwrite
            </button>
          )}
        </div>
      )}
      {saveError !== null && <div className="meta editor-error">{saveError}</div>}
      {previewing ? (
        <div className="editor-preview">
          {isSvg ? (
            <img
              src={`data:image/svg+xml;utf8,${encodeURIComponent(buffer)}`}
              alt={name}
              className="editor-preview-img"
            />
          ) : (
            // Raster images reach the editor only as a read error, never as their bytes.
            <span className="meta editor-note-card">No preview: only SVG images can be shown here.</span>
          )}
        </div>
      ) : (
        <div className="editor-body" style={EDITOR_METRIC_PROPERTIES as CSSProperties}>
          {lineNumbers && (
            <div
              ref={gutterRef}
              aria-hidden="true"
              data-testid="gutter"
              className="mono gutter"
              style={{ width: gutterWidth(lineCount) }}
            >
              <GutterRows area={areaEl} count={lineCount} />
              <div className="gutter-end" />
            </div>
          )}
          <div className="editor-text">
            {highlighted && (
              <pre
                aria-hidden="true"
                data-testid="colouring"
                className={wrapLines ? 'code-text wrap colouring' : 'code-text colouring'}
              >
                <div ref={layerRef}>
                  {wrapLines ? (
                    <FullColouring lines={lines} lang={lang} />
                  ) : (
                    <WindowedColouring area={areaEl} lines={lines} lang={lang} />
                  )}
                </div>
              </pre>
            )}
            {windowed ? (
              <WindowedText {...surface} lines={lines} wrap={wrapLines} />
            ) : windowedEdits ? (
              <WindowedEditor
                {...surface}
                text={buffer}
                coloured={highlighted}
                edited={countedRef.current?.doc === doc}
                onEdit={edit}
              />
            ) : (
              <TextAreaEditor
                {...surface}
                text={buffer}
                readOnly={!editable}
                wrap={wrapLines}
                coloured={highlighted}
                onEdit={edit}
              />
            )}
          </div>
        </div>
      )}
    </div>
  );
}
