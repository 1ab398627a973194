#!/usr/bin/env bash
# A phonebook kept in step with a CardDAV server, for real: Radicale on loopback with a throwaway
# storage folder, vdirsyncer between the server and the vdir that dlv13 exports, and a second
# vdir standing for another machine. A contact added on the server arrives in phonelis by
# --import; an entry changed in phonelis reaches the server after the next export and sync.
set -euo pipefail
export LC_ALL=C.UTF-8
source "$(dirname "${BASH_SOURCE[0]}")/lib.sh"
e2e_init "${1:?usage: test_interchange_sync.sh DLV13}"
PY=/usr/bin/python3
command -v vdirsyncer >/dev/null || { echo "SKIP: vdirsyncer is not installed (./test.sh installs it)"; exit 77; }
"$PY" -c 'import radicale' 2>/dev/null || { echo "SKIP: radicale is not installed (./test.sh installs it)"; exit 77; }

W="$E2E_WORK"
cd "$W"
dlv() { "$E2E_DLV" "$@"; }
port="$("$PY" -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')"
url="http://127.0.0.1:$port"
mkdir storage
"$PY" -m radicale --server-hosts "127.0.0.1:$port" --storage-filesystem-folder "$W/storage" \
  --auth-type none --logging-level warning >radicale.log 2>&1 &
radicale_pid=$!
trap 'kill "$radicale_pid" 2>/dev/null; wait "$radicale_pid" 2>/dev/null; e2e_cleanup' EXIT
for ((i = 0; i < 100; i++)); do
  "$PY" -c "import urllib.request as u; u.urlopen('$url/.web/', timeout=1)" 2>/dev/null && break
  kill -0 "$radicale_pid" 2>/dev/null || { echo "SKIP: radicale did not start: $(tail -3 radicale.log)"; exit 77; }
  sleep 0.1
done
((i < 100)) || { echo "SKIP: radicale did not answer on $url within 10 s"; exit 77; }

# Two machines: this one (local/) and another (other/), each with vdirsyncer's own status.
for side in local other; do
  mkdir -p "$side" "status-$side"
  cat >"vdirsyncer-$side.conf" <<CONF
[general]
status_path = "$W/status-$side/"

[pair book]
a = "book_local"
b = "book_server"
collections = ["from a", "from b"]
conflict_resolution = "a wins"

[storage book_local]
type = "filesystem"
path = "$W/$side/"
fileext = ".vcf"

[storage book_server]
type = "carddav"
url = "$url/"
username = "ann"
password = "any"
CONF
done
sync() {  # SIDE
  vdirsyncer -c "vdirsyncer-$1.conf" discover < <(yes 2>/dev/null) >"discover-$1.log" 2>&1 ||
    e2e_fail "vdirsyncer discover on $1: $(tail -5 "discover-$1.log")"
  vdirsyncer -c "vdirsyncer-$1.conf" sync >"sync-$1.log" 2>&1 || e2e_fail "vdirsyncer sync on $1: $(tail -5 "sync-$1.log")"
}
csv() { dlv --dir "$1" --export csv | tr -d '\r'; }

mkdir book other-data
e2e_phonelis book/phonelis \
  "Ann Lee" "(212) 555-0100" "cell" \
  "$(printf 'Jos\x82 M\x81ller')" "+44 20 7946 0958" "cousin" \
  "Smith Bob" "X9,555-1212" "dial without the prefix"
dlv --dir book --export vdir local/phonebook 2>/dev/null
sync local
sync other
[[ $(ls other/phonebook | wc -l) -eq 3 ]] || e2e_fail "the other machine did not get the three cards: $(ls other/phonebook)"
dlv --dir other-data --import other/phonebook 2>/dev/null
[[ "$(csv other-data)" == "$(csv book | { read -r h; echo "$h"; sort -t, -k1,1; })" ]] ||
  e2e_fail "the other machine's phonebook differs:
$(csv other-data)"

# A contact added on the server (a phone, say) arrives in phonelis.
"$PY" - "$url" <<'PYEOF'
import sys, urllib.request
card = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:added-on-the-phone\r\nFN:Zoë Server\r\n"
        "TEL;TYPE=CELL:+1 312 555 0177\r\nEMAIL:zoe@example.com\r\nEND:VCARD\r\n")
req = urllib.request.Request(sys.argv[1] + "/ann/phonebook/added-on-the-phone.vcf", data=card.encode(),
                             method="PUT", headers={"Content-Type": "text/vcard; charset=utf-8"})
req.add_header("Authorization", "Basic YW5uOmFueQ==")
urllib.request.urlopen(req, timeout=10)
PYEOF
sync local
[[ -n "$(grep -l 'Zo' local/phonebook/*.vcf)" ]] || e2e_fail "the server's new card did not reach the local vdir"
out="$(dlv --dir book --import local/phonebook 2>&1)"
[[ "$(tail -n 1 <<<"$out")" == "dlv13: 1 entry added, 3 already present" ]] || e2e_fail "import of the synced vdir: $out"
dlv --dir book --lookup 3125550177 | grep -q $'\tZoë Server\tcell' || e2e_fail "the server's contact is not in phonelis"

# Import then export of the same vdir changes no file, and a sync then has nothing to do.
before="$(cd local/phonebook && sha256sum ./*.vcf)"
out="$(dlv --dir book --export vdir local/phonebook 2>&1)"
[[ "$out" == "dlv13: local/phonebook: 0 cards written, 0 removed, 4 unchanged" ]] || e2e_fail "re-export: $out"
[[ "$(cd local/phonebook && sha256sum ./*.vcf)" == "$before" ]] || e2e_fail "re-export changed files"

# An entry changed in phonelis (as the interactive program saves it) reaches the server, in the
# same card: the server and the other machine see one Ann Lee with the new number.
"$PY" - <<'PYEOF'
data = open("book/phonelis", "rb").read()
old = b"(212) 555-0100".ljust(30)
assert data.count(old) == 1
open("book/phonelis", "wb").write(data.replace(old, b"(212) 555-0111".ljust(30)))
PYEOF
out="$(dlv --dir book --export vdir local/phonebook 2>&1)"
[[ "$out" == "dlv13: local/phonebook: 1 cards written, 0 removed, 3 unchanged" ]] || e2e_fail "export after a change: $out"
sync local
sync other
ann="$(grep -l 'FN:Ann Lee' other/phonebook/*.vcf)"
[[ $(printf '%s\n' "$ann" | wc -l) -eq 1 ]] || e2e_fail "Ann Lee is on the server more than once: $ann"
grep -q 'tel:+12125550111' "$ann" || e2e_fail "the changed number did not reach the server: $(cat "$ann")"
[[ -n "$(grep -l 'EMAIL:zoe@example.com' other/phonebook/*.vcf)" ]] || e2e_fail "the phone's card lost its mail address"
server_files="$(ls storage/collection-root/ann/phonebook/ | grep -c '\.vcf$')"
[[ "$server_files" -eq 4 ]] || e2e_fail "the server holds $server_files cards, not 4"
# A deleted entry leaves the server too.
"$PY" - <<'PYEOF'
lines = open("book/phonelis", "rb").read().split(b"\r\n")
kept = [l for l in lines[1:] if l and not l.startswith(b"Smith Bob")]
open("book/phonelis", "wb").write(b"%d\r\n" % len(kept) + b"".join(l + b"\r\n" for l in kept))
PYEOF
dlv --dir book --export vdir local/phonebook 2>/dev/null
sync local
[[ $(ls storage/collection-root/ann/phonebook/ | grep -c '\.vcf$') -eq 3 ]] || e2e_fail "the deleted entry is still on the server"
echo "CardDAV sync through Radicale and vdirsyncer: all checks passed"
