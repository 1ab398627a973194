#!/usr/bin/env bash
# The small traps of terminals and locales: F1 from another folder finds the checkout's README.DOC,
# the first frame has the clock, bytes beyond ASCII under LANG=C type nothing and under an
# ISO-8859-1 locale type its letters, ESC [ 1 ~ and ESC [ 4 ~ are Home and End under vt220, a
# cursor that vt100 cannot hide waits top-left, and Esc during a notice ends the notice only.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_terminal_types_and_locales.sh DLV13}"

names=()
for i in 1 2 3 4 5 6; do names+=("Name $i" "555-000$i" ""); done
e2e_phonelis "$E2E_DATA/phonelis" "${names[@]}"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
# The name on the highlighted row of the list: black on light grey, or reverse without colours.
selected() {
  e2e_screen_colours | sed -n '4,17p' | grep -o $'\e\\[\\(30m\e\\[47\\|0;7m\e\\[39m\e\\[49\\)m[^\e│]*' |
    head -1 | sed $'s/^\(\e\[[0-9;]*m\)*//; s/ *$//'
}
quit() {
  e2e_keys Escape
  [[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "$1: the program did not end with status 0"
}

# ---- the first frame carries the clock line ----
python3 - "$E2E_DLV" "$E2E_DATA" <<'EOF' || e2e_fail "the first frame had no clock"
import os, pty, select, sys, time
dlv, data = sys.argv[1], sys.argv[2]
for attempt in range(3):
    pid, fd = pty.fork()
    if pid == 0:
        os.chdir(data)
        os.environ.update(TERM="xterm-256color", LANG="C.UTF-8")
        os.execv(dlv, [dlv, "--no-title", "/N"])
    out = b""
    deadline = time.time() + 10
    while b"Dolvane V1.3" not in out and time.time() < deadline:
        if select.select([fd], [], [], 0.1)[0]:
            out += os.read(fd, 65536)
    # What is written with the directory's first frame, not a second later.
    end = time.time() + 0.03
    while time.time() < end:
        if select.select([fd], [], [], 0.01)[0]:
            out += os.read(fd, 65536)
    os.write(fd, b"\x1b")
    os.waitpid(pid, 0)
    if b"Current Time:" not in out:
        sys.exit(1)
EOF

# ---- F1 from another folder: the checkout's README.DOC ----
cat >"$E2E_WORK/viewer.sh" <<EOF
#!/bin/sh
printf '%s\n' "\$@" >"$E2E_WORK/viewed"
EOF
chmod +x "$E2E_WORK/viewer.sh"
[[ ! -e "$E2E_DATA/README.DOC" ]] || e2e_fail "the data folder has a README.DOC of its own"
e2e_start DOLVANE_VIEWER="$E2E_WORK/viewer.sh" -- --no-title /N
e2e_wait_text "Name 1"
e2e_keys F1
for _ in $(seq 100); do [[ -s "$E2E_WORK/viewed" ]] && break; sleep 0.05; done
help="$(tail -1 "$E2E_WORK/viewed" 2>/dev/null)"
[[ "$help" == */README.DOC && -f "$help" ]] || e2e_fail "F1 from another folder showed '$help'"
cmp -s "$help" "$here/../../README.DOC" || e2e_fail "F1 showed another README.DOC: $help"
e2e_on_screen "README.DOC  Is Missing" && e2e_fail "F1 said README.DOC is missing"

# ---- Esc during a notice ends the notice, not the program ----
e2e_wait_text "Name 1"
e2e_settle
e2e_type v  # no call log yet: its notice for three seconds
e2e_wait_text "DIALLOG.LOG Is Missing"
e2e_keys Escape
e2e_wait_gone "DIALLOG.LOG Is Missing" 1
sleep 0.3
[[ ! -e "$E2E_WORK/status" ]] || e2e_fail "Esc during the notice ended the program"
quit "after the notice"

# ---- vt220: ESC [ 1 ~ and ESC [ 4 ~ are Home and End; vt100: the cursor waits top-left. Both
# with the mouse on, which changes nothing else. ----
vt220="$(e2e_pick_term vt220)"
e2e_start TERM="$vt220" -- --no-title --mouse /N
e2e_wait_text "Name 1"
e2e_wait_gone "Setting Up The Modem"
e2e_type $'\e[4~'
sleep 0.3
[[ "$(selected)" == "Name 6" ]] || e2e_fail "ESC [ 4 ~ under vt220 selected '$(selected)', not the last entry"
e2e_type $'\e[1~'
sleep 0.3
[[ "$(selected)" == "Name 1" ]] || e2e_fail "ESC [ 1 ~ under vt220 selected '$(selected)', not the first entry"
quit vt220
vt100="$(e2e_pick_term vt100)"
e2e_start TERM="$vt100" -- --no-title --mouse /N
e2e_wait_text "Name 1"
e2e_type $'\e[<65;10;8M'
sleep 1.2  # and a tick of the clock line
[[ "$(selected)" == "Name 4" ]] || e2e_fail "a wheel notch under vt100 selected '$(selected)'"
[[ "$(e2e_tmux display -p -t e2e '#{cursor_y} #{cursor_x}')" == "0 0" ]] ||
  e2e_fail "the vt100's cursor stands at $(e2e_tmux display -p -t e2e '#{cursor_y} #{cursor_x}'), not top-left"
quit vt100

# ---- bytes beyond ASCII: nothing under LANG=C, the locale's letters under ISO-8859-1 ----
type_name() {  # BYTES...: a new entry whose name is the bytes given in hex, then x
  e2e_keys Home
  e2e_keys IC
  sleep 0.3
  e2e_tmux send-keys -t e2e -H "$@"
  e2e_type x
  e2e_keys Enter Enter Enter
  e2e_wait_gone "Ignore Prefix"
  sleep 0.3
}
e2e_start LANG=C -- --no-title /N
e2e_wait_text "Name 1"
type_name c3 a9  # e acute from a UTF-8 keyboard
quit "LANG=C"
[[ "$(sed -n 2p "$E2E_DATA/phonelis" | cut -c 1-2)" == "x " ]] ||
  e2e_fail "under LANG=C the name is '$(sed -n 2p "$E2E_DATA/phonelis" | cut -c 1-21 | od -c | head -2)'"
mkdir -p "$E2E_WORK/locales"
if localedef -i en_US -f ISO-8859-1 "$E2E_WORK/locales/en_US.ISO-8859-1" >/dev/null 2>&1 ||
   [[ -d "$E2E_WORK/locales/en_US.ISO-8859-1" ]]; then
  e2e_start LOCPATH="$E2E_WORK/locales" LANG=en_US.ISO-8859-1 -- --no-title /N
  e2e_wait_text "Name 1"
  type_name e9  # e acute from an ISO-8859-1 keyboard
  quit "ISO-8859-1"
  [[ "$(sed -n 2p "$E2E_DATA/phonelis" | cut -c 1-3)" == $'\x82x ' ]] ||
    e2e_fail "under ISO-8859-1 the name is '$(sed -n 2p "$E2E_DATA/phonelis" | cut -c 1-21 | od -c | head -2)'"
else
  echo "note: no ISO-8859-1 locale could be made (localedef); that case was left out"
fi
echo "PASS: F1 from another folder, the first frame's clock, Esc during a notice, vt220's Home and End, vt100's cursor, LANG=C and ISO-8859-1 keys"
