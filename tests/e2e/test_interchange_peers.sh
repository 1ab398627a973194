#!/usr/bin/env bash
# The interchange commands of the built dlv13 against files that other programs write and read:
# abook (--convert), khard and python's vobject; the data-directory lock against a running
# interactive dlv13; damaged, binary, huge and unreadable input.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_interchange_peers.sh DLV13}"
PY=/usr/bin/python3  # Debian's, where python3-vobject is installed
for tool in abook khard; do
  command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed (./test.sh installs it)"; exit 77; }
done
"$PY" -c 'import vobject' 2>/dev/null || { echo "SKIP: python3-vobject is not installed"; exit 77; }

cd "$E2E_WORK"
dlv() { "$E2E_DLV" "$@"; }
# expect_csv DIR EXPECTED: the phonebook of DIR, exported as CSV, is EXPECTED (LF line ends).
expect_csv() {
  local got
  got="$(dlv --dir "$1" --export csv | tr -d '\r')"
  [[ "$got" == "$2" ]] || e2e_fail "phonebook of $1:
$got
expected:
$2"
}
fresh() { rm -rf "$1"; mkdir -p "$1"; }

# --- Files that abook writes ---------------------------------------------------------------
cat >peer.abook <<'AB'
# abook addressbook file

[format]
program=abook
version=0.6.1


[0]
name=Zoë Adams
email=zoe@example.com
phone=+1 212 555 0101
workphone=212-555-0102
mobile=(917) 555-0103
notes=met at the fair

[1]
name=Bob Kranz
phone=555-0104
AB
abook --convert --informat abook --infile peer.abook --outformat vcard --outfile abook.vcf
abook --convert --informat abook --infile peer.abook --outformat csv --outfile abook.csv
grep -q "TEL;CELL:(917) 555-0103" abook.vcf || e2e_fail "abook wrote an unexpected vCard"
for src in peer.abook abook.vcf; do
  fresh "from-$src"
  dlv --dir "from-$src" --import "$src" 2>"$src.err" || e2e_fail "import of abook's $src: $(cat "$src.err")"
done
expect_csv from-peer.abook 'name,number,notes
Zoë Adams,+1 212 555 0101,home: met at the fair
Zoë Adams,212-555-0102,work: met at the fair
Zoë Adams,(917) 555-0103,cell: met at the fair
Bob Kranz,555-0104,'
# abook's vCard says HOME of every first number.
expect_csv from-abook.vcf 'name,number,notes
Zoë Adams,+1 212 555 0101,home: met at the fair
Zoë Adams,212-555-0102,work: met at the fair
Zoë Adams,(917) 555-0103,cell: met at the fair
Bob Kranz,555-0104,home'
fresh from-abook-csv
dlv --dir from-abook-csv --import abook.csv 2>/dev/null
expect_csv from-abook-csv 'name,number,notes
Zoë Adams,+1 212 555 0101,met at the fair
Bob Kranz,555-0104,'

# --- Our files read by abook ----------------------------------------------------------------
mkdir book
e2e_phonelis book/phonelis \
  "Ann Lee" "(212) 555-0100" "cell" \
  "$(printf 'Jos\x82 M\x81ller')" "+44 20 7946 0958" "cousin" \
  "Smith Bob" "X9,555-1212" "dial without the prefix" \
  "Nobody's Number" "555-0142" ""
dlv --dir book --export abook ours.abook 2>/dev/null
abook --convert --informat abook --infile ours.abook --outformat vcard --outfile ours-by-abook.vcf
got="$(grep -E '^(FN|TEL|NOTE)' ours-by-abook.vcf | tr -d '\r')"
[[ "$got" == 'FN:Ann Lee
TEL;CELL:(212) 555-0100
FN:José Müller
TEL;HOME:+44 20 7946 0958
NOTE:cousin
FN:Smith Bob
TEL;HOME:X9,555-1212
NOTE:dial without the prefix
FN:Nobody'"'"'s Number
TEL;HOME:555-0142' ]] || e2e_fail "abook read our abook file as:
$got"
# Onto abook's own file: every field abook keeps stays, each number goes to the field of its
# kind, and the file before stays as FILE~.
cp peer.abook mine.abook
printf '\n[2]\nname=Christopher Alexander Nakamura-Fitzgerald\nemail=chris@example.com\nnick=chris\ngroups=friends\nanniversary=2001-06-02\nmobile=+1 212 555 0199\n' >>mine.abook
cp mine.abook mine.before
fresh onto
e2e_phonelis onto/phonelis "Christopher Alexander" "+1 212 555 0199" "cell" "Christopher Alexander" "212-555-0177" "work" \
  "Bob Kranz" "555-0104" "" "Bob Kranz" "555-0105" "fax" "New Person" "555-0142" "cell: met at the fair"
out="$(dlv --dir onto --export abook mine.abook 2>&1)"
[[ "$out" == "dlv13: 5 entries merged into mine.abook (the previous file is mine.abook~)" ]] || e2e_fail "export onto abook's file: $out"
cmp -s mine.abook~ mine.before || e2e_fail "the previous abook file was not kept as mine.abook~"
abook --convert --informat abook --infile mine.abook --outformat vcard --outfile mine-by-abook.vcf
for want in 'FN:Zoë Adams' 'EMAIL;PREF;INTERNET:zoe@example.com' 'NOTE:met at the fair' 'TEL;WORK:212-555-0102' \
  'FN:Christopher Alexander Nakamura-Fitzgerald' 'NICKNAME:chris' 'BDAY:2001-06-02' 'TEL;CELL:+1 212 555 0199' \
  'TEL;WORK:212-555-0177' 'EMAIL;PREF;INTERNET:chris@example.com' 'TEL;HOME:555-0104' 'TEL;FAX:555-0105' \
  'FN:New Person' 'TEL;CELL:555-0142'; do
  grep -qxF "$want" <(tr -d '\r' <mine-by-abook.vcf) || e2e_fail "abook's view of the merged file lacks $want:
$(cat mine-by-abook.vcf)"
done
grep -q '^groups=friends$' mine.abook || e2e_fail "the groups of abook's contact were lost"
[[ $(grep -c '^name=' mine.abook) -eq 4 ]] || e2e_fail "the merge doubled or lost a contact: $(grep '^name=' mine.abook)"
dlv --dir book --export vcard3 ours3.vcf 2>/dev/null
abook --convert --informat vcard --infile ours3.vcf --outformat abook --outfile ours3-by-abook
grep -q '^mobile=(212) 555-0100$' ours3-by-abook || e2e_fail "abook lost the cell number of our vCard 3.0"
grep -q '^phone=555-0142$' ours3-by-abook || e2e_fail "abook lost a number of our vCard 3.0"
grep -q '^name=José Müller$' ours3-by-abook || e2e_fail "abook lost a name of our vCard 3.0"

# --- khard reads our vdir, and we read khard's ------------------------------------------------
dlv --dir book --export vdir ours-vdir 2>/dev/null
cat >khard.conf <<KH
[addressbooks]
[[ours]]
path = $E2E_WORK/ours-vdir
[[peer]]
path = $E2E_WORK/khard-vdir
[general]
default_action = list
editor = /bin/true
merge_editor = /bin/true
KH
mkdir khard-vdir
list="$(khard -c khard.conf list -a ours 2>&1)" || e2e_fail "khard list failed: $list"
for name in "Ann Lee" "José Müller" "Smith Bob" "Nobody's Number"; do
  [[ "$list" == *"$name"* ]] || e2e_fail "khard list lacks $name:
$list"
done
phones="$(khard -c khard.conf phone --parsable -a ours | sort)"
[[ "$phones" == "+12125550100	Ann Lee	cell
+15550142	Nobody's Number	voice
+442079460958	José Müller	voice
X9,555-1212	Smith Bob	voice" ]] || [[ "$phones" == *"+442079460958"*"X9,555-1212"* ]] || e2e_fail "khard phone:
$phones"
# The numbers khard shows have the digits of ours (E.164 where they read as one).
digits() { tr -cd '0-9\n' | sed 's/^1//'; }
for n in 2125550100 442079460958; do
  printf '%s\n' "$phones" | cut -f1 | digits | grep -qx "$n" || e2e_fail "khard lacks the number $n"
done
printf 'First name : Łucja\nLast name : Kowalska\nPhone :\n    cell : +48 601 234 567\n    home : 022 123 45 67\nNote : Kraków office\n' |
  khard -c khard.conf new -a peer >/dev/null
fresh from-khard
dlv --dir from-khard --import khard-vdir 2>khard.err || e2e_fail "import of khard's vdir: $(cat khard.err)"
grep -q '"Łucja Kowalska": name written as "Lucja Kowalska"' khard.err || e2e_fail "no word of the transliteration: $(cat khard.err)"
expect_csv from-khard 'name,number,notes
Lucja Kowalska,+48 601 234 567,cell: Kraków office
Lucja Kowalska,022 123 45 67,home: Kraków office'

# --- python vobject writes cards for us and reads ours -----------------------------------------
"$PY" - <<'PYEOF'
import vobject
cards = []
c = vobject.vCard()
c.add('version').value = '3.0'
c.add('fn').value = 'Renée O\'Brien, PhD'
c.add('n').value = vobject.vcard.Name(family="O'Brien", given='Renée')
t = c.add('tel'); t.value = '+33 1 23 45 67 89'; t.type_param = 'WORK'
c.add('note').value = 'Paris; second floor\nring twice'
cards.append(c.serialize())
d = vobject.vCard()
d.add('version').value = '3.0'
d.add('fn').value = 'Kim Min-jun'
d.add('tel').value = '555-0150'
cards.append(d.serialize())
open('vobject.vcf', 'w', newline='').write(''.join(cards))
PYEOF
fresh from-vobject
dlv --dir from-vobject --import vobject.vcf 2>/dev/null || e2e_fail "import of vobject's cards"
expect_csv from-vobject 'name,number,notes
"Renée O'"'"'Brien, PhD",+33 1 23 45 67 89,Paris; second floor ring twice
Kim Min-jun,555-0150,'
for version in vcard vcard3; do
  dlv --dir book --export "$version" "ours.$version" 2>/dev/null
  got="$("$PY" - "ours.$version" <<'PYEOF'
import sys, vobject
for card in vobject.readComponents(open(sys.argv[1], encoding='utf-8').read()):
    tels = [t.value for t in card.contents.get('tel', [])]
    note = card.note.value if hasattr(card, 'note') else ''
    print('|'.join([card.fn.value, card.uid.value[:0] + ','.join(tels), note]))
PYEOF
)"
  if [[ "$version" == vcard ]]; then
    want='Ann Lee|tel:+12125550100|
José Müller|tel:+442079460958|cousin
Smith Bob|X9,555-1212|dial without the prefix
Nobody'"'"'s Number|555-0142|'
  else
    want='Ann Lee|(212) 555-0100|
José Müller|+44 20 7946 0958|cousin
Smith Bob|X9,555-1212|dial without the prefix
Nobody'"'"'s Number|555-0142|'
  fi
  [[ "$got" == "$want" ]] || e2e_fail "vobject read our $version as:
$got"
done

# --- The lock: an interactive dlv13 holds the data directory -----------------------------------
cp book/phonelis "$E2E_DATA/phonelis"
printf 'name,phone\nNew Person,555-0177\n' >new.csv
e2e_start -- /N
e2e_wait_text "Version 1.3"
pid="$(e2e_pid)"
set +e
out="$(dlv --dir "$E2E_DATA" --import new.csv 2>&1)"; status=$?
set -e
[[ $status -eq 5 ]] || e2e_fail "import beside a running program: status $status, '$out'"
[[ "$out" == "dlv13: the data directory $E2E_DATA is in use by dlv13 (process $pid); try again when it has ended" ]] ||
  e2e_fail "unclear refusal: '$out'"
cmp -s "$E2E_DATA/phonelis" book/phonelis || e2e_fail "phonelis changed while refused"
out="$(cd "$E2E_DATA" && "$E2E_DLV" /N </dev/null 2>&1)" && e2e_fail "a second interactive program started"
[[ "$out" == *"is in use by dlv13 (process $pid)"* ]] || e2e_fail "second start: '$out'"
dlv --dir "$E2E_DATA" --lookup 2125550100 | grep -q "Ann Lee" || e2e_fail "a lookup was refused beside the running program"
kill -TERM "$pid"
e2e_wait_exit >/dev/null
DOLVANE_HOME="$E2E_DATA" dlv --import new.csv 2>/dev/null || e2e_fail "import after the program ended"
dlv --dir "$E2E_DATA" --query "new person" | grep -q "555-0177" || e2e_fail "DOLVANE_HOME was not the data directory"

# --- Bad input: a message naming file and line, a status, phonelis untouched -------------------
cp book/phonelis before
bad() {  # STATUS MESSAGE-START ARGS...
  local want_status="$1" want="$2" status
  shift 2
  set +e
  out="$(timeout 60 "$E2E_DLV" --dir book "$@" 2>&1 >/dev/null)"; status=$?
  set -e
  [[ $status -eq $want_status ]] || e2e_fail "$*: status $status, '$out'"
  [[ "$out" == "$want"* ]] || e2e_fail "$*: '$out', expected '$want...'"
  cmp -s book/phonelis before || e2e_fail "$*: phonelis changed"
}
printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Ok\r\nTEL:1\r\nEND:VCARD\r\nBEGIN:VCARD\r\nFN;BROKEN\r\nEND:VCARD\r\n' >damaged.vcf
bad 3 "dlv13: damaged.vcf:7: no ':' in the line; nothing imported" --import damaged.vcf
printf 'name,phone,notes\nA,1,x\nB,2\n' >columns.csv
bad 3 "dlv13: columns.csv:3: 2 fields where the header has 3; nothing imported" --import columns.csv
printf 'name,phone\nA,"1\nB,2\n' >quote.csv
bad 3 "dlv13: quote.csv:2: a quoted field is not closed; nothing imported" --import quote.csv
cp "$E2E_DLV" binary.vcf
bad 3 "dlv13: binary.vcf:1: a binary file, not text; nothing imported" --import binary.vcf
head -c 8000000 /dev/zero | tr '\0' 'x' | sed '1s/^/BEGIN:VCARD\nNOTE:/' >huge.vcf
bad 3 "dlv13: huge.vcf:1: the card is not ended (no END:VCARD); nothing imported" --import huge.vcf
mkdir -m 0700 locked && cp damaged.vcf locked/
chmod 0777 book
chmod o+x "$E2E_WORK"
set +e
out="$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$E2E_DLV" --dir book --import locked 2>&1)"; status=$?
set -e
[[ $status -eq 3 && "$out" == "dlv13: cannot read the folder locked: Permission denied; phonelis is left as it is" ]] ||
  e2e_fail "unreadable folder: status $status, '$out'"
cmp -s book/phonelis before || e2e_fail "phonelis changed"
# A folder of cards that cannot be written: status 3, phonelis and the folder untouched.
cp book/syncstate state.before
mkdir -m 0755 sealed && printf 'BEGIN:VCARD\r\nVERSION:3.0\r\nUID:s1\r\nFN:Sealed One\r\nTEL:555-0191\r\nEND:VCARD\r\n' >sealed/s1.vcf
set +e
out="$(setpriv --reuid=nobody --regid=nogroup --clear-groups -- "$E2E_DLV" --dir book --sync sealed --reset-state 2>&1)"; status=$?
set -e
[[ $status -eq 3 && "$out" == "dlv13: cannot write sealed/"*": Permission denied; phonelis is left as it is" ]] ||
  e2e_fail "a folder that cannot be written: status $status, '$out'"
cmp -s book/phonelis before || e2e_fail "phonelis changed though the folder could not be written"
[[ "$(ls sealed)" == "s1.vcf" ]] || e2e_fail "the sealed folder changed: $(ls sealed)"
cmp -s book/syncstate state.before || e2e_fail "the sync state changed though the folder could not be written"

# Several megabytes of real cards, photos and all: the 1000 that fit, the rest listed, status 4.
"$PY" - <<'PYEOF'
import base64, os
photo = base64.b64encode(os.urandom(3000)).decode()
with open('photos.vcf', 'w', newline='') as f:
    for i in range(1200):
        f.write('BEGIN:VCARD\r\nVERSION:3.0\r\nFN:Person %04d\r\nTEL;TYPE=CELL:555-%04d\r\n' % (i, i))
        f.write('PHOTO;ENCODING=b;TYPE=JPEG:' + '\r\n '.join(photo[j:j + 74] for j in range(0, len(photo), 74)) + '\r\n')
        f.write('END:VCARD\r\n')
PYEOF
[[ $(stat -c %s photos.vcf) -gt 4000000 ]] || e2e_fail "the photo file is too small to prove anything"
fresh big
set +e
timeout 60 "$E2E_DLV" --dir big --import photos.vcf --report big.report 2>big.err; status=$?
set -e
[[ $status -eq 4 ]] || e2e_fail "a full import ended with status $status: $(tail -2 big.err)"
# More than a screenful: one line with the first 20 on standard error, every one in the report.
grep -q '^dlv13: 200 numbers found no room; the first 20: "Person 1000" 555-1000, ' big.err ||
  e2e_fail "the entries without room are not summed up"
[[ $(grep -c '^dlv13: no room for "Person' big.report) -eq 200 ]] || e2e_fail "the entries without room are not listed"
[[ "$(tail -1 big.err)" == "dlv13: 1000 entries added, 200 without room" ]] || e2e_fail "summary: $(tail -1 big.err)"
[[ $(head -1 big/phonelis | tr -d '\r') == 1000 ]] || e2e_fail "phonelis does not hold 1000 entries"
# --- The standard streams: an import from standard input, an export to a full device ----------
fresh piped
printf 'Name,Phone\r\nPiped In,555-0199\r\n' | dlv --dir piped --import - --format csv 2>piped.err ||
  e2e_fail "an import from standard input failed: $(cat piped.err)"
expect_csv piped 'name,number,notes
Piped In,555-0199,'
set +e
dlv --dir piped --export csv >/dev/full 2>full.err; status=$?
set -e
[[ $status -eq 3 ]] || e2e_fail "an export to a full device ended with status $status"
grep -q "cannot write the standard output" full.err || e2e_fail "no message for the full device: $(cat full.err)"
echo "interchange with abook, khard and vobject: all checks passed"
