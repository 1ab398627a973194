#!/usr/bin/env bash
# Imports that would take more memory than the machine gives, run under a 64 MB address-space
# limit (ulimit -v): 100,000 cards into a full phonebook, a card of a million numbers, a CSV of
# 2000 phone columns, more than 64 MB on standard input, a binary stream. Each ends with a clear
# message and its status, never an abort; standard error stays a screenful, --report FILE gets
# every line.
set -euo pipefail
export LC_ALL=C.UTF-8
dlv="$(cd "$(dirname "${1:?usage: test_import_limits.sh DLV13}")" && pwd)/$(basename "$1")"
work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-limits.XXXXXX")"
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; [[ -f "$work/err" ]] && head -c 3000 "$work/err" >&2; exit 1; }
# The sanitizers' runtimes reserve terabytes of address space: no limit can be set under them.
if grep -q -a __asan_init "$dlv"; then echo "skipped under the sanitizers"; exit 77; fi

limited() {  # STATUS INPUT ARGS...: dlv13 under the limit, its status checked
  local want="$1" input="$2"
  shift 2
  local status=0
  (ulimit -v 65536; exec "$dlv" --dir "$work/home" "$@" <"$input" >"$work/out" 2>"$work/err") || status=$?
  [[ "$status" == "$want" ]] || fail "$* gave status $status, not $want"
}
fresh_home() { rm -rf "$work/home"; mkdir "$work/home"; }

python3 - "$work" <<'PY'
import sys
w = sys.argv[1]
with open(w + "/many.vcf", "w", newline="") as f:
    for i in range(100_000):
        f.write("BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %06d\r\nTEL;TYPE=CELL:555-%07d\r\n"
                "TEL;TYPE=HOME:556-%07d\r\nEMAIL:p%d@example.com\r\nEND:VCARD\r\n" % (i, i, i, i))
with open(w + "/numbers.vcf", "w", newline="") as f:
    f.write("BEGIN:VCARD\nFN:Many Numbers\n" + "TEL:5\n" * 1_000_000 + "TEL:6\nEND:VCARD\n")
with open(w + "/wide.csv", "w", newline="") as f:
    f.write("Name," + ",".join("Phone %d - Value" % i for i in range(2000)) + "\n")
    for r in range(1000):
        f.write("Row %d," % r + ",".join(str(5_000_000 + r * 2000 + i) for i in range(2000)) + "\n")
PY

# ---- 100,000 cards (22 MB): the first 1000 numbers in, every other one counted and listed ----
fresh_home
limited 4 "$work/many.vcf" --import "$work/many.vcf" --report "$work/report.txt"
grep -qx "dlv13: 1000 entries added, 199,000 without room" "$work/err" || fail "no summary of the import"
grep -q "^dlv13: 199,000 numbers found no room; the first 20: \"Person 000500\" 555-0000500, " "$work/err" ||
  fail "no summary of the numbers without room"
(($(wc -l <"$work/err") <= 25)) || fail "more than a screenful on standard error"
[[ "$(grep -c "no room for" "$work/report.txt")" == 199000 ]] || fail "the report does not list every number"
[[ "$(head -n 1 "$work/home/phonelis")" == $'1000\r' ]] || fail "the phonebook is not full"
# The same file again into the full phonebook: all present or without room, nothing written.
cp "$work/home/phonelis" "$work/full"
limited 4 "$work/many.vcf" --import "$work/many.vcf"
grep -qx "dlv13: 0 entries added, 1,000 already present, 199,000 without room" "$work/err" || fail "second import"
cmp -s "$work/full" "$work/home/phonelis" || fail "a full phonebook was written"

# ---- one card of a million numbers: what a phonebook can take, the rest counted ----
fresh_home
limited 4 "$work/numbers.vcf" --import "$work/numbers.vcf"
grep -q ":1: \"Many Numbers\" has 999,001 numbers more than a phonebook holds, left out$" "$work/err" ||
  fail "the card's numbers"
grep -qx "dlv13: 1 entry added, 999 already present, 999,001 without room" "$work/err" || fail "the card's summary"
[[ "$(head -n 1 "$work/home/phonelis")" == $'1\r' ]] || fail "the card's one number is not in"

# ---- a CSV of 2000 phone columns (8 MB) ----
fresh_home
limited 4 "$work/wide.csv" --import "$work/wide.csv"
grep -q "^dlv13: 1000 entries added, 1,999,000 without room$" "$work/err" || fail "the wide CSV"

# ---- standard input: the files' cap, a binary stream told at once ----
fresh_home
status=0
(ulimit -v 65536; { echo name,phone,notes; yes "Ann,555-0100,$(printf '%02000d' 0)"; } | head -c 70000000 |
  "$dlv" --dir "$work/home" --import - >/dev/null 2>"$work/err") || status=$?
[[ "$status" == 3 ]] || fail "70 MB on standard input gave status $status"
grep -qx "dlv13: standard input: larger than 64 MB; nothing imported, phonelis is left as it is" "$work/err" ||
  fail "no word of the cap"
status=0
(ulimit -v 65536; head -c 200000000 /dev/zero | "$dlv" --dir "$work/home" --import - >/dev/null 2>"$work/err") ||
  status=$?
[[ "$status" == 3 ]] || fail "NULs on standard input gave status $status"
grep -q "a binary file, not text" "$work/err" || fail "NULs not told as a binary file"
[[ ! -e "$work/home/phonelis" ]] || fail "a phonelis was written"
echo "import limits: all passed"
