#!/usr/bin/env bash
# Terminal sizes through the real terminal: 80x24 shows everything but one row (the last row of
# the key help, or the top frame line while a pop-up reaches the bottom), 80x25 and larger show the
# whole screen, and a terminal too small for either shows a message behind which no key acts:
# Esc, q and Ctrl-C leave through the exit path (call log completed, modem reset, status 0).
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_terminal_size.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist" \
  "Brightwater Plumbing" "555-0199" "Emergency line" \
  "Zed's Garage" "555-0100" "Tyres"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"

row_is() {  # ROW TEXT: screen row ROW starts with TEXT (waits for it a little)
  local deadline line
  deadline=$(($(date +%s%N) + 5 * 1000000000))
  while :; do
    line="$(e2e_row "$1")"
    [[ "${line:0:${#2}}" == "$2" ]] && return 0
    (($(date +%s%N) < deadline)) || e2e_fail "row $1: expected '$2', found '$line'"
    sleep 0.05
  done
}
top_frame="╔ F1 - Help ═══ Dolvane V1.3 ═══════════╤══════════════════════════ Esc - Exit ╗"
titles="║         Name        │  Phone Number   │                  Notes               ║"
help_row_23="║A--Area Codes   C-------Calculator     D----DOS Shell         G---Hangman Game║"
help_row_24="║M--Manual Dial  T-------Time Zones     V----View Log          X---Configure   ║"
bottom_start="╚═════════════════════════ Current Time:  "

# ---- 80x24: the title, then the directory screen less its last key-help row ----
E2E_SIZE=80x24 e2e_start -- /N
e2e_past_title  # the prompt and its letter can be seen and answered
e2e_settle
row_is 1 "$top_frame"
row_is 2 "$titles"
row_is 4 "║Abernathy, Clara     │555-0142         │Dentist"
row_is 23 "$help_row_23"
row_is 24 "$bottom_start"
e2e_screen | grep -Eq 'Current Time: +[0-9]{2}:[0-9]{2}:[0-9]{2}' || e2e_fail "no clock on the bottom line"
e2e_on_screen "M--Manual Dial" && e2e_fail "the left-out key-help row is on the screen"

# A pop-up reaching down to row 24 keeps all of its text: the top frame line gives way instead.
e2e_type g
e2e_wait_text "Escape - Exit      Enter - Solve And Go To Next Puzzle"
row_is 1 "║         Name        ║"
row_is 23 "║M--Manual Dial  T----║  Escape - Exit      Enter - Solve And Go To Next Puzzle║"
row_is 24 "╚═════════════════════╚═══ Current Time:  "
e2e_keys Escape
row_is 1 "$top_frame"
row_is 23 "$help_row_23"

# The edit cursor stands where it edits, after "Dentist" in the notes, also with a row left out.
e2e_type n
sleep 0.3
cursor="$(e2e_tmux display -p -t e2e '#{cursor_flag} #{cursor_y} #{cursor_x}')"
[[ "$cursor" == "1 3 48" ]] || e2e_fail "the edit cursor is not after the notes (shown, row, column from 0: $cursor)"
e2e_keys Escape
sleep 0.3

# ---- 80x25 and larger: every row, where it always stood ----
e2e_tmux resize-window -t e2e -x 80 -y 25
row_is 24 "$help_row_24"
row_is 25 "$bottom_start"
row_is 1 "$top_frame"
e2e_tmux resize-window -t e2e -x 100 -y 30
row_is 24 "$help_row_24"
row_is 25 "$bottom_start"
for r in 26 30; do
  [[ "$(e2e_row "$r" | tr -d ' ')" == "" ]] || e2e_fail "row $r of a larger terminal is not blank"
done
[[ "$(e2e_tmux display -p -t e2e '#{pane_width}x#{pane_height}')" == 100x30 ]] || e2e_fail "the pane did not grow"
line="$(e2e_row 4)"
[[ "${line:0:80}" == "║Abernathy, Clara     │555-0142         │Dentist                               ║" &&
   "$(tr -d ' ' <<<"${line:80}")" == "" ]] || e2e_fail "row 4 of a larger terminal: '$line'"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "Esc at 100x30 did not end with status 0"
e2e_check_restored

# ---- too small: a message, no key acts behind it, and Esc, q or Ctrl-C leave ----
for leave in Escape q C-c; do
  e2e_start -- /N --no-title
  e2e_wait_text " Dolvane V1.3 "
  e2e_tmux resize-window -t e2e -x 70 -y 20
  e2e_wait_text "Dolvane needs a terminal of at least 80x24 (now 70x20). Make the"
  e2e_wait_text "window larger, or press Esc, q or Ctrl-C to quit."
  # Unseen, these would select the second entry and delete it.
  e2e_keys Down Down DC
  e2e_type y
  e2e_type f
  sleep 0.5
  cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig" || e2e_fail "a key behind the message changed phonelis"
  if [[ "$leave" == Escape ]]; then
    # Big enough again: the screen is back, with the selection where it was.
    e2e_tmux resize-window -t e2e -x 80 -y 24
    e2e_wait_gone "Dolvane needs a terminal"
    row_is 4 "║Abernathy, Clara"
    e2e_on_screen "Type The Letters To Search For" && e2e_fail "the F behind the message opened the find"
    colours="$(e2e_screen_colours)"
    [[ "$(sed -n 4p <<<"$colours" | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')" != \
       "$(sed -n 5p <<<"$colours" | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')" ]] ||
      e2e_fail "the highlight left the first entry"
    e2e_tmux resize-window -t e2e -x 60 -y 10
    e2e_wait_text "(now 60x10)"
  fi
  e2e_keys "$leave"
  [[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "$leave behind the message did not end with status 0"
  e2e_check_restored
  cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig" || e2e_fail "phonelis changed"
done

# ---- the exit from behind the message is the whole exit path: call log and modem reset ----
e2e_modem_sim --no-echo
e2e_confdat_com2 "$E2E_DATA/confdat.dat" 30  # calls logged, no pauses, a 30-second wait
echo "callerid = none" >"$E2E_DATA/dolvane.conf"  # the exit's reset alone on the line, as checked below
E2E_SIZE=80x24 e2e_start "DOLVANE_COM2=$E2E_MODEM" -- --no-title
e2e_wait_gone "Setting Up The Modem"
e2e_keys Enter
e2e_wait_text "Ready to Dial: Abernathy, Clara"
e2e_keys Enter
e2e_wait_text "Now Dialing: Abernathy, Clara"
e2e_type x  # a key ends the dial; the call timer runs on the bottom line
e2e_wait_gone "Now Dialing"
e2e_wait_text "Elapsed Time:"
row_is 24 "╚ Elapsed Time:  00:00:"
e2e_tmux resize-window -t e2e -x 40 -y 12
e2e_wait_text "Dolvane needs a terminal"
e2e_type q
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "q behind the message did not end with status 0"
e2e_check_restored
python3 - "$E2E_DATA/diallog.log" <<'PY' || e2e_fail "the call's log line was not completed"
import re, sys
lines = open(sys.argv[1], "rb").read().split(b"\r\n")
assert re.fullmatch(rb"Abernathy, Clara {5}   #555-0142 {9}   \d\d-\d\d-\d{4}    \d\d:\d\d:\d\d    00:00:\d\d",
                    lines[2]), lines[2]
assert lines[3:] == [b""], lines[3:]
PY
sessions="$(python3 "$here/modem_sim.py" sessions "$E2E_MODEM_LOG")"
[[ "$(tail -n1 <<<"$sessions")" == "b'\\x1b\\r'" ]] || e2e_fail "no modem reset at the exit: $sessions"
echo "80x24 shows all but one row, 80x25 and larger everything; too small: no key acts, Esc q Ctrl-C leave"
