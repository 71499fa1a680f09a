import { Check, GitCommitHorizontal, Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../lib/bridge/commands';
import type { BoundedDiff, BranchEntry, FileChange, GitStatus, LogEntry } from '../../lib/bridge/types';
import { Centred } from '../Centred';
import { DiffView } from '../diff/DiffView';
import { largeDiffChars } from '../diff/LargeDiffNote';
import { WindowedList } from '../windowed/WindowedList';
import { BranchList } from './BranchList';
import { ChangeRow } from './ChangeRow';
import { CommitBox } from './CommitBox';
import { CommitList } from './CommitList';
import { GitToolbar, type GitMode } from './GitToolbar';
import { isSelectedFile, type GitSelection } from './selection';

interface GitPanelProps {
  root: string;
  onRefresh?: () => void;
}

const failureText = (error: unknown) => String(error);
const whole = (text: string): BoundedDiff => ({ text, held: null });

function ListHeader(props: {
  title: string;
  color: string;
  count: number;
  action: string;
  onAction: () => void;
  top: number;
}) {
  return (
    <div style={{ display: 'flex', alignItems: 'center', gap: 7, padding: `${props.top}px 8px 4px` }}>
      <span className="label" style={{ color: props.color }}>
        {props.title}
      </span>
      <span className="faint" style={{ fontSize: 11 }}>
        {props.count}
      </span>
      <span style={{ flex: 1 }} />
      <button type="button" className="btn sm ghost" onClick={props.onAction}>
        {props.action}
      </button>
    </div>
  );
}

export function GitPanel({ root, onRefresh }: GitPanelProps) {
  const [mode, setMode] = useState<GitMode>('status');
  const [status, setStatus] = useState<GitStatus | null>(null);
  const [log, setLog] = useState<LogEntry[]>([]);
  const [branches, setBranches] = useState<BranchEntry[]>([]);
  const [selection, setSelection] = useState<GitSelection | null>(null);
  const [diff, setDiff] = useState<BoundedDiff>(whole(''));
  const shown = useRef<GitSelection | null>(null);
  const [message, setMessage] = useState('');
  const [filter, setFilter] = useState('');
  const [branchesOpen, setBranchesOpen] = useState(false);
  const [busy, setBusy] = useState(false);
  const [error, setError] = useState<string | null>(null);
  const [reloads, setReloads] = useState(0);

  useEffect(() => {
    Promise.all([api.gitStatus(root), api.gitLog(root, 120), api.gitBranches(root)]).then(
      ([nextStatus, nextLog, nextBranches]) => {
        setStatus(nextStatus);
        setLog(nextLog);
        setBranches(nextBranches);
        setError(null);
      },
      (failure: unknown) => setError(failureText(failure)),
    );
  }, [root, reloads]);

  useEffect(() => {
    shown.current = selection;
    if (selection === null) {
      setDiff(whole(''));
      return;
    }
    // A file's diff comes whole only up to a size; beyond it, its headers and counts until asked for.
    const request =
      'sha' in selection
        ? api.gitShow(root, selection.sha).then(whole)
        : api.gitDiff(root, selection.file, selection.staged, largeDiffChars);
    request.then(setDiff, (failure: unknown) => setDiff(whole(failureText(failure))));
  }, [selection, root]);

  const showHeld = () => {
    const asked = selection;
    if (asked === null || 'sha' in asked) return;
    // Applied only while the same file is still selected: a late whole text must not replace another's.
    const apply = (next: BoundedDiff) => {
      if (shown.current === asked) setDiff(next);
    };
    api.gitDiff(root, asked.file, asked.staged).then(
      (text) => apply(whole(text)),
      (failure: unknown) => apply(whole(failureText(failure))),
    );
  };

  const reload = () => {
    setReloads((n) => n + 1);
    onRefresh?.();
  };

  const runGitAction = async (action: () => Promise<unknown>) => {
    setBusy(true);
    setError(null);
    try {
      await action();
      reload();
    } catch (failure) {
      setError(failureText(failure));
    } finally {
      setBusy(false);
    }
  };

  const needle = filter.toLowerCase();
  const visible: FileChange[] = (status?.changes ?? []).filter((c) => c.path.toLowerCase().includes(needle));
  const staged = visible.filter((c) => c.staged);
  const unstaged = visible.filter((c) => !c.staged);

  const commit = () =>
    runGitAction(async () => {
      await api.gitCommit(root, message);
      setMessage('');
    });

  const row = (change: FileChange, side: 'staged' | 'unstaged') => (
    <ChangeRow
      key={change.path}
      change={change}
      side={side}
      selected={isSelectedFile(selection, change.path, side === 'staged')}
      onSelect={() => setSelection({ file: change.path, staged: side === 'staged' })}
      onToggle={() =>
        runGitAction(() =>
          side === 'staged' ? api.gitUnstage(root, [change.path]) : api.gitStage(root, [change.path]),
        )
      }
    />
  );

  return (
    // minWidth 0: a long diff line must scroll inside its card, not widen the panel and its toolbar.
    <div style={{ display: 'flex', flexDirection: 'column', flex: 1, minHeight: 0, minWidth: 0 }}>
      <GitToolbar
        mode={mode}
        status={status}
        commits={log.length}
        branchesOpen={branchesOpen}
        onMode={setMode}
        onToggleBranches={() => setBranchesOpen(!branchesOpen)}
        onRefresh={reload}
      />
      {branchesOpen && (
        <BranchList
          branches={branches}
          busy={busy}
          onCheckout={(name) => runGitAction(() => api.gitCheckout(root, name))}
        />
      )}
      {error && (
        <div
          role="alert"
          className="meta"
          style={{
            padding: '8px 16px',
            color: 'var(--err)',
            background: 'var(--err-soft)',
            flexShrink: 0,
            // git's messages carry their own line breaks and indents
            whiteSpace: 'pre-wrap',
          }}
        >
          {error}
        </div>
      )}
      <div style={{ display: 'flex', flex: 1, minHeight: 0 }}>
        <div
          style={{
            width: 300,
            flexShrink: 0,
            borderRight: '1px solid var(--border)',
            display: 'flex',
            flexDirection: 'column',
            minHeight: 0,
          }}
        >
          {mode === 'status' ? (
            <>
              <div style={{ padding: '10px 10px 8px', position: 'relative', flexShrink: 0 }}>
                <Search
                  size={12.5}
                  className="faint"
                  style={{ position: 'absolute', left: 20, top: 19, pointerEvents: 'none' }}
                />
                <input
                  className="input"
                  placeholder="Filter files…"
                  value={filter}
                  onChange={(event) => setFilter(event.target.value)}
                  style={{ height: 30, paddingLeft: 30, fontSize: 12.5, width: '100%' }}
                />
              </div>
              <div style={{ flex: 1, minHeight: 0, overflowY: 'auto', padding: '0 6px' }}>
                {visible.length === 0 && (
                  <Centred style={{ padding: '40px 16px' }}>
                    <Check size={20} style={{ color: 'var(--live)' }} />
                    <span className="meta" style={{ marginTop: 8 }}>
                      Working tree clean
                    </span>
                  </Centred>
                )}
                {staged.length > 0 && (
                  <>
                    <ListHeader
                      title="Staged"
                      color="var(--live)"
                      count={staged.length}
                      action="Unstage all"
                      top={8}
                      onAction={() =>
                        runGitAction(() =>
                          api.gitUnstage(
                            root,
                            staged.map((c) => c.path),
                          ),
                        )
                      }
                    />
                    <WindowedList
                      count={staged.length}
                      getKey={(i) => staged[i]!.path}
                      estimate={34}
                      renderRow={(i) => row(staged[i]!, 'staged')}
                    />
                  </>
                )}
                {unstaged.length > 0 && (
                  <>
                    <ListHeader
                      title="Changes"
                      color="var(--wait)"
                      count={unstaged.length}
                      action="Stage all"
                      top={12}
                      onAction={() =>
                        runGitAction(() =>
                          api.gitStage(
                            root,
                            unstaged.map((c) => c.path),
                          ),
                        )
                      }
                    />
                    <WindowedList
                      count={unstaged.length}
                      getKey={(i) => unstaged[i]!.path}
                      estimate={34}
                      renderRow={(i) => row(unstaged[i]!, 'unstaged')}
                    />
                  </>
                )}
              </div>
              <CommitBox
                message={message}
                stagedCount={staged.length}
                busy={busy}
                onMessage={setMessage}
                onCommit={commit}
              />
            </>
          ) : (
            <CommitList
              log={log}
              selectedSha={selection && 'sha' in selection ? selection.sha : null}
              onSelect={(sha) => setSelection({ sha })}
            />
          )}
        </div>
        <div style={{ flex: 1, minWidth: 0, overflowY: 'auto', padding: '16px 20px 40px' }}>
          {selection ? (
            <DiffView text={diff.text} held={diff.held} onShowHeld={showHeld} />
          ) : (
            <Centred style={{ height: '100%' }}>
              <GitCommitHorizontal size={22} />
              <span className="meta" style={{ marginTop: 10 }}>
                {mode === 'status' ? 'Select a changed file' : 'Select a commit'}
              </span>
            </Centred>
          )}
        </div>
      </div>
    </div>
  );
}
