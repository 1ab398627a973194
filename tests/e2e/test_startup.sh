#!/usr/bin/env bash
# Start-up to exit on a real terminal: the title screen and its letter, the directory screen with
# the entries of a prepared directory file, Esc, exit status 0 and the terminal as it was.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_startup.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" \
  "Abernathy, Clara" "555-0142" "Dentist, Tuesdays only" \
  "Brightwater Plumbing" "1-800-555-0199 ext. 4471" "Emergency line, 24 hours" \
  "Zed's Garage 12345678" "555-0100" "Notes that fill all thirty-eight cols."
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
[[ $(wc -c <"$E2E_DATA/phonelis") -eq $((1 + 2 + 3 * 91)) ]] || e2e_fail "fixture has the wrong size"

# Terminals the program cannot use: a clear message and status 1, nothing left behind.
out="$("$E2E_DLV" /N </dev/null 2>&1)" && e2e_fail "started without a terminal"
[[ "$out" == *"must be a terminal"* ]] || e2e_fail "no message without a terminal: '$out'"
e2e_start TERM=no-such-terminal -- /N
[[ "$(e2e_wait_exit)" == "1" ]] || e2e_fail "an unknown TERM did not end with status 1"
e2e_wait_text 'dlv13: unknown terminal type "no-such-terminal"'
e2e_check_restored

# A crash still leaves the terminal usable (every other signal: test_signals.sh).
for sig in SEGV; do
  e2e_start -- /N
  e2e_wait_text "Version 1.3"
  kill -s "$sig" "$(e2e_pid)"
  [[ "$(e2e_wait_exit)" != "0" ]] || e2e_fail "SIG$sig ended the program with status 0"
  e2e_check_restored
done

e2e_start SHELL=/bin/sh -- /N
e2e_past_title
e2e_settle

expect_at() {  # ROW COL TEXT: TEXT stands on the screen at (ROW, COL), 1-based
  local line
  line="$(e2e_row "$1")"
  [[ "${line:$(($2 - 1)):${#3}}" == "$3" ]] ||
    e2e_fail "row $1 col $2: expected '$3', found '${line:$(($2 - 1)):${#3}}' in '$line'"
}

expect_at 1 1 "╔"
expect_at 1 2 " F1 - Help "
expect_at 1 16 " Dolvane V1.3 "
expect_at 1 68 " Esc - Exit ╗"
expect_at 2 1 "║         Name        │  Phone Number   │                  Notes               ║"
expect_at 3 1 "╟─────────────────────┼"
expect_at 4 1 "║Abernathy, Clara     │555-0142         │Dentist, Tuesdays only                ║"
expect_at 5 1 "║Brightwater Plumbing │1-800-555-0199 ex│Emergency line, 24 hours              ║"
expect_at 6 1 "║Zed's Garage 12345678│555-0100         │Notes that fill all thirty-eight cols.║"
expect_at 7 1 "║                     │                 │                                      ║"
expect_at 18 1 "╟─────────────────────┴"
expect_at 25 1 "╚═══"

# No cursor on the directory screen.
[[ "$(e2e_tmux display -p -t e2e '#{cursor_flag}')" == "0" ]] || e2e_fail "cursor shown on the list"

# Colours reach the terminal: the highlighted first entry is drawn differently from the second.
colours="$(e2e_screen_colours)"
grep -q $'\e\\[[0-9;]*[34][0-7]m' <<<"$colours" || e2e_fail "no colours on a colour terminal"
row4="$(sed -n 4p <<<"$colours" | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')"
row5="$(sed -n 5p <<<"$colours" | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')"
[[ "$row4" != "$row5" ]] || e2e_fail "the selected entry is not highlighted"

# Down moves the highlight; the cursor keys arrive as the program's extended keys.
e2e_keys Down
e2e_settle
row5b="$(e2e_screen_colours | sed -n 5p | grep -o $'\e\\[[0-9;]*m' | sort -u | tr -d '\n')"
[[ "$row5b" == "$row4" ]] || e2e_fail "Down did not move the highlight to the second entry"

# Too small a window gets a message instead of a broken screen; back at 80x25 all returns (rows
# 1-24: the clock on row 25 moves on meanwhile).
before="$(e2e_screen | sed -n 1,24p)"
e2e_tmux resize-window -t e2e -x 60 -y 20
e2e_wait_text "Dolvane needs a terminal of at least 80x24 (now 60x20)."
e2e_tmux resize-window -t e2e -x 80 -y 25
e2e_wait_gone "Dolvane needs a terminal"
e2e_settle
[[ "$(e2e_screen | sed -n 1,24p)" == "$before" ]] || e2e_fail "the screen after the resize differs from before"

# The shell gets a plain terminal and gives the screen back as it was.
e2e_type d
e2e_wait_text "Type EXIT And Press Enter To Return To Dolvane!"
e2e_type 'echo shell-$((6 * 7))'
e2e_keys Enter
e2e_wait_text "shell-42"
e2e_type exit
e2e_keys Enter
e2e_wait_text " Dolvane V1.3 "
e2e_settle
[[ "$(e2e_screen | sed -n 1,24p)" == "$before" ]] || e2e_fail "the screen after the shell differs"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == "0" ]] || e2e_fail "exit status $status"
e2e_check_restored
cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig" || e2e_fail "the directory file changed"
echo "PASS: start-up, title letter $E2E_LETTER, directory screen, exit"
