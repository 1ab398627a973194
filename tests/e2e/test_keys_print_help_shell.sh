#!/usr/bin/env bash
# P, F1, D and V in a real terminal. P prints the directory into a printer file (first with the
# printer missing, then present: the listing goes on without its first heading); F1 runs a viewer
# of the test's own with the topic of each screen it is pressed in, and gives the notices when the
# viewer or the help text is missing; D runs a shell of the test's own; V shows the call log or says
# it is missing.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
source "$here/fixtures/keys_helpers.sh"
e2e_init "${1:?usage: test_keys_print_help_shell.sh DLV13}"

entries=(
  "Abernathy, Clara" "555-0142" "Dentist, Tuesdays only"
  "Brightwater Plumbing" "1-800-555-0199 ext. 4471" "Emergency line, 24 hours"
  "Zed's Garage 12345678" "555-0100" "Notes that fill all thirty-eight cols."
  "" "555-0199" ""
)
e2e_phonelis "$E2E_DATA/phonelis" "${entries[@]}"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
cp "$here/fixtures/README.DOC" "$E2E_DATA/README.DOC"
mkdir -p "$E2E_WORK/no-datadir" "$E2E_WORK/bin" "$E2E_WORK/runs"
printer="$E2E_WORK/lpt/directory.prn"

# The viewer and the shell write down how they were run and wait for a line from the terminal.
viewer="$E2E_WORK/bin/view"
write_viewer() {
  cat >"$viewer" <<EOF
#!/bin/sh
n=\$(ls "$E2E_WORK/runs" | grep -c '^view' || true)
n=\$((n + 1))
printf '%s\n' "\$@" >"$E2E_WORK/runs/view.\$n.tmp"
pwd >>"$E2E_WORK/runs/view.\$n.tmp"
mv "$E2E_WORK/runs/view.\$n.tmp" "$E2E_WORK/runs/view.\$n"
echo "VIEWER RUN \$n"
read answer
EOF
  chmod +x "$viewer"
}
write_viewer
cat >"$E2E_WORK/bin/shell" <<EOF
#!/bin/sh
pwd >"$E2E_WORK/runs/shell"
echo "args:\$*" >>"$E2E_WORK/runs/shell"
echo "SHELL RUNNING"
read answer
cd /
exit 0
EOF
chmod +x "$E2E_WORK/bin/shell"

keys_start "DOLVANE_PRINTER=$printer" "DOLVANE_VIEWER=$viewer" "DOLVANE_DATADIR=$E2E_WORK/no-datadir" \
  "SHELL=$E2E_WORK/bin/shell" -- /N
e2e_past_title
e2e_settle
directory="$(keys_body)"
back_on_directory() { expect_body "$directory" "$1"; }  # WHAT: the directory screen as it was
rep() { local s="" i; for ((i = 0; i < $2; i++)); do s+="$1"; done; printf '%s' "$s"; }

# ---- P ----
print_line() {  # NAME NUMBER NOTES: one 78-character entry line and its CR LF
  local name="$1" number="${2:0:17}" notes="$3" a b
  name="${name%"${name##*[! ]}"}"
  number="${number%"${number##*[! ]}"}"
  a="$name $(rep - 21)"
  b="$number $(rep - 17)"
  printf '%s %s %-38s\r\n' "${a:0:21}" "${b:0:17}" "$notes"
}
heading() { printf '\f         Name           Phone Number                      Notes\r\n%s\r\n' "$(rep - 78)"; }
entry_lines() {
  local i
  for ((i = 0; i < ${#entries[@]}; i += 3)); do print_line "${entries[i]}" "${entries[i + 1]}" "${entries[i + 2]}"; done
}
wait_printed() {  # BYTES: waits for the printer file to reach that size
  local _
  for _ in $(seq 1 100); do
    [[ -f "$printer" ]] && (($(wc -c <"$printer") >= $1)) && break
    sleep 0.05
  done
  sleep 0.2
}
prompt="   Press 'Enter' To Print The Phone Directory, Or Press 'Escape' To Exit.  "
not_ready=" The Printer Is Not Ready! Press 'Escape' to Exit or 'Enter' to Try Again. "
e2e_type p
expect_at 8 3 "$prompt"
expect_at 7 2 "╔$(rep '═' 75)╗"
expect_style 7 2 77 12 0
expect_style 8 3 75 15 0
e2e_keys Right x  # the prompt cannot be dragged; other keys wait
e2e_settle
expect_at 8 3 "$prompt"
e2e_keys Escape
back_on_directory "P, Escape"
[[ ! -e "$printer" ]] || keys_fail "Escape at the prompt printed something"
# The printer's directory is missing: the prompt comes with the first heading.
e2e_type P
expect_at 8 3 "$prompt"
e2e_keys Enter
expect_at 8 3 "$not_ready"
expect_style 8 3 75 12 0
e2e_keys Escape
back_on_directory "P, printer not ready, Escape"
e2e_type p
expect_at 8 3 "$prompt"
e2e_keys Enter
expect_at 8 3 "$not_ready"
mkdir -p "$(dirname "$printer")"
e2e_keys Enter  # goes on with entry 1; the heading that failed is not sent again
expected="$E2E_WORK/expected.prn"
{ entry_lines; printf '\f\r\n'; } >"$expected"
wait_printed "$(wc -c <"$expected")"
back_on_directory "P after the printer came back"
keys_expect_file "$printer" "$expected"
e2e_type P
expect_at 8 3 "$prompt"
e2e_keys Enter
{ heading; entry_lines; printf '\f\r\n'; } >>"$expected"
wait_printed "$(wc -c <"$expected")"
back_on_directory "P"
keys_expect_file "$printer" "$expected"
echo "ok: P"

# ---- F1 ----
views=0
expect_view() {  # TOPIC FILE: F1 (already pressed) ran the viewer with these arguments
  views=$((views + 1))
  e2e_wait_text "VIEWER RUN $views"
  local f="$E2E_WORK/runs/view.$views" want
  for _ in $(seq 1 50); do [[ -f "$f" ]] && break; sleep 0.05; done
  if [[ -n "$1" ]]; then want="$(printf '%s\n%s\n%s' "+/$1" "$2" "$E2E_DATA")"; else want="$(printf '%s\n%s' "$2" "$E2E_DATA")"; fi
  [[ "$(cat "$f")" == "$want" ]] || keys_fail "viewer run $views: arguments and directory '$(cat "$f" | tr '\n' ' ')', expected '$(tr '\n' ' ' <<<"$want")'"
  e2e_keys Enter
}
# From the directory screen and from inside features; each feature is still open afterwards.
e2e_keys F1
expect_view "│Moving" README.DOC
back_on_directory "F1"
help_in() {  # KEYS TOPIC CHECK_ROW CHECK_COL CHECK_TEXT: F1 inside a feature, which stays open
  local open="$1" topic="$2"
  e2e_type "$open"
  expect_at "$3" "$4" "$5"
  e2e_settle
  local before
  before="$(keys_body)"
  e2e_keys F1
  expect_view "$topic" README.DOC
  expect_body "$before" "help in '$open'"
  e2e_keys Escape
  back_on_directory "help in '$open'"
}
help_in f "F - Find" 19 9 " Type The Letters To Search For."
help_in p "P - Prin" 8 3 "$prompt"
help_in q "Q - Quick" 12 20 "F10-Print"
help_in z "Z - Zip" 5 44 "SU   MO   TU"
help_in a "A - Area" 10 31 "     CITY, STATE OR PROVINCE"
help_in t "T - Time" 10 40 "CITY NAME"
help_in g "G - Hangman" 2 24 "$(printf '%25s%s' '' HANGMAN)"
help_in x "│Configuring" 3 16 "══════════════════ SETUP MENU "
# The calculator reads its keys itself: F1 does nothing there.
e2e_type c
expect_at 11 43 "│P(π)│"
e2e_keys F1
e2e_settle
expect_at 11 43 "│P(π)│"
e2e_keys Escape
back_on_directory "F1 in the calculator"
[[ "$(ls "$E2E_WORK/runs" | grep -c '^view')" == "$views" ]] || keys_fail "F1 in the calculator ran the viewer"
e2e_keys DC
expect_at 8 7 "Are You Sure You Want To Delete Abernathy, Clara?"
e2e_keys F1
expect_view "Del -" README.DOC
expect_at 8 7 "Are You Sure You Want To Delete Abernathy, Clara?"
e2e_type n
back_on_directory "help in Del"
# Without the viewer: the notice for 3 seconds, then the directory, also from inside a feature.
rm "$viewer"
e2e_type z
expect_at 5 44 "SU   MO   TU"
e2e_keys F1
expect_at 8 22 "  The File VIEW.COM Is Missing.  "
expect_at 7 21 "╔$(rep '═' 34)╗"
expect_style 8 22 34 15 0
expect_style 7 21 36 7 0
e2e_wait_gone "The File VIEW.COM Is Missing" 6
back_on_directory "F1 without the viewer"
# Without the help text (neither here nor in DOLVANE_DATADIR).
write_viewer
rm "$E2E_DATA/README.DOC"
e2e_keys F1
expect_at 8 22 " The File  README.DOC  Is Missing"
e2e_wait_gone "README.DOC  Is Missing" 6
back_on_directory "F1 without README.DOC"
[[ "$(ls "$E2E_WORK/runs" | grep -c '^view')" == "$views" ]] || keys_fail "the viewer ran although a file was missing"
echo "ok: F1"

# ---- V ----
e2e_type v  # no log: its notice, whether or not the viewer is there
expect_at 8 22 " The File DIALLOG.LOG Is Missing."
e2e_wait_gone "DIALLOG.LOG Is Missing" 6
back_on_directory "V without a log"
rm "$viewer"
e2e_type V
expect_at 8 22 " The File DIALLOG.LOG Is Missing."
e2e_wait_gone "DIALLOG.LOG Is Missing" 6
cp "$here/fixtures/diallog.log" "$E2E_DATA/diallog.log"
e2e_type v
expect_at 8 22 "  The File VIEW.COM Is Missing.  "
e2e_wait_gone "The File VIEW.COM Is Missing" 6
back_on_directory "V without the viewer"
write_viewer
e2e_type v
expect_view "" "$E2E_DATA/diallog.log"  # the log of the data directory, by its whole path
back_on_directory "V"
cmp -s "$E2E_DATA/diallog.log" "$here/fixtures/diallog.log" || keys_fail "V changed diallog.log"
echo "ok: V"

# ---- D ----
e2e_keys Down  # the selection survives the shell
e2e_settle
directory="$(keys_body)"
e2e_type d
e2e_wait_text "SHELL RUNNING"
expect_at 1 1 "            Type EXIT And Press Enter To Return To Dolvane!"
[[ "$(cat "$E2E_WORK/runs/shell")" == "$E2E_DATA"$'\n'"args:" ]] ||
  keys_fail "the shell ran as '$(tr '\n' ' ' <"$E2E_WORK/runs/shell")'"
e2e_keys Enter
back_on_directory "D"
echo "ok: D"

e2e_keys Escape
status="$(e2e_wait_exit)"
[[ "$status" == 0 ]] || keys_fail "exit status $status"
e2e_check_restored
keys_expect_file "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
[[ ! -e "$E2E_DATA/confdat.dat" ]] || keys_fail "confdat.dat was written without Save"
echo "PASS [$KEYS_MODE]: print, help, shell and log viewer keys"
