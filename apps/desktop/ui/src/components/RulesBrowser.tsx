import { BookText, FileExclamationPoint, Sparkles } from 'lucide-react';
import { useState } from 'react';
import { api } from '../lib/bridge/commands';
import type { FileContent } from '../lib/bridge/types';
import { useCommand } from '../lib/bridge/useCommand';
import { Centred } from './Centred';
import { CodeEditor } from './CodeEditor';

export type RulesKind = 'rules' | 'skills';
export type RulesScope = 'all' | 'project' | 'global';

// Where agents look for rule files, in the order they are listed.
export const ruleFiles: readonly string[] = [
  'CLAUDE.md',
  'CLAUDE.local.md',
  'AGENTS.md',
  'GEMINI.md',
  '.cursorrules',
  '.github/copilot-instructions.md',
];

export const SKILLS_DIR = '.claude/skills';
export const rulesScopes: readonly RulesScope[] = ['all', 'project', 'global'];

export interface FoundFile {
  path: string;
  name: string;
  size: number;
}

const readable = async (root: string, path: string): Promise<FileContent | null> => {
  try {
    return await api.readFile(root, path);
  } catch {
    return null;
  }
};

// Reads one after another; anything unreadable is left out without a word.
export async function scanInstructionFiles(root: string, kind: RulesKind): Promise<FoundFile[]> {
  const found: FoundFile[] = [];
  if (kind === 'rules') {
    for (const path of ruleFiles) {
      const content = await readable(root, path);
      if (content) found.push({ path, name: path, size: content.text.length });
    }
    return found;
  }
  let dirs;
  try {
    dirs = (await api.listDir(root, SKILLS_DIR)).filter((e) => e.is_dir);
  } catch {
    return found;
  }
  for (const dir of dirs) {
    const path = `${dir.path}/SKILL.md`;
    const content = await readable(root, path);
    if (content) found.push({ path, name: dir.name, size: content.text.length });
  }
  return found;
}

export const inScope = (path: string, scope: RulesScope): boolean =>
  scope === 'all' || (scope === 'global') === path.startsWith('/');

export const sizeInKb = (size: number): string => `${(size / 1024).toFixed(1)} KB`;

// The instruction files a project carries for coding agents, opened in the editor.
export function RulesBrowser({ root, kind }: { root: string; kind: RulesKind }) {
  const [files, setFiles] = useState<FoundFile[] | null>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [content, setContent] = useState<FileContent | null>(null);
  const [scope, setScope] = useState<RulesScope>('all');

  useCommand(
    () => {
      setFiles(null);
      return scanInstructionFiles(root, kind);
    },
    [root, kind],
    (found) => {
      setFiles(found);
      setSelected(found[0]?.path ?? null);
    },
  );

  useCommand(
    () => {
      setContent(null);
      return selected === null ? undefined : readable(root, selected);
    },
    [root, selected],
    setContent,
  );

  const shown = files?.filter((f) => inScope(f.path, scope)) ?? [];
  const onSaved = (text: string) => setContent((c) => (c && c.path === selected ? { ...c, text } : c));

  return (
    <div className="rules">
      <div className="rules-list">
        <div className="p-10">
          <div className="seg rules-scopes">
            {rulesScopes.map((s) => (
              <button key={s} type="button" className={s === scope ? 'active' : undefined} onClick={() => setScope(s)}>
                {s}
              </button>
            ))}
          </div>
        </div>
        <div className="rules-files">
          {files === null ? (
            <div className="meta faint p-10">Scanning…</div>
          ) : shown.length === 0 ? (
            <div className="rules-empty">
              <FileExclamationPoint size={20} />
              <div className="meta rules-empty-title">{kind === 'rules' ? 'No instruction files' : 'No skills'}</div>
              <div className="rules-empty-hint">
                {kind === 'rules'
                  ? 'Add a CLAUDE.md or AGENTS.md at the repo root.'
                  : 'Add .claude/skills/<name>/SKILL.md'}
              </div>
            </div>
          ) : (
            shown.map((f) => (
              <button
                key={f.path}
                type="button"
                className={f.path === selected ? 'srow sel' : 'srow'}
                onClick={() => setSelected(f.path)}
              >
                {kind === 'skills' ? (
                  <Sparkles size={13} color="var(--tree)" className="srow-icon" />
                ) : (
                  <BookText size={13} color="var(--claude)" className="srow-icon" />
                )}
                <span className="grow min-w-0">
                  <span className="ellipsis rules-name">{f.name}</span>
                  <span className="mono faint rules-size">{sizeInKb(f.size)}</span>
                </span>
              </button>
            ))
          )}
        </div>
      </div>
      {content ? (
        <CodeEditor
          path={content.path}
          text={content.text}
          language={content.language}
          truncated={content.truncated}
          utf8={content.utf8}
          cutLines={content.cut_lines}
          root={root}
          onSaved={onSaved}
        />
      ) : (
        <Centred className="grow">
          <BookText size={22} />
          <div className="meta pick-note">Select a file</div>
        </Centred>
      )}
    </div>
  );
}
