#!/usr/bin/env bash
# Writes src/app/hot_functions.txt: the functions that dlv13 runs, by their symbols, for the linker
# to lay out in that order (CMakeLists.txt links dlv13 with it). Each page of the program that a
# run touches keeps its 64 kB neighbourhood resident, so functions gathered by who runs them keep
# the resident size down: first those that only the full-screen session runs (from the start to
# the directory screen and through its moving keys), then those it shares with the commands, then
# the commands' own, those that more commands run first. A session then touches the first two
# groups, a command the last two. Run it after larger changes to those paths; a stale list only
# gathers less. Usage: scripts/hot-functions.sh BUILD_DIR   (a build of dlv13 without sanitizers)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${1:?usage: hot-functions.sh BUILD_DIR}"
dlv="$(cd "$build" && pwd)/dlv13"
[[ -x "$dlv" ]] || { echo "no dlv13 in $build" >&2; exit 1; }
"$here/scripts/ensure-packages.sh" valgrind tmux python3

work="$(mktemp -d "${TMPDIR:-/tmp}/dlv-hot.XXXXXX")"
session="dlv-hot-$$"
trap 'tmux kill-session -t "$session" 2>/dev/null || true; rm -rf "$work"' EXIT
mkdir "$work/session" "$work/profiles"
python3 - "$work" <<'EOF'
import os
import sys
work = sys.argv[1]
with open(os.path.join(work, "session", "phonelis"), "w", newline="") as f:
    f.write("1000\r\n")
    for i in range(1, 1001):
        f.write(f"{'Person %d' % i:<21.21}{'555-%04d' % i:<30.30}{'Notes for entry %d' % i:<38.38}\r\n")
# The commands' inputs: cards of each version (a tel: URI, quoted-printable, a folded photo), a CSV
# with a header, abook's file.
cards = []
for i in range(300):
    version = ("2.1", "3.0", "4.0")[i % 3]
    tel = (f"TEL;VALUE=uri;TYPE=cell:tel:+1-212-234-{i:04d}" if version == "4.0"
           else f"TEL;CELL:(310) 234-{i:04d}" if version == "2.1" else f"TEL;TYPE=HOME:(415) 234-{i:04d}")
    card = ["BEGIN:VCARD", f"VERSION:{version}", f"FN:Contact {i}", f"N:{i};Contact;;;", tel,
            f"TEL;TYPE=WORK:+44 20 7946 {i:04d}", f"EMAIL:c{i}@example.com"]
    if version == "2.1":
        card.append("NOTE;ENCODING=QUOTED-PRINTABLE;CHARSET=UTF-8:Caf=C3=A9 met")
    else:
        card.append(f"NOTE:Notes for contact {i}\\, with a comma")
    if i % 50 == 0:
        card.append("PHOTO;ENCODING=b;TYPE=JPEG:" + "QUFB" * 18 + "".join("\r\n " + "QUFB" * 18 for _ in range(40)))
    card.append("END:VCARD")
    cards.append("\r\n".join(card) + "\r\n")
with open(os.path.join(work, "cards.vcf"), "w", newline="") as f:
    f.write("".join(cards))
with open(os.path.join(work, "rows.csv"), "w", newline="") as f:
    f.write("Name,Mobile Phone,Home Phone,Notes\r\n")
    f.write("".join(f'"Row {i}",(617) 234-{i:04d},"(312) 234-{i:04d}",Notes for row {i}\r\n' for i in range(300)))
with open(os.path.join(work, "book.abook"), "w") as f:
    f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
    f.write("".join(f"\n[{i}]\nname=Abook {i}\nphone=(206) 234-{i:04d}\nmobile=(303) 234-{i:04d}\nnotes=N {i}\n"
                    for i in range(300)))
EOF

# Under the profiler everything runs some 50 times slower: the waits are generous.
tmux new-session -d -s "$session" -x 80 -y 25 \
  "cd '$work/session' && TERM=xterm-256color LANG=C.UTF-8 valgrind -q --tool=callgrind --demangle=no \
   --callgrind-out-file='$work/profiles/session' '$dlv' /N"
letter=""
for _ in $(seq 120); do
  letter="$(tmux capture-pane -p -t "$session" | sed -n 's/.*PRESS \([A-Z]\) TO CONTINUE.*/\1/p' | head -n 1)"
  [[ -n "$letter" ]] && break
  sleep 0.5
done
[[ -n "$letter" ]] || { echo "the title screen never asked for its letter" >&2; exit 1; }
tmux send-keys -t "$session" "$letter"
for _ in $(seq 120); do
  tmux capture-pane -p -t "$session" | grep -q "Person 1 " && break
  sleep 0.5
done
tmux send-keys -t "$session" Down Down PgDn PgDn Up PgUp End Home
sleep 8
tmux send-keys -t "$session" Escape
for _ in $(seq 60); do
  tmux has-session -t "$session" 2>/dev/null || break
  sleep 1
done
[[ -s "$work/profiles/session" ]] || { echo "the profiler wrote nothing" >&2; exit 1; }

# The commands, each once on data of its own (a phonebook of 300 contacts made by the first import).
book="$work/book"
vdir="$work/vdir"
mkdir "$book" "$work/empty"
profile() {  # profile NAME [VAR=VALUE...] -- ARGS...
  local name="$1" vars=()
  shift
  while [[ "$1" != "--" ]]; do vars+=("$1"); shift; done
  shift
  env LANG=C.UTF-8 "${vars[@]}" valgrind -q --tool=callgrind --demangle=no \
    --callgrind-out-file="$work/profiles/$name" "$dlv" "$@" >/dev/null 2>&1 </dev/null || true
  [[ -s "$work/profiles/$name" ]] || { echo "the profiler wrote nothing for $name" >&2; exit 1; }
}
profile import-vcard -- --dir "$book" --import "$work/cards.vcf"
profile import-csv -- --dir "$work/empty" --import "$work/rows.csv"
profile import-abook -- --dir "$book" --import "$work/book.abook" --format abook
profile export-vcard -- --dir "$book" --export vcard "$work/out.vcf"
profile export-vcard3 -- --dir "$book" --export vcard3
profile export-csv -- --dir "$book" --export csv "$work/out.csv"
profile export-abook -- --dir "$book" --export abook "$work/out.abook"
profile query -- --dir "$book" --query contact
profile list -- --dir "$book" --list
profile lookup -- --dir "$book" --lookup "+1 212 234 0007"
profile lookup-e164 DOLVANE_REGION=GB -- --dir "$book" --lookup "020 7946 0007"
profile sync -- --dir "$book" --sync "$vdir"
profile export-vdir -- --dir "$book" --export vdir "$vdir"
profile import-vdir -- --dir "$book" --import "$vdir"
profile mutt-query -- --dir "$book" --mutt-query contact

# The commands in the order of their importance: the first one's functions are laid out together.
python3 - "$work/profiles" "$dlv" import-vcard import-csv import-abook export-vcard export-vcard3 export-csv \
  export-abook lookup lookup-e164 query list mutt-query sync export-vdir import-vdir \
  >"$here/src/app/hot_functions.txt" <<'EOF'
import os
import re
import sys

def functions(profile, program):
    """Every named function of the program's own file that ran."""
    names, found, current = {}, set(), None
    for line in open(profile, errors="replace"):
        m = re.match(r"^(ob|cob|fn|cfn)=\((\d+)\)(?: (.*))?", line)
        if not m:
            continue
        kind, ident, name = m.groups()
        key = ("ob" if kind in ("ob", "cob") else "fn", ident)
        if name:
            names[key] = name.strip()
        if kind == "ob":
            current = names[key]
        elif kind == "fn" and current == program and re.match(r"^[A-Za-z_]", names[key]):
            # C functions too (the C++ runtime's guards, casts and thread start); callgrind marks
            # a recursive call's function with 'N.
            found.add(re.sub(r"'[0-9]+$", "", names[key]))
    return found

folder, program, commands = sys.argv[1], sys.argv[2], sys.argv[3:]
session = functions(os.path.join(folder, "session"), program)
users = {}
for name in commands:
    for f in functions(os.path.join(folder, name), program):
        users.setdefault(f, set()).add(name)
# Which commands run a function, the first command first: sorted by it, the functions of the first
# command are one run, and each later command's are in few runs. The shared group is in the
# mirrored order, so that the first command's run goes on across the two groups' border.
def runs_it(f):
    return tuple(name in users[f] for name in commands)
# The start's own code first (the entry, and the C runtime's frame set-up that no profile names):
# it runs at every start.
ordered = ["_start", "frame_dummy", "register_tm_clones"] + sorted(session - users.keys())
ordered += sorted(session & users.keys(), key=lambda f: (runs_it(f), f))
ordered += sorted(users.keys() - session, key=lambda f: (tuple(not r for r in runs_it(f)), f))
print("\n".join(ordered))
EOF
echo "wrote src/app/hot_functions.txt: $(wc -l <"$here/src/app/hot_functions.txt") functions" >&2
