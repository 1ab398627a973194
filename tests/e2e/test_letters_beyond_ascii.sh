#!/usr/bin/env bash
# Letters beyond ASCII typed on a real UTF-8 terminal: stored in phonelis as code page 437, shown
# back as the letters typed, transliterated where a converter can (Ł to L), refused with the bell
# where it cannot (Cyrillic), found case-blind across the accented pairs; and a LANG=C terminal
# still works with ASCII.
set -euo pipefail
export LC_ALL=C.UTF-8
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
source "$here/lib.sh"
e2e_init "${1:?usage: test_letters_beyond_ascii.sh DLV13}"

e2e_phonelis "$E2E_DATA/phonelis" "Ann" "555-0001" "" "Zed" "555-0009" ""

# What the program sends to the terminal, for counting its bells.
record_output() { e2e_tmux pipe-pane -t e2e -o "cat >>'$E2E_WORK/out.bin'"; }
bells() { tr -cd '\a' <"$E2E_WORK/out.bin" | wc -c; }
expect_bells() {
  local deadline=$((SECONDS + 5))
  while (($(bells) != $1)); do
    ((SECONDS < deadline)) || e2e_fail "$(bells) bells, not $1: $2"
    sleep 0.05
  done
}
# The bytes of phonelis against the entries given as Python bytes literals (name, number, notes).
expect_file() {
  python3 - "$E2E_DATA/phonelis" "$@" <<'PY' || e2e_fail "phonelis does not hold the typed bytes"
import ast, sys, time
want = [ast.literal_eval(a) for a in sys.argv[2:]]
entries = [want[i:i + 3] for i in range(0, len(want), 3)]
expected = b"%d\r\n" % len(entries) + b"".join(
    n.ljust(21) + p.ljust(30) + o.ljust(38) + b"\r\n" for n, p, o in entries)
# The row is on the screen a moment before the save has replaced the file: wait for it a while.
deadline = time.monotonic() + 5
while True:
    got = open(sys.argv[1], "rb").read()
    if got == expected or time.monotonic() > deadline:
        break
    time.sleep(0.05)
if got != expected:
    print("expected", expected, "\ngot     ", got, file=sys.stderr)
    sys.exit(1)
PY
}

e2e_start -- /N --no-title
e2e_wait_text " Dolvane V1.3 "
record_output

# Typed into the entry form between Ann and Zed.
e2e_keys Down IC
sleep 0.3
e2e_type "José Müller"
e2e_keys Enter
e2e_type "£5"
e2e_keys Enter
e2e_type "Peña, Straße ½"
e2e_keys Enter
e2e_wait_text "║José Müller          │£5               │Peña, Straße ½                        ║"
expect_file "b'Ann'" "b'555-0001'" "b''" \
  "b'Jos\x82 M\x81ller'" "b'\x9c5'" "b'Pe\xa4a, Stra\xe1e \xab'" \
  "b'Zed'" "b'555-0009'" "b''"
[[ "$(bells)" == 0 ]] || e2e_fail "a bell for letters the code page has"

# A paste with letters to transliterate and to refuse: the rest in its order, a bell each refusal.
e2e_keys Down IC
sleep 0.3
e2e_type "Łukasz Иван ő “x”"
e2e_keys Enter Enter Enter
e2e_wait_text "║Lukasz  o x          │"
expect_bells 6 "four Cyrillic letters and two curly double quotes"
expect_file "b'Ann'" "b'555-0001'" "b''" \
  "b'Jos\x82 M\x81ller'" "b'\x9c5'" "b'Pe\xa4a, Stra\xe1e \xab'" \
  "b'Lukasz  o x'" "b''" "b''" \
  "b'Zed'" "b'555-0009'" "b''"

# Find, case-blind across ñ and Ñ: PEÑA selects José's entry, which Del then removes.
e2e_keys Home
e2e_type f
e2e_wait_text "Type The Letters To Search For"
e2e_type "PEÑA"
e2e_wait_text "PEÑA█"
e2e_keys Enter
e2e_wait_gone "Type The Letters To Search For"
e2e_keys DC
e2e_wait_text "Are You Sure You Want To Delete José Müller?"
e2e_type y
e2e_wait_gone "José Müller"
expect_file "b'Ann'" "b'555-0001'" "b''" \
  "b'Lukasz  o x'" "b''" "b''" \
  "b'Zed'" "b'555-0009'" "b''"

# The memo takes them too; what has no form rings.
e2e_type q
e2e_wait_text "F10-Print"
e2e_type "é€Ж½"
e2e_wait_text "éEUR½"
expect_bells 7 "the Cyrillic letter in the memo"
e2e_keys Escape
e2e_wait_gone "F10-Print"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the program did not end with status 0"
e2e_check_restored

# LANG=C: ASCII is typed as ever, the screen is drawn, the file holds what was typed.
cp "$E2E_DATA/phonelis" "$E2E_WORK/phonelis.before"
e2e_start LANG=C -- /N --no-title
e2e_wait_text " Dolvane V1.3 "
e2e_keys IC
sleep 0.3
e2e_type "Plain Name"
e2e_keys Enter
e2e_type "555-0100"
e2e_keys Enter Enter
e2e_wait_text "Plain Name"
e2e_keys Escape
[[ "$(e2e_wait_exit)" == 0 ]] || e2e_fail "the LANG=C run did not end with status 0"
e2e_check_restored
expect_file "b'Plain Name'" "b'555-0100'" "b''" \
  "b'Ann'" "b'555-0001'" "b''" \
  "b'Lukasz  o x'" "b''" "b''" \
  "b'Zed'" "b'555-0009'" "b''"
echo "typed letters stored as code page 437, transliterated or refused with the bell, found case-blind"
