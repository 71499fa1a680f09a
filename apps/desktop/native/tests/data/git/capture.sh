#!/usr/bin/env bash
# Regenerates the parser fixtures from real git runs in throwaway repositories.
set -euo pipefail
out=$(cd "$(dirname "$0")" && pwd)
work=/tmp/vorn-git-fixtures
rm -rf "$work"
mkdir -p "$work"
export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1
mkdir -p "$HOME"
export GIT_AUTHOR_NAME="Ann Example" GIT_AUTHOR_EMAIL=ann@example.com
export GIT_COMMITTER_NAME="Ann Example" GIT_COMMITTER_EMAIL=ann@example.com
export GIT_AUTHOR_DATE="2024-03-01T10:00:00Z" GIT_COMMITTER_DATE="2024-03-01T10:00:00Z"
g() { git -c init.defaultBranch=main -c advice.detachedHead=false "$@"; }

g init -q --bare "$work/origin.git"
g clone -q "$work/origin.git" "$work/repo" 2>/dev/null
cd "$work/repo"
echo one >a.txt; echo two >"with space.txt"; echo old >old.txt
g add . && g commit -qm "First commit"
g push -q origin main
g remote set-head origin main
echo three >b.txt; g add b.txt; g commit -qm "Second commit"
g tag v1.0
g push -q origin main
# origin moves on by one commit that this clone has not fetched merged: behind 1
g clone -q "$work/origin.git" "$work/other"
(cd "$work/other" && echo four >c.txt && g add c.txt && g commit -qm "Commit from elsewhere" && g push -q origin main)
g fetch -q origin
# two local commits: ahead 2
echo five >d.txt; g add d.txt; g commit -qm "Local one"
echo six >e.txt; g add e.txt; g commit -qm "Local two"
g branch feature/login
g branch plain
g branch "wt/topic"
g branch "ユニコード/ブランチ"
# the changes: rename staged, modification unstaged, both, untracked in a folder
g mv old.txt new.txt
echo more >>"with space.txt"
echo staged >>a.txt; g add a.txt; echo unstaged >>a.txt
mkdir -p notes; echo n >notes/todo.md
g status --porcelain=v2 --branch --untracked-files=all -z >"$out/status_changes.txt"
g log -20 "--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%at%x1f%D%x1e" --all >"$out/log.txt"
g for-each-ref --sort=-committerdate \
  "--format=%(refname)%1f%(HEAD)%1f%(upstream:short)%1f%(contents:subject)%1e" refs/heads refs/remotes \
  >"$out/branches.txt"
g stash -q -u
g worktree add -q "$work/repo-linked" plain
g worktree add -q --detach "$work/repo-detached" HEAD~1
# a linked worktree whose folder was deleted: listed as prunable
g worktree add -q "$work/repo-gone" -b gone
rm -rf "$work/repo-gone"
g worktree list --porcelain -z >"$out/worktrees.txt"
g checkout -q --detach HEAD~1
g status --porcelain=v2 --branch --untracked-files=all -z >"$out/status_detached.txt"
g log -5 "--pretty=format:%H%x1f%h%x1f%s%x1f%an%x1f%at%x1f%D%x1e" >"$out/log_detached.txt"
# a merge conflict: the unmerged entry carries a "u" line
g init -q "$work/conflict"
cd "$work/conflict"
echo base >f.txt; g add f.txt; g commit -qm base
g checkout -qb side; echo side >f.txt; g commit -qam side
g checkout -q main; echo main >f.txt; g commit -qam main
g merge -q side >/dev/null 2>&1 || true
echo x >loose.txt
g status --porcelain=v2 --branch --untracked-files=all -z >"$out/status_conflict.txt"
# names git would quote: non-ASCII, a folder, a line feed; a staged rename of one of them
g init -q "$work/names"
cd "$work/names"
echo c >"café.md"; echo r >"rename me.txt"; g add . && g commit -qm names
mkdir -p 日本; echo j >日本/語.txt; echo n >"$(printf 'new\nline.txt')"
g mv "rename me.txt" "renamed é.txt"
echo more >>"café.md"
g add 日本
g status --porcelain=v2 --branch --untracked-files=all -z >"$out/status_names.txt"
