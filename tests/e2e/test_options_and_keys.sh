#!/usr/bin/env bash
# Options in their usual form beside the toggles (-h, --help, --version, --no-title, an unknown
# --word), /C over NO_COLOR, and Esc followed at once by a letter read as Alt and the letter.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_options_and_keys.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" "Ann" "555-0001" "" "Bob" "555-0002" ""
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
cd "$E2E_DATA"

# ---- what ends before the screen: no terminal is needed for any of these ----
usage=$'Type DLV13 /C for color, DLV13 /M for monochrome, or DLV13 /N for no modem.\nType DLV13 /S to disable snow on CGA monitors.\nSet modem speed with /300, /1200, /2400, /9600.  Default is /300 for 300BPS.'
for help in -h --help; do
  out="$("$E2E_DLV" "$help" </dev/null 2>"$E2E_WORK/err")" || e2e_fail "$help did not exit with status 0"
  [[ "$out" == "$usage"* ]] || e2e_fail "$help does not start with the usage: $out"
  grep -q -- "--no-title" <<<"$out" || e2e_fail "$help does not name --no-title"
  grep -q -- "--export" <<<"$out" || e2e_fail "$help does not name the interchange commands"
  [[ ! -s "$E2E_WORK/err" ]] || e2e_fail "$help wrote to standard error"
done
[[ "$("$E2E_DLV" --version </dev/null)" == "dlv13 (Dolvane) 1.3" ]] || e2e_fail "--version"

status=0
out="$("$E2E_DLV" --colour /N </dev/null 2>"$E2E_WORK/err")" || status=$?
[[ "$status" == 2 ]] || e2e_fail "an unknown option ended with status $status, not 2"
[[ -z "$out" ]] || e2e_fail "an unknown option printed on standard output: $out"
[[ "$(cat "$E2E_WORK/err")" == "dlv13: unknown option '--colour' (dlv13 --help lists the options)" ]] ||
  e2e_fail "the message for an unknown option: $(cat "$E2E_WORK/err")"
status=0
"$E2E_DLV" --dir </dev/null >/dev/null 2>"$E2E_WORK/err" || status=$?
[[ "$status" == 2 && "$(cat "$E2E_WORK/err")" == "dlv13: option --dir needs a directory" ]] ||
  e2e_fail "--dir without a directory: status $status, '$(cat "$E2E_WORK/err")'"
# The toggles keep their rule: a line without one is the usage and status 1.
status=0
out="$("$E2E_DLV" /x </dev/null 2>/dev/null)" || status=$?
[[ "$status" == 1 && "$out" == "$usage" ]] || e2e_fail "/x: status $status, '$out'"
# A --dir that is not there: refused before the terminal, rather than a new phonebook made.
status=0
"$E2E_DLV" --dir "$E2E_WORK/elsewhere" /N </dev/null >/dev/null 2>"$E2E_WORK/err" || status=$?
[[ "$status" == 3 ]] || e2e_fail "a missing --dir DIR ended with status $status"
[[ "$(cat "$E2E_WORK/err")" == "dlv13: cannot use the data directory $E2E_WORK/elsewhere: No such file or directory" ]] ||
  e2e_fail "a missing --dir DIR: '$(cat "$E2E_WORK/err")'"
[[ ! -e "$E2E_WORK/elsewhere" ]] || e2e_fail "the missing --dir DIR was made"
cmp -s phonelis "$E2E_WORK/phonelis.orig" || e2e_fail "phonelis changed"

# ---- --no-title: straight to the directory screen ----
start_ns=$(date +%s%N)
e2e_start -- --no-title /N
e2e_wait_text "║Ann                  │555-0001"
elapsed_ms=$((($(date +%s%N) - start_ns) / 1000000))
e2e_on_screen "TO CONTINUE" && e2e_fail "the title screen came anyway"
((elapsed_ms < 3000)) || e2e_fail "the directory screen took $elapsed_ms ms with --no-title"
e2e_wait_gone "Setting Up The Modem"

# ---- Esc and a letter in one write is Alt and the letter: one key that no command takes ----
cursor() { e2e_tmux display -p -t e2e '#{cursor_flag} #{cursor_y} #{cursor_x}'; }
e2e_type $'\x1bx'  # Alt+X: neither the exit nor the setup menu
e2e_type $'\x1bf'  # Alt+F: no find
e2e_type $'\x1bd'  # Alt+D: no shell
sleep 0.3
e2e_on_screen "Type The Letters To Search For" && e2e_fail "Alt+F opened the find"
e2e_on_screen "Type EXIT" && e2e_fail "Alt+D opened a shell"
[[ -e "$E2E_WORK/status" ]] && e2e_fail "Alt+X ended the program"
e2e_type f
e2e_wait_text "Type The Letters To Search For"
e2e_type $'\x1bs'  # Alt+S in the find: it stays, nothing is sorted
sleep 0.3
e2e_on_screen "Type The Letters To Search For" || e2e_fail "Alt+S closed the find"
# Esc, a pause, then a letter: two keys. Esc closes the find, q opens the memo.
e2e_type $'\x1b'
sleep 0.2
e2e_type q
e2e_wait_text "F10-Print  Esc-Exit  Tab-Crsor  Ins-Off"
e2e_on_screen "Type The Letters To Search For" && e2e_fail "the find stayed open"
e2e_type $'\x1bq'  # Alt+Q in the memo is typed into it; the memo stays
sleep 0.3
e2e_on_screen "F10-Print" || e2e_fail "Alt+Q closed the memo"
e2e_keys Escape
e2e_wait_gone "F10-Print"
# In the entry form Alt+A leaves the field as it is, the cursor where it was.
e2e_type e
sleep 0.3
[[ "$(cursor)" == "1 3 4" ]] || e2e_fail "E did not open the name field: $(cursor)"
e2e_type $'\x1ba'
sleep 0.3
[[ "$(cursor)" == "1 3 4" ]] || e2e_fail "Alt+A moved on from the name field: $(cursor)"
e2e_keys Escape Escape Escape
sleep 0.3
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the program did not end with status 0"
e2e_check_restored
cmp -s phonelis "$E2E_WORK/phonelis.orig" || e2e_fail "phonelis changed"

# ---- NO_COLOR sets the default; /C on the command line wins over it ----
has_colours() { grep -q $'\e\\[[0-9;]*[34][0-7]m' <<<"$(e2e_screen_colours)"; }
e2e_start NO_COLOR=1 -- --no-title /N
e2e_wait_text " Dolvane V1.3 "
e2e_settle
has_colours && e2e_fail "colours shown with NO_COLOR"
e2e_keys Escape
e2e_wait_exit >/dev/null
e2e_start NO_COLOR=1 -- --no-title /N /C
e2e_wait_text " Dolvane V1.3 "
e2e_settle
has_colours || e2e_fail "/C did not win over NO_COLOR"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the /C run did not end with status 0"
e2e_check_restored
echo "-h, --help, --version, --no-title, unknown options, /C over NO_COLOR and Alt with a letter all seen"
