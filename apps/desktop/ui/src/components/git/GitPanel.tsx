import { Check, GitCommitHorizontal, Search } from 'lucide-react';
import { useEffect, useRef, useState } from 'react';
import { api } from '../../lib/bridge/commands';
import type { BoundedDiff, BranchEntry, FileChange, GitStatus, LogEntry } from '../../lib/bridge/types';
import { isConflicted } from '../../lib/git/conflict';
import { Centred } from '../Centred';
import { DiffView } from '../diff/DiffView';
import { LARGE_DIFF_CHARS } from '../diff/LargeDiffNote';
import { WindowedList } from '../windowed/WindowedList';
import { BranchList } from './BranchList';
import { ChangeRow } from './ChangeRow';
import { CommitBox } from './CommitBox';
import { CommitList } from './CommitList';
import { GitToolbar, type GitMode } from './GitToolbar';
import { isSelectedFile, type GitSelection } from './selection';
import { useSlowCalls } from './useSlowCalls';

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
    <div className="list-head" style={{ padding: `${props.top}px 8px 4px` }}>
      <span className="label" style={{ color: props.color }}>
        {props.title}
      </span>
      <span className="faint count">{props.count}</span>
      <span className="grow" />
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
  const { slow, track } = useSlowCalls();

  useEffect(() => {
    track(Promise.all([api.gitStatus(root), api.gitLog(root, 120), api.gitBranches(root)])).then(
      ([nextStatus, nextLog, nextBranches]) => {
        setStatus(nextStatus);
        setLog(nextLog);
        setBranches(nextBranches);
        setError(null);
      },
      (failure: unknown) => setError(failureText(failure)),
    );
  }, [root, reloads, track]);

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
        : api.gitDiff(root, selection.file, selection.staged, LARGE_DIFF_CHARS);
    track(request).then(setDiff, (failure: unknown) => setDiff(whole(failureText(failure))));
  }, [selection, root, track]);

  const showHeld = () => {
    const asked = selection;
    if (asked === null || 'sha' in asked) return;
    // Applied only while the same file is still selected: a late whole text must not replace another's.
    const apply = (next: BoundedDiff) => {
      if (shown.current === asked) setDiff(next);
    };
    track(api.gitDiff(root, asked.file, asked.staged)).then(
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
      await track(action());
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
  const selectedConflict =
    selection !== null &&
    'file' in selection &&
    (status?.changes ?? []).some((c) => c.path === selection.file && isConflicted(c.status));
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
    <div className="git-panel">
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
      {slow && (
        <div role="status" className="meta git-slow">
          <span>git is still running…</span>
          <button
            type="button"
            className="btn sm ghost"
            onClick={() => {
              // The stopped call answers for itself; a stop that finds nothing running needs no word.
              api.gitStop(root).catch(() => undefined);
            }}
          >
            Stop
          </button>
        </div>
      )}
      {error && (
        <div role="alert" className="meta git-error">
          {error}
        </div>
      )}
      <div className="git-body">
        <div className="git-side">
          {mode === 'status' ? (
            <>
              <div className="find">
                <Search size={12.5} className="faint find-icon git-find-icon" />
                <input
                  className="input find-input"
                  placeholder="Filter files…"
                  value={filter}
                  onChange={(event) => setFilter(event.target.value)}
                />
              </div>
              {/* Inline, as for every windowed list: its scrolling box is found by this style, in tests too. */}
              <div className="git-list" style={{ overflowY: 'auto' }}>
                {visible.length === 0 && (
                  <Centred className="git-clean">
                    <Check size={20} className="live" />
                    <span className="meta git-clean-note">Working tree clean</span>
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
        <div className="git-diff" style={{ overflowY: 'auto' }}>
          {selection ? (
            <DiffView text={diff.text} held={diff.held} onShowHeld={showHeld} conflict={selectedConflict} />
          ) : (
            <Centred className="git-pick">
              <GitCommitHorizontal size={22} />
              <span className="meta pick-note">{mode === 'status' ? 'Select a changed file' : 'Select a commit'}</span>
            </Centred>
          )}
        </div>
      </div>
    </div>
  );
}
