// Stand-in `claude` and `codex` programs: they say who they are, print their arguments, their folder
// and terminal id, echo each line they read, and answer a few words so tests can steer them ("write NAME"
// makes a file in their folder, as an agent's edit would).
export const AGENT_NAMES = ['claude', 'codex'];

export function standInScript(name) {
  return `#!/bin/sh
if [ "$1" = "--version" ]; then echo "${name} 9.9.9 (stand-in)"; exit 0; fi
echo "stand-in ${name} ready"
for a in "$@"; do printf 'arg: [%s]\\n' "$a"; done
printf 'cwd: %s\\n' "$PWD"
printf 'terminal: %s\\n' "$VORN_SESSION_ID"
while IFS= read -r line; do
  case "$line" in
    exit) echo "stand-in ${name} bye"; exit 0 ;;
    fail) echo "stand-in ${name} failing"; exit 3 ;;
    size) printf 'size: %s\\n' "$(stty size)" ;;
    'write '*) printf 'written by ${name}\\n' > "\${line#write }"; printf 'wrote: [%s]\\n' "\${line#write }" ;;
    *) printf 'read: [%s]\\n' "$line" ;;
  esac
done
echo "stand-in ${name} end of input"
`;
}
