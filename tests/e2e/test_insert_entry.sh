#!/usr/bin/env bash
# Inserts an entry through the real terminal in tmux, types its three fields, leaves the program
# and finds the entry in phonelis.
set -euo pipefail
dlv13="$(realpath "$1")"
work="$(mktemp -d)"
sock="$work/tmux.sock"
trap 'tmux -S "$sock" kill-server 2>/dev/null || true; rm -rf "$work"' EXIT
cd "$work"

printf '1\r\n%-21s%-30s%-38s\r\n' "Ann Smith" "555-0100" "first entry" > phonelis

screen() { tmux -S "$sock" capture-pane -p -t e2e; }
# Waits up to $2 seconds for the screen to show $1 (an extended regular expression).
wait_for() {
  local deadline=$((SECONDS + $2))
  while ((SECONDS < deadline)); do
    if screen | grep -Eq "$1"; then return 0; fi
    if [ -e "$work/exit" ]; then break; fi
    sleep 0.2
  done
  echo "timed out waiting for: $1"; echo "--- screen:"; screen || true
  echo "--- stderr:"; cat "$work/stderr" 2>/dev/null || true
  exit 1
}
keys() { tmux -S "$sock" send-keys -t e2e "$@"; }

tmux -S "$sock" -f /dev/null new-session -d -s e2e -x 80 -y 25 \
  "cd '$work' && TERM=xterm-256color '$dlv13' /N 2>'$work/stderr'; echo \$? > '$work/exit'; sleep 60"


wait_for 'PRESS [B-Z] TO CONTINUE' 30
letter="$(screen | sed -nE 's/.*PRESS ([B-Z]) TO CONTINUE.*/\1/p' | head -n1)"
keys "$letter"
wait_for 'Dolvane V1\.3' 15
wait_for 'Ann Smith' 10

keys IC
sleep 0.5
keys -l 'Zoe Tester'
keys Enter
wait_for 'Start The Number With' 5
keys -l '1-800-555-0199 ext 12345678'
keys Enter
keys -l 'typed in tmux'
keys Enter
wait_for 'Zoe Tester.+1-800-555-0199 ex.+typed in tmux' 10

keys Escape
deadline=$((SECONDS + 15))
while [ ! -e "$work/exit" ] && ((SECONDS < deadline)); do sleep 0.2; done
[ -e "$work/exit" ] || { echo "the program did not end after Esc"; screen; exit 1; }
[ "$(cat "$work/exit")" = 0 ] || { echo "exit status $(cat "$work/exit")"; cat "$work/stderr"; exit 1; }

expected="$work/expected"
printf '2\r\n%-21s%-30s%-38s\r\n%-21s%-30s%-38s\r\n' \
  "Zoe Tester" "1-800-555-0199 ext 12345678" "typed in tmux" \
  "Ann Smith" "555-0100" "first entry" > "$expected"
if ! cmp -s phonelis "$expected"; then
  echo "phonelis differs from what was typed:"; od -c phonelis | head -20; exit 1
fi
echo "inserted entry found in phonelis"
