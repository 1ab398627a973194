# End-to-end helpers: the built dlv13 inside tmux, driven by keys and read back from the pane.
# Source it, then call e2e_init "$1" (the dlv13 path). Everything runs on a private tmux server
# (its own -L socket) in a temporary directory that the exit trap removes.

E2E_DLV=""
E2E_WORK=""
E2E_DATA=""
E2E_SOCKET=""
E2E_SOCKET_BASE=""
E2E_STARTS=0
E2E_TIMEOUT="${E2E_TIMEOUT:-15}"

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -s "$E2E_WORK/stderr" ]]; then
    echo "--- the program's standard error ---" >&2
    cat "$E2E_WORK/stderr" >&2
  fi
  if [[ -n "$E2E_SOCKET" ]] && e2e_tmux has-session -t e2e 2>/dev/null; then
    echo "--- screen ---" >&2
    e2e_tmux capture-pane -p -t e2e >&2 || true
    echo "--------------" >&2
  fi
  exit 1
}

e2e_tmux() { tmux -L "$E2E_SOCKET" "$@"; }

e2e_cleanup() {
  local n
  for ((n = 1; n <= E2E_STARTS; n++)); do
    tmux -L "$E2E_SOCKET_BASE-$n" kill-server 2>/dev/null || true
    rm -f "${TMUX_TMPDIR:-/tmp}/tmux-$(id -u)/$E2E_SOCKET_BASE-$n"
  done
  if [[ -n "$E2E_WORK" && -d "$E2E_WORK" ]]; then rm -rf "$E2E_WORK"; fi
}

# e2e_init DLV: checks the tools and the binary, makes the working directory.
e2e_init() {
  E2E_DLV="$1"
  # Files the tests make are the user's alone to write, as a dolvane.conf that names a command
  # must be, whatever umask the run was started with.
  umask 022
  command -v tmux >/dev/null 2>&1 ||
    { echo "FAIL: tmux is not installed; the end-to-end tests need it (./test.sh installs it)" >&2; exit 1; }
  [[ -n "$E2E_DLV" && -x "$E2E_DLV" ]] || { echo "FAIL: no dlv13 binary at '$E2E_DLV'" >&2; exit 1; }
  E2E_DLV="$(cd "$(dirname "$E2E_DLV")" && pwd)/$(basename "$E2E_DLV")"
  E2E_WORK="$(mktemp -d "${TMPDIR:-/tmp}/dlv-e2e.XXXXXX")"
  E2E_DATA="$E2E_WORK/data"
  mkdir -p "$E2E_DATA"
  E2E_SOCKET_BASE="dlv-e2e-$$-$RANDOM"
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM HUP
  printf 'set -g status off\nset -g default-terminal tmux-256color\nset -g history-limit 0\n' \
    >"$E2E_WORK/tmux.conf"
}

# A terminal type this machine knows, from the wishes given (first that exists).
e2e_pick_term() {
  local t
  for t in "$@"; do
    if infocmp "$t" >/dev/null 2>&1; then echo "$t"; return 0; fi
  done
  e2e_fail "none of the terminal types '$*' is installed"
}

# e2e_start [NAME=VALUE ...] [-- ARGS...]: starts dlv13 in an 80x25 pane (E2E_SIZE=COLSxROWS for
# another size), in $E2E_DATA. The assignments become the program's environment (TERM defaults to
# tmux-256color); $E2E_PRELUDE, when set, holds shell lines run just before the program (inside
# the recorded terminal modes). When the program
# ends, its exit status goes to $E2E_WORK/status, the terminal modes before and after to
# stty.before / stty.after, its standard error to stderr (and the pane), and the pane shows a
# prompt.
e2e_start() {
  local envs=() args=()
  while [[ $# -gt 0 && "$1" != "--" ]]; do envs+=("$1"); shift; done
  [[ "${1:-}" == "--" ]] && shift
  args=("$@")
  rm -f "$E2E_WORK/status" "$E2E_WORK/stty.before" "$E2E_WORK/stty.after" "$E2E_WORK/pid" "$E2E_WORK/stderr"
  local term
  term="$(e2e_pick_term tmux-256color screen-256color xterm-256color)" || exit 1
  {
    echo '#!/usr/bin/env bash'
    printf 'cd %q || exit 1\n' "$E2E_DATA"
    printf 'export TERM=%q\n' "$term"
    echo 'export LANG=C.UTF-8'
    echo 'unset NO_COLOR LC_ALL PAGER'
    for e in "${envs[@]}"; do printf 'export %q\n' "$e"; done
    # Shell lines of the test's own to run first (limits: ulimit -f 40).
    if [[ -n "${E2E_PRELUDE:-}" ]]; then printf '%s\n' "$E2E_PRELUDE"; fi
    printf 'stty -g >%q\n' "$E2E_WORK/stty.before"
    # The program keeps the pid of the shell that records it and then becomes it.
    printf 'bash -c %q _ %q %q' 'echo $$ >"$1"; shift; exec "$@"' "$E2E_WORK/pid" "$E2E_DLV"
    for a in "${args[@]}"; do printf ' %q' "$a"; done
    printf ' 2>%q\n' "$E2E_WORK/stderr"
    printf 'rc=$?\nstty -g >%q\n' "$E2E_WORK/stty.after"
    # What the program said on standard error, on the terminal after it as a user would see it.
    printf 'cat %q >&2\n' "$E2E_WORK/stderr"
    printf 'echo "$rc" >%q.tmp && mv %q.tmp %q\n' "$E2E_WORK/status" "$E2E_WORK/status" "$E2E_WORK/status"
    echo "printf 'e2e-prompt\$ '"
    echo 'read -r _'
  } >"$E2E_WORK/run.sh"
  chmod +x "$E2E_WORK/run.sh"
  # A server of its own for every start: a previous one may still be shutting down.
  if [[ -n "$E2E_SOCKET" ]]; then e2e_tmux kill-server 2>/dev/null || true; fi
  E2E_STARTS=$((E2E_STARTS + 1))
  E2E_SOCKET="$E2E_SOCKET_BASE-$E2E_STARTS"
  local want="${E2E_SIZE:-80x25}"
  LANG=C.UTF-8 e2e_tmux -u -f "$E2E_WORK/tmux.conf" new-session -d -s e2e -x "${want%x*}" \
    -y "${want#*x}" "$E2E_WORK/run.sh" || e2e_fail "tmux could not start"
  local size
  size="$(e2e_tmux display -p -t e2e '#{pane_width}x#{pane_height}')"
  [[ "$size" == "$want" ]] || e2e_fail "pane is $size, not $want"
}

# e2e_pid: the process id of the running program.
e2e_pid() {
  local deadline
  deadline=$(($(date +%s%N) + E2E_TIMEOUT * 1000000000))
  while [[ ! -s "$E2E_WORK/pid" ]] && (($(date +%s%N) < deadline)); do sleep 0.05; done
  [[ -s "$E2E_WORK/pid" ]] || e2e_fail "the program's pid was not recorded"
  cat "$E2E_WORK/pid"
}

# e2e_keys KEY...: tmux key names (Escape, Down, Enter, F1) or literal characters.
e2e_keys() { e2e_tmux send-keys -t e2e "$@"; }
# e2e_type TEXT: the characters of TEXT, literally.
e2e_type() { e2e_tmux send-keys -t e2e -l "$1"; }

# The pane as 25 lines of 80 characters (trailing blanks kept), or with colour sequences.
e2e_screen() { e2e_tmux capture-pane -p -N -t e2e; }
e2e_screen_colours() { e2e_tmux capture-pane -p -e -N -t e2e; }
# e2e_row N: screen row N (1-based).
e2e_row() { e2e_screen | sed -n "${1}p"; }
# e2e_on_screen TEXT: whether TEXT (fixed string) is on the screen now. The capture is taken whole
# first, so an early-exiting grep cannot break the pipe under pipefail.
e2e_on_screen() {
  local screen
  screen="$(e2e_screen)"
  grep -qF -- "$1" <<<"$screen"
}

# e2e_wait_text TEXT [SECONDS]: polls the screen until TEXT (fixed string) is on it.
e2e_wait_text() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while (($(date +%s%N) < deadline)); do
    if e2e_on_screen "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "'$text' did not appear within ${limit}s"
}

# e2e_wait_gone TEXT [SECONDS]: polls until TEXT is no longer on the screen.
e2e_wait_gone() {
  local text="$1" limit="${2:-$E2E_TIMEOUT}" deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while (($(date +%s%N) < deadline)); do
    if ! e2e_on_screen "$text"; then return 0; fi
    sleep 0.05
  done
  e2e_fail "'$text' was still on the screen after ${limit}s"
}

# e2e_settle: waits until two captures 150 ms apart agree (the screen has stopped changing).
e2e_settle() {
  local before after deadline
  deadline=$(($(date +%s%N) + E2E_TIMEOUT * 1000000000))
  before="$(e2e_screen)"
  while (($(date +%s%N) < deadline)); do
    sleep 0.15
    after="$(e2e_screen)"
    [[ "$after" == "$before" ]] && return 0
    before="$after"
  done
  e2e_fail "the screen kept changing"
}

# e2e_wait_exit [SECONDS]: waits for the program to end; prints its exit status.
e2e_wait_exit() {
  local limit="${1:-$E2E_TIMEOUT}" deadline
  deadline=$(($(date +%s%N) + limit * 1000000000))
  while (($(date +%s%N) < deadline)); do
    if [[ -f "$E2E_WORK/status" ]]; then cat "$E2E_WORK/status"; return 0; fi
    sleep 0.05
  done
  e2e_fail "the program did not end within ${limit}s"
}

# e2e_check_restored: after the exit, the terminal is as the program found it: same modes,
# normal screen (not the alternate one), cursor visible, the prompt of the pane's shell shown.
e2e_check_restored() {
  [[ -f "$E2E_WORK/stty.before" && -f "$E2E_WORK/stty.after" ]] || e2e_fail "terminal modes not recorded"
  cmp -s "$E2E_WORK/stty.before" "$E2E_WORK/stty.after" ||
    e2e_fail "terminal modes changed: $(cat "$E2E_WORK/stty.before") -> $(cat "$E2E_WORK/stty.after")"
  # The rows joined: what the terminal echoed while a pager had it (a flood of ^C) may wrap the
  # prompt onto the next row.
  local deadline joined
  deadline=$(($(date +%s%N) + E2E_TIMEOUT * 1000000000))
  while :; do
    joined="$(e2e_screen)"
    [[ "${joined//$'\n'/}" == *'e2e-prompt$'* ]] && break
    (($(date +%s%N) < deadline)) || e2e_fail "'e2e-prompt\$' did not appear within ${E2E_TIMEOUT}s"
    sleep 0.05
  done
  local flags
  flags="$(e2e_tmux display -p -t e2e '#{alternate_on} #{cursor_flag}')"
  [[ "$flags" == "0 1" ]] || e2e_fail "screen not restored (alternate screen, cursor shown: $flags)"
}

# e2e_phonelis FILE NAME NUMBER NOTES [NAME NUMBER NOTES ...]: a directory file byte for byte:
# the count line, then one 89-character line per entry (21 + 30 + 38, blank padded), CR LF.
e2e_phonelis() {
  local file="$1"
  shift
  (($# % 3 == 0)) || e2e_fail "e2e_phonelis needs name, number and notes per entry"
  {
    printf '%d\r\n' $(($# / 3))
    while (($# > 0)); do
      printf '%-21.21s%-30.30s%-38.38s\r\n' "$1" "$2" "$3"
      shift 3
    done
  } >"$file"
}

# e2e_confdat_com2 FILE WAIT: the default settings but the modem on COM2, WAIT seconds before the
# automatic hang-up and no pauses between modem commands.
e2e_confdat_com2() {
  local v
  {
    for v in 14 0 15 1 15 0 11 0 2 1 1 "$2"; do printf '%-14s' " $v "; done
    printf 'none\r%14snone\r%14s' "" ""
    for v in 0 3; do printf '%-14s' " $v "; done
    printf ' 2400 \r\n'
  } >"$1"
}

# e2e_past_title: on the title screen, reads the letter the prompt asks for, presses a letter
# that is not it (nothing happens), then the letter in lower case, and waits for the directory.
e2e_past_title() {
  e2e_wait_text "TO CONTINUE" 20
  e2e_settle
  local row letter wrong
  local screen
  screen="$(e2e_screen)"
  row="$(grep -n -m1 'PRESS . TO CONTINUE' <<<"$screen" | cut -d: -f1)"
  [[ -n "$row" ]] || e2e_fail "no 'PRESS x TO CONTINUE' prompt"
  letter="$(e2e_row "$row" | sed -n 's/.*PRESS \([B-Z]\) TO CONTINUE.*/\1/p')"
  [[ "$letter" =~ ^[B-Z]$ ]] || e2e_fail "no letter B-Z in the prompt: '$(e2e_row "$row")'"
  E2E_LETTER="$letter"
  E2E_PROMPT_ROW="$row"
  if [[ "$letter" == "B" ]]; then wrong="c"; else wrong="b"; fi
  e2e_type "$wrong"
  e2e_type "a"
  sleep 0.3
  e2e_on_screen "PRESS $letter TO CONTINUE" || e2e_fail "a wrong letter left the title screen"
  e2e_type "$(printf '%s' "$letter" | tr 'A-Z' 'a-z')"
  e2e_wait_text " Dolvane V1.3 "
  e2e_wait_gone "TO CONTINUE"
}

# e2e_modem_sim [OPTIONS...]: starts tests/e2e/modem_sim.py on a pseudo-terminal of its own (options
# as the simulator takes them); sets E2E_MODEM to its device and E2E_MODEM_LOG to its byte log, and
# stops it on exit.
e2e_modem_sim() {
  E2E_MODEM_LOG="$E2E_WORK/modem.log"
  python3 "$(dirname "${BASH_SOURCE[0]}")/modem_sim.py" "$E2E_WORK/modem.path" \
    --log "$E2E_MODEM_LOG" "$@" >"$E2E_WORK/modem.out" 2>&1 &
  E2E_MODEM_PID=$!
  trap 'kill "$E2E_MODEM_PID" 2>/dev/null || true; e2e_cleanup' EXIT
  for _ in $(seq 100); do [[ -s "$E2E_WORK/modem.path" ]] && break; sleep 0.05; done
  [[ -s "$E2E_WORK/modem.path" ]] || e2e_fail "the modem simulator did not start: $(cat "$E2E_WORK/modem.out")"
  E2E_MODEM="$(cat "$E2E_WORK/modem.path")"
}

# e2e_confdat LOG WAIT DELAY: confdat.dat in the data directory: COM2, calls logged (LOG 1) or not
# (2), tone, WAIT seconds before the automatic hang-up, no prefix, no set-up line, command delay
# DELAY, speaker off, 9600 bps.
e2e_confdat() {
  {
    for v in 14 0 15 1 15 0 11 0 2 "$1" 1 "$2"; do printf '%-14s' " $v "; done
    printf 'none\r%14snone\r%14s' "" ""
    for v in "$3" 0; do printf '%-14s' " $v "; done
    printf ' 9600 \r\n'
  } >"$E2E_DATA/confdat.dat"
}

# e2e_dialer_row TEXT: the screen row (1-based) that holds TEXT first, empty when none does.
e2e_dialer_row() {
  local screen
  screen="$(e2e_screen)"
  grep -n -m1 -F -- "$1" <<<"$screen" | cut -d: -f1
}
