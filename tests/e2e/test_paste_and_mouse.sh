#!/usr/bin/env bash
# Pastes and the mouse as tmux delivers them. A bracketed paste (tmux paste-buffer -p marks it when
# the program asks) at the directory screen looks its first line up and runs no command; in a
# field it types its first line only. A terminal type without bracketed paste gets the bytes as
# typed, as ever. Mouse reports are read whole: ignored with the mouse off, the wheel and a click
# with --mouse; the modes are off in the shell and after the exit.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_paste_and_mouse.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" "Ann" "555-0001" "" "Bob" "555-0002" "" "Cy" "555-0003" "" \
  "Dee" "555-0004" "" "Pizza Hut" "555-1234" "large"
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig"
# A dial, a print or a shell would each leave a file behind.
printf 'dial = touch %s\n' "$E2E_WORK/dialed" >"$E2E_DATA/dolvane.conf"
chmod 600 "$E2E_DATA/dolvane.conf"
cat >"$E2E_WORK/shell.sh" <<EOF
#!/bin/sh
IFS= read -r line
printf '%s' "\$line" >"$E2E_WORK/shell-got"
EOF
chmod +x "$E2E_WORK/shell.sh"
env=(DOLVANE_PRINTER="$E2E_WORK/printed" SHELL="$E2E_WORK/shell.sh")

paste() {
  e2e_tmux set-buffer -b p -- "$1"
  e2e_tmux paste-buffer -p -d -b p -t e2e
}
# The name on the highlighted row of the list.
selected() {
  e2e_screen_colours | sed -n '4,17p' | grep -o $'\e\\[30m\e\\[47m[^\e│]*' | head -1 |
    sed $'s/^\e\\[30m\e\\[47m//; s/ *$//'
}
nothing_ran() {
  [[ ! -e "$E2E_WORK/dialed" ]] || e2e_fail "$1: something was dialed"
  [[ ! -s "$E2E_WORK/printed" ]] || e2e_fail "$1: something was printed"
  [[ ! -e "$E2E_WORK/shell-got" ]] || e2e_fail "$1: a shell ran"
  [[ ! -e "$E2E_WORK/status" ]] || e2e_fail "$1: the program ended"
}
find_text() {
  local row
  row="$(e2e_row 21)"
  row="${row:9:30}"
  printf '%s' "${row%%█*}"
}
# Columns FROM (1-based) and LENGTH of screen row ROW, counted in characters.
cells() {
  local row
  row="$(e2e_row "$1")"
  printf '%s' "${row:$(($2 - 1)):$3}"
}

e2e_start "${env[@]}" -- --no-title
e2e_wait_text "Pizza Hut"
e2e_wait_gone "Setting Up The Modem"
e2e_settle

# ---- at the directory screen: Find with the first line, never command keys ----
for text in $'Pizza Hut\n555-1234\n' $'555-1234\n'; do
  paste "$text"
  e2e_wait_text "Type The Letters To Search For"
  sleep 0.3
  [[ "$(find_text)" == "${text%%$'\n'*}" ]] || e2e_fail "the find has '$(find_text)' for a paste of ${text%%$'\n'*}"
  [[ "$(selected)" == "Pizza Hut" ]] || e2e_fail "the paste of ${text%%$'\n'*} selected '$(selected)'"
  e2e_on_screen "Ready To Dial" && e2e_fail "a pasted number opened the dialer"
  e2e_keys Escape
  e2e_wait_gone "Type The Letters To Search For"
  e2e_keys Home
done
for text in D P X; do
  paste "$text"
  e2e_wait_text "Type The Letters To Search For"
  e2e_keys Escape
  e2e_wait_gone "Type The Letters To Search For"
done
nothing_ran "a paste at the directory screen"

# ---- into fields: the first line typed, no Enter pressed ----
e2e_keys Home
sleep 0.2
e2e_keys IC
sleep 0.3
paste $'Luigi\'s\n555-9999\n'
sleep 0.3
[[ "$(cells 4 2 8)" == "Luigi's " ]] || e2e_fail "the name field: '$(e2e_row 4)'"
e2e_keys Enter
paste $'555-9999\nmore\n'
sleep 0.2
e2e_keys Enter Enter
e2e_wait_gone "Ignore Prefix"
# The form is gone a moment before the save has replaced the file.
deadline=$((SECONDS + 5))
until grep -q "Luigi's              555-9999  " "$E2E_DATA/phonelis"; do
  ((SECONDS < deadline)) || e2e_fail "the pasted entry was not saved"
  sleep 0.05
done
e2e_keys Home
e2e_type m
e2e_wait_text "Dial With Prefix"
paste $'555-1234\n'
sleep 0.3
e2e_on_screen "5551234" || e2e_fail "the keypad did not take the pasted number"
e2e_on_screen "Ready To Dial" && e2e_fail "a paste pressed Enter on the keypad"
e2e_keys Escape
e2e_wait_gone "Dial With Prefix"
e2e_type c
e2e_wait_text "N(RND#)"
paste $'Pizza Hut\n555-1234\n'
paste $'1234.5\n'
sleep 0.3
e2e_on_screen "1234.5" || e2e_fail "the calculator did not take the pasted number"
e2e_keys Escape
e2e_wait_gone "1234.5"
nothing_ran "a paste into the fields"

# ---- a paste that never ends, and one of a megabyte ----
e2e_type $'\e[200~Cut off'
e2e_wait_text "Type The Letters To Search For" 3
[[ "$(find_text)" == "Cut off" ]] || e2e_fail "the unended paste: '$(find_text)'"
e2e_keys Escape
e2e_wait_gone "Type The Letters To Search For"
{ printf 'Pizza\n'; head -c 1048576 /dev/zero | tr '\0' 'z'; } >"$E2E_WORK/big"
e2e_tmux load-buffer -b big "$E2E_WORK/big"
start_ns=$(date +%s%N)
e2e_tmux paste-buffer -p -d -b big -t e2e
e2e_wait_text "Type The Letters To Search For"
e2e_keys Escape
e2e_wait_gone "Type The Letters To Search For"
ms=$((($(date +%s%N) - start_ns) / 1000000))
((ms < 5000)) || e2e_fail "a 1 MB paste took $ms ms"
nothing_ran "a long paste"

# ---- mouse reports with the mouse off: read whole and dropped ----
[[ "$(e2e_tmux display -p -t e2e '#{mouse_sgr_flag}#{mouse_standard_flag}')" == "00" ]] ||
  e2e_fail "mouse reporting asked for without --mouse"
e2e_keys Home
e2e_type $'\e[<65;10;8M\e[<0;5;6M\e[<0;5;6m\e[M !!'
sleep 0.3
[[ "$(selected)" == "Luigi's" ]] || e2e_fail "a mouse report moved the selection with the mouse off"
e2e_on_screen "Dial With Prefix" && e2e_fail "a mouse report was typed as keys"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the program did not end with status 0"
cmp -s "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.orig" && e2e_fail "the entry typed by pastes is missing"
cp "$E2E_WORK/phonelis.orig" "$E2E_DATA/phonelis"

# ---- under a terminal type without bracketed paste a paste is typed, as ever ----
e2e_start "${env[@]}" TERM=screen-256color -- --no-title
e2e_wait_text "Pizza Hut"
e2e_wait_gone "Setting Up The Modem"
paste "c"
e2e_wait_text "N(RND#)"
e2e_keys Escape Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the screen-256color run did not end with status 0"

# ---- --mouse: the wheel and a click; reports outside the screen or garbled are dropped ----
e2e_start "${env[@]}" -- --no-title --mouse
e2e_wait_text "Pizza Hut"
e2e_wait_gone "Setting Up The Modem"
[[ "$(e2e_tmux display -p -t e2e '#{mouse_sgr_flag}#{mouse_standard_flag}')" == "11" ]] ||
  e2e_fail "--mouse did not ask for SGR mouse reports"
e2e_type $'\e[<65;10;8M'
sleep 0.3
[[ "$(selected)" == "Dee" ]] || e2e_fail "a wheel notch down selected '$(selected)', not the fourth entry"
e2e_type $'\e[<64;10;8M'
sleep 0.3
[[ "$(selected)" == "Ann" ]] || e2e_fail "a wheel notch up selected '$(selected)'"
e2e_type $'\e[<0;30;6M\e[<0;30;6m'
sleep 0.3
[[ "$(selected)" == "Cy" ]] || e2e_fail "a click on row 6 selected '$(selected)'"
e2e_type $'\e[<0;30;200M\e[<0;300;4M\e[<0;a;4M\e[<65;1'
sleep 0.3
e2e_type $'\e[<0;30;4M'
sleep 0.3
[[ "$(selected)" == "Ann" ]] || e2e_fail "after bad reports a click selected '$(selected)'"
e2e_on_screen "Dial With Prefix" && e2e_fail "a bad mouse report was typed as keys"
# The shell gets the terminal without mouse reports or paste marks.
e2e_type d
e2e_wait_text "Type EXIT"
[[ "$(e2e_tmux display -p -t e2e '#{mouse_sgr_flag}#{mouse_standard_flag}')" == "00" ]] ||
  e2e_fail "mouse reporting left on for the shell"
paste $'plain\n'
for _ in $(seq 50); do [[ -s "$E2E_WORK/shell-got" ]] && break; sleep 0.05; done
[[ "$(cat "$E2E_WORK/shell-got" 2>/dev/null)" == "plain" ]] ||
  e2e_fail "the shell got '$(cat -v "$E2E_WORK/shell-got" 2>/dev/null)' for a paste, not plain text"
e2e_wait_text "Pizza Hut"
[[ "$(e2e_tmux display -p -t e2e '#{mouse_sgr_flag}#{mouse_standard_flag}')" == "11" ]] ||
  e2e_fail "mouse reporting not back after the shell"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the --mouse run did not end with status 0"
e2e_check_restored
[[ "$(e2e_tmux display -p -t e2e '#{mouse_sgr_flag}#{mouse_standard_flag}')" == "00" ]] ||
  e2e_fail "mouse reporting left on after the exit"
echo "PASS: pastes never run commands and type their first line; mouse reports read whole, the wheel and a click with --mouse"
