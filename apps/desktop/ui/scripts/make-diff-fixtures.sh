#!/bin/sh
# Captures real `git diff` and `git show` output (the git panel's exact arguments) from a throwaway
# repository into src/test/fixtures/diff/. Dates and names are fixed so the output is reproducible.
set -eu

out="$(cd "$(dirname "$0")/.." && pwd)/src/test/fixtures/diff"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
mkdir -p "$out"

export HOME="$work/home" GIT_CONFIG_NOSYSTEM=1
export GIT_AUTHOR_NAME="Ada Lovelace" GIT_AUTHOR_EMAIL="ada@example.com"
export GIT_COMMITTER_NAME="Ada Lovelace" GIT_COMMITTER_EMAIL="ada@example.com"
export GIT_AUTHOR_DATE="2024-03-05T10:00:00+0000" GIT_COMMITTER_DATE="2024-03-05T10:00:00+0000"
mkdir -p "$HOME"

repo="$work/repo"
git init -q -b main "$repo"
cd "$repo"

diff() { git -c core.quotePath=false --no-pager diff --no-color -U3 "$@"; }
show() { git -c core.quotePath=false --no-pager show --no-color -U3 "$@"; }

# Base commit.
printf 'one\n' > single.txt
printf 'alpha\nbeta\ngamma\n' > tail.txt
printf 'a\nb\nc\nd\ne\nf\ng\nh\ni\nj\nk\nl\nm\n' > letters.txt
printf -- '-- schema\nselect 1;\n++ counter\nselect 2;\n' > query.sql
printf 'gone\nfor good\n' > old.txt
printf 'export const name = "vorn";\nexport const size = 3;\nexport const kind = "app";\nexport const open = true;\nexport const port = 80;\n' > src.ts
mkdir -p "notes dir" && printf 'first\n' > "notes dir/my file.md"
seq 1 20 > shifted.txt
git add . && git commit -q -m "Base files"

# Working-tree changes: a one-line file, a missing final newline, two hunks, removed/added lines
# whose own text begins with "-- " and "++ ", and an insertion that shifts a later hunk's new side.
printf 'uno\n' > single.txt
printf 'alpha\nbeta\ngamma' > tail.txt
printf 'a\nB\nc\nd\ne\nf\ng\nh\ni\nj\nk\nL\nm\n' > letters.txt
printf -- 'select 1;\n++ counter\n++ added\nselect 2;\n' > query.sql
printf 'first\nsecond\n' > "notes dir/my file.md"
{ printf 'new 1\nnew 2\n'; seq 1 20 | sed 's/^15$/fifteen/'; } > shifted.txt
diff > "$out/worktree.diff"
git checkout -q -- .

# A commit that adds, deletes, renames with an edit, and adds a binary file.
printf 'brand new\nsecond line\n' > added.txt
git rm -q old.txt
git mv src.ts moved.ts
sed -i 's/port = 80/port = 8080/' moved.ts
printf '\211PNG\r\n\032\n\000\000\000\rIHDR\000\000\000\001' > logo.png
git add added.txt logo.png moved.ts
git commit -q -m "Add, delete, rename and a binary

The rename keeps its content.

Second paragraph."
show HEAD > "$out/show-commit.diff"

# A merge commit whose conflict was resolved by hand: git show prints a combined diff, here of
# indented code, whose lines must not be read as the commit message.
printf 'def size():\n    x = 1\n    return 1\n' > code.py
git add code.py && git commit -q -m "Add code"
git checkout -q -b side
printf 'def size():\n    x = 1\n    return 2\n' > code.py
git commit -q -am "Side change"
git checkout -q main
printf 'def size():\n    x = 1\n    return 3\n' > code.py
git commit -q -am "Main change"
git merge -q side >/dev/null 2>&1 || true
printf 'def size():\n    x = 1\n    return 4\n' > code.py
git commit -q -am "Merge branch 'side'"
show HEAD > "$out/show-merge.diff"

# Names that git quotes or that break a naive header split, a mode-only change, a staged rename
# with an edit, and a last line that only loses its final newline.
mkdir -p "x b" 日本
printf 'one\n' > "x b/y.txt"; printf 'c\n' > café.md; printf 'j\n' > 日本/語.txt
printf 'n\n' > "$(printf 'new\nline.txt')"; printf '#!/bin/sh\n' > run.sh
seq 1 12 > "rename me.txt"; printf 'alpha\nbeta\n' > eol.txt
git add . && git commit -q -m "Names"
printf 'one\ntwo\n' > "x b/y.txt"; printf 'c\nmore\n' > café.md; printf 'j\nk\n' > 日本/語.txt
printf 'n\nm\n' > "$(printf 'new\nline.txt')"; chmod +x run.sh; printf 'alpha\nbeta' > eol.txt
git mv "rename me.txt" "renamed é.txt"; seq 1 12 | sed 's/^6$/six/' > "renamed é.txt"
git add -A
diff --staged -M > "$out/names.diff"
