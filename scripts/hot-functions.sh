#!/usr/bin/env bash
# Writes src/app/hot_functions.txt: the functions that a session runs from the start to the
# directory screen and through its moving keys, by their symbols, for the linker to lay out
# together (CMakeLists.txt links dlv13 with it). Each page of the program that a session
# touches keeps its 64 kB neighbourhood resident, so these few functions, gathered, keep the
# program's resident size down. Run it after larger changes to those paths; a stale list only
# gathers less. Usage: scripts/hot-functions.sh BUILD_DIR   (a build of dlv13 without sanitizers)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: hot-functions.sh BUILD_DIR}"
dlv="$(cd "$build" && pwd)/dlv13"
[[ -x "$dlv" ]] || { echo "no dlv13 in $build" >&2; exit 1; }
"$here/scripts/ensure-packages.sh" valgrind tmux python3

work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-hot.XXXXXX")"
session="dlv-hot-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
python3 - "$work/phonelis" <<'EOF'
import sys
with open(sys.argv[1], "w", newline="") as f:
    f.write("1000\r\n")
    for i in range(1, 1001):
        f.write(f"{'Person %d' % i:<21.21}{'555-%04d' % i:<30.30}{'Notes for entry %d' % i:<38.38}\r\n")
EOF

# Under the profiler everything runs some 50 times slower: the waits are generous.
tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work' && TERM=xterm-256color LANG=C.UTF-8 valgrind -q --tool=callgrind --demangle=no \
   --callgrind-out-file='$work/profile' '$dlv' /N"
letter=""
for _ in $(seq 120); do
  letter="$(tmux capture-pane -p -t "$session" | sed -n 's/.*PRESS \([A-Z]\) TO CONTINUE.*/\1/p' | head -n 1)"
  [[ -n "$letter" ]] && break
  sleep 0.5
done
[[ -n "$letter" ]] || { echo "the title screen never asked for its letter" >&2; exit 1; }
tmux send-keys -t "$session" "$letter"
for _ in $(seq 120); do
  tmux capture-pane -p -t "$session" | grep -q "Person 1 " && break
  sleep 0.5
done
tmux send-keys -t "$session" Down Down PgDn PgDn Up PgUp End Home
sleep 8
tmux send-keys -t "$session" Escape
for _ in $(seq 60); do
  tmux has-session -t "$session" 2>/dev/null || break
  sleep 1
done
[[ -s "$work/profile" ]] || { echo "the profiler wrote nothing" >&2; exit 1; }

# Every function of the program's own file that ran.
python3 - "$work/profile" "$dlv" >"$here/src/app/hot_functions.txt" <<'EOF'
import re
import sys

names, functions, current = {}, set(), None
for line in open(sys.argv[1], errors="replace"):
    m = re.match(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?", line)
    if not m:
        continue
    kind, ident, name = m.groups()
    key = ("ob" if kind in ("ob", "cob") else "fn", ident)
    if name:
        names[key] = name.strip()
    if kind == "ob":
        current = names[key]
    elif kind == "fn" and current == sys.argv[2] and re.match(r"^[A-Za-z_]", names[key]):
        # C functions too (the C++ runtime's guards, casts and thread start); callgrind marks a
        # recursive call's function with 'N.
        functions.add(re.sub(r"'[0-9]+$", "", names[key]))
print("\n".join(sorted(functions)))
EOF
echo "wrote src/app/hot_functions.txt: $(wc -l <"$here/src/app/hot_functions.txt") functions" >&2
