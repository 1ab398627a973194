#!/usr/bin/env bash
# The built program's commands where a file name stands for something else or a value has no end:
# --export to /dev/stdout (a pipe, a file) and /dev/null; a tel: URI of a megabyte, which
# libphonenumber's first regex would read for minutes; a long --dir and option echoed cut and
# without controls.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_commands_hostile.sh DLV13}"
cd "$E2E_DATA"
e2e_phonelis phonelis "Brandt, Otto" "(212) 555-0100" ""
want=$'name,number,notes\r\n"Brandt, Otto",(212) 555-0100,\r'

[[ "$("$E2E_DLV" --export csv /dev/stdout 2>/dev/null | cat)" == "$want" ]] || e2e_fail "--export csv /dev/stdout into a pipe"
"$E2E_DLV" --export csv /dev/stdout >"$E2E_WORK/out.csv" 2>"$E2E_WORK/err" || e2e_fail "into a file: $(cat "$E2E_WORK/err")"
[[ "$(cat "$E2E_WORK/out.csv")" == "$want" ]] || e2e_fail "--export csv /dev/stdout into a file: $(cat "$E2E_WORK/out.csv")"
"$E2E_DLV" --export csv /dev/null 2>"$E2E_WORK/err" || e2e_fail "--export csv /dev/null: $(cat "$E2E_WORK/err")"
[[ "$(cat "$E2E_WORK/err")" == "dlv13: 1 entries written to /dev/null" ]] || e2e_fail "said: $(cat "$E2E_WORK/err")"

# A card whose tel: URI runs on for a megabyte: taken as text at once.
{
  printf 'BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Long Number\r\nTEL;VALUE=uri:tel:+1'
  head -c 1000000 /dev/zero | tr '\0' '5'
  printf '\r\nEND:VCARD\r\n'
} >"$E2E_WORK/long.vcf"
status=0
timeout 60 "$E2E_DLV" --import "$E2E_WORK/long.vcf" 2>"$E2E_WORK/err" || status=$?
[[ "$status" == 0 ]] || e2e_fail "the import of a megabyte tel: URI: status $status"
grep -q "Long Number" phonelis || e2e_fail "the card was not imported"
[[ "$(wc -c <"$E2E_WORK/err")" -lt 2000 ]] || e2e_fail "$(wc -c <"$E2E_WORK/err") bytes of messages"

# Echoes of the command line: no control reaches the terminal, and none runs on for ever.
long_dir="$E2E_WORK/missing/$(printf '\033]0;x\007')$(head -c 100000 /dev/zero | tr '\0' 'd')"
for args in "--dir $long_dir --list" "--no-such-$(printf '\033[2J')"; do
  status=0
  # shellcheck disable=SC2086  # the words are split on purpose; the folder has no blank
  "$E2E_DLV" $args >/dev/null 2>"$E2E_WORK/err" || status=$?
  [[ "$status" != 0 ]] || e2e_fail "$args: status 0"
  ! LC_ALL=C grep -q $'[\x01-\x08\x0b-\x1f\x7f]' "$E2E_WORK/err" || e2e_fail "a control reached the terminal"
  [[ "$(wc -c <"$E2E_WORK/err")" -lt 2000 ]] || e2e_fail "$(wc -c <"$E2E_WORK/err") bytes echoed"
done
echo "PASS: --export to /dev/stdout and /dev/null, a megabyte tel: URI, long and hostile echoes"
