"""A seeded random run of the shared office phonebook: two machines, each with its own data
directory and its own vdirsyncer pair to one Radicale collection, and a phone that PUTs and
DELETEs cards on the server. Each round makes random changes on all three sides (add, edit a name,
a number or a note, delete, sort, change a card's other fields), then on each machine runs
vdirsyncer sync, dlv13 --sync and vdirsyncer sync. After every round:
  - vdirsyncer never aborts, and no UID is twice in a folder or on the server;
  - a contact added anywhere and not deleted is on all three sides after two rounds, as it was last
    changed; one deleted is gone everywhere after two rounds unless it was changed meanwhile;
  - what the phone wrote (mail, photo, labels, categories, the whole name) is never lost or cut.

  sync_random.py DLV13 [--rounds N] [--seed S]      (the seed is printed; it replays the run)
"""
import argparse
import os
import random
import re
import shutil
import sys
import tempfile
import time
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sync_peers import Machine, Phone, Radicale, main_wrapper, need_tools, uid_of  # noqa: E402

GIVEN = ["Ann", "Bob", "Zoë", "José", "Thị Minh", "Łucja", "Renée", "Chris", "Kim", "Søren", "Aoife", "Ngozi"]
FAMILY = ["Lee", "Kranz", "Saldaña", "Müller", "Nguyễn", "Kowalska", "O'Brien", "Nakamura-Fitzgerald",
          "Min-jun", "Kierkegaard", "Ní Bhriain", "Okonkwo-Adebayo"]
KINDS = [("cell", "TYPE=CELL"), ("home", "TYPE=HOME"), ("work", "TYPE=WORK"), ("fax", "TYPE=FAX")]
LABELS = ["Boat", "Studio", "Cabin"]


def digits(text):
    d = re.sub(r"\D", "", text)
    return d[1:] if d.startswith("1") else d


def cp437_name(name):
    """What the phonebook's 21 characters can hold of a name: letters of code page 437 as they are,
    others without their accents (as iconv's stand-ins give them), cut."""
    out = ""
    for ch in name:
        try:
            ch.encode("cp437")
            out += ch
        except UnicodeEncodeError:
            base = unicodedata.normalize("NFKD", ch)
            base = "".join(c for c in base if not unicodedata.combining(c))
            out += {"Ł": "L", "ł": "l", "ø": "o", "Ø": "O"}.get(ch, base)
    return out[:21].rstrip()


class Contact:
    def __init__(self, cid, name, numbers, note, origin, round_):
        self.cid = cid
        self.name = name            # the whole name, as the side that last wrote it wrote it
        self.numbers = numbers      # [(digits text, kind)]
        self.note = note
        self.origin = origin        # "phone", "A", "B"
        self.extras = []            # property lines the phone wrote that no one else touches
        self.href = None            # the phone's file on the server
        self.uid = None
        self.deleted = False
        self.last = round_          # the round of the last change
        self.unsure = False         # changed on two sides in one round: either version may win
        self.history = {digits(n) for n, _ in numbers}  # every number it ever had
        self.b_round = round_ if origin == "B" else -1  # the last round B changed it


class Run:
    def __init__(self, dlv, seed, work, readme):
        self.rng = random.Random(seed)
        self.seed = seed
        self.server = Radicale(work)
        self.phone = Phone(self.server.url)
        self.machines = {m: Machine(work, m, dlv, readme, self.server.url) for m in ("A", "B")}
        self.contacts = {}
        self.next_number = 1000
        self.next_id = 0
        self.round = 0
        self.ops = 0
        self.touched = {}  # contact id -> (side, operation) of this round
        self.log = []

    # --- helpers ---------------------------------------------------------------------------
    def number(self):
        self.next_number += 1
        return f"212-555-{self.next_number % 10000:04d}" if self.next_number < 10000 else f"+1 646 55{self.next_number:05d}"

    def new_name(self):
        self.next_id += 1
        return f"{self.rng.choice(GIVEN)} {self.rng.choice(FAMILY)} {self.next_id}"

    def live(self, origin=None):
        return [c for c in self.contacts.values() if not c.deleted and (origin is None or True)]

    def touch(self, c, side, op="edit"):
        self.touched.setdefault(c.cid, []).append((side, op))
        # A syncs before B in a round, so B's change of the round before reaches A only at this
        # round's sync, after A's own change: the two meet there as changes on both sides.
        if side == "A" and c.b_round == self.round - 1:
            self.touched[c.cid].append(("B", "edit"))
        if side == "B":
            c.b_round = self.round
        self.log.append(f"round {self.round}: {side} {op} {c.cid} {c.name!r} {c.numbers} {c.note!r}")
        c.last = self.round
        self.ops += 1

    def number_of(self, c, n):
        c.history.add(digits(n))
        return n

    def entries_of(self, machine, c):
        """The contact's entries on a machine, as that machine has them now (it may lag behind)."""
        return [e for e in machine.phonelis() if digits(e[1]) in c.history and e[1]]

    # --- the phone -------------------------------------------------------------------------
    def phone_card(self, c):
        lines = ["BEGIN:VCARD", "VERSION:3.0", f"UID:{c.uid}", f"FN:{c.name}"]
        given, _, family = c.name.partition(" ")
        lines.append(f"N:{family};{given};;;")
        for i, (n, kind) in enumerate(c.numbers):
            if kind in LABELS:
                lines += [f"item{i}.TEL:{n}", f"item{i}.X-ABLabel:{kind}"]
            else:
                lines.append(f"TEL;{dict(KINDS)[kind]}:{n}")
        if c.note:
            lines.append("NOTE:" + c.note.replace(",", "\\,"))
        lines += c.extras
        lines.append("END:VCARD")
        return "\r\n".join(lines) + "\r\n"

    def server_card(self, c):
        for href, text in self.server.cards().items():
            if c.uid and uid_of(text) == c.uid:
                return href, text
        return None, None

    def phone_add(self):
        cid = f"p{self.next_id}"
        kinds = [self.rng.choice([k for k, _ in KINDS] + LABELS) for _ in range(self.rng.choice([1, 1, 2, 3, 6]))]
        c = Contact(cid, self.new_name(), [(self.number(), k) for k in kinds], self.rng.choice(["", "met at the fair"]),
                    "phone", self.round)
        c.uid = f"phone-{cid}-{self.seed}"
        c.extras = [f"EMAIL;TYPE=INTERNET:{cid}@example.com", "CATEGORIES:office,friends",
                    "PHOTO;ENCODING=b;TYPE=JPEG:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8="]
        c.href = c.uid + ".vcf"
        self.contacts[cid] = c
        self.phone.put(c.href, self.phone_card(c))
        self.touch(c, "phone")

    def phone_edit(self, c):
        href, text = self.server_card(c)
        if text is None:
            return
        what = self.rng.choice(["name", "number", "note", "other"])
        if what == "name":
            old = c.name
            c.name = self.new_name()
            given, _, family = c.name.partition(" ")
            text = re.sub(r"(?m)^FN:.*\r?$", f"FN:{c.name}\r", text)
            text = re.sub(r"(?m)^N:.*\r?$", f"N:{family};{given};;;\r", text)
            assert old != c.name
        elif what == "number" and c.numbers:
            i = self.rng.randrange(len(c.numbers))
            old, kind = c.numbers[i]
            new = self.number_of(c, self.number())
            text, n = re.subn(re.escape(old), new, text)
            # A number another program wrote as a tel: URI, beside its text.
            text, m = re.subn(r"tel:\+1-?" + r"-?".join(digits(old)), "tel:+1" + digits(new), text)
            if n + m == 0:
                return
            c.numbers[i] = (new, kind)
        elif what == "note":
            c.note = self.rng.choice(["call after 8pm", "new office", "met at the fair", ""])
            text = re.sub(r"(?m)^NOTE[;:].*\r?\n", "", text)
            if c.note:
                text = text.replace("END:VCARD", "NOTE:" + c.note + "\r\nEND:VCARD")
        else:
            # Something the phonebook does not hold: the phone's own business.
            extra = f"EMAIL;TYPE=WORK:{c.cid}.r{self.round}@work.example"
            c.extras.append(extra)
            text = text.replace("END:VCARD", extra + "\r\nEND:VCARD")
        self.phone.put(href, text)
        self.touch(c, "phone")

    def phone_delete(self, c):
        href, text = self.server_card(c)
        if text is None:
            return
        self.phone.delete(href)
        c.deleted = True
        c.extras = []  # if a change elsewhere brings it back, the phonebook's version comes back
        self.touch(c, "phone", "delete")

    # --- a machine's phonebook, edited by a program other than dlv13 --------------------------
    def pb_add(self, m):
        cid = f"{m.name}{self.next_id}"
        name = f"{self.rng.choice(['Al', 'Bea', 'Cy', 'Di', 'Ed'])} {self.rng.choice(['Ray', 'Fox', 'Ng', 'Ode'])} {m.name}{self.next_id}"
        self.next_id += 1
        kinds = [self.rng.choice(["cell", "home", "work"]) for _ in range(self.rng.choice([1, 1, 2, 3]))]
        note = self.rng.choice(["", "night shift"])
        c = Contact(cid, name, [(self.number(), k) for k in kinds], note, m.name, self.round)
        self.contacts[cid] = c
        entries = m.phonelis()
        for n, k in c.numbers:
            entries.append((name, n, f"{k}: {note}" if note else k))
        m.write_phonelis(entries)
        self.touch(c, m.name)

    def pb_edit(self, m, c):
        entries = m.phonelis()
        mine = [i for i, e in enumerate(entries) if digits(e[1]) in c.history and e[1]]
        if not mine:
            return
        i = self.rng.choice(mine)
        name, number, notes = entries[i]
        what = self.rng.choice(["name", "number", "note"])
        if what == "name":
            c.name = f"{self.rng.choice(['Mo', 'Pat', 'Sam'])} Renamed {self.next_id}"
            self.next_id += 1
            entries[i] = (c.name, number, notes)
        elif what == "number":
            new = self.number_of(c, self.number())
            for j, (n, k) in enumerate(c.numbers):
                if digits(n) == digits(number):
                    c.numbers[j] = (new, k)
            entries[i] = (name, new, notes)
        else:
            kind = notes.split(": ", 1)[0] if ": " in notes or notes in [k for k, _ in KINDS] + LABELS else ""
            if notes in [k for k, _ in KINDS] + LABELS:
                kind = notes
            c.note = self.rng.choice(["ask for Sam", "front desk", "call after 8pm"])
            entries[i] = (name, number, f"{kind}: {c.note}" if kind else c.note)
        m.write_phonelis(entries)
        self.touch(c, m.name)

    def pb_delete(self, m, c):
        entries = m.phonelis()
        mine = [e for e in entries if digits(e[1]) in c.history and e[1]]
        if not mine:
            return
        if len(mine) > 1 and self.rng.random() < 0.4:
            # One number of the contact.
            gone = self.rng.choice(mine)
            entries.remove(gone)
            c.numbers = [(n, k) for n, k in c.numbers if digits(n) != digits(gone[1])]
            m.write_phonelis(entries)
            self.touch(c, m.name, "delete a number")
            return
        else:
            entries = [e for e in entries if e not in mine]
            c.deleted = True
            m.write_phonelis(entries)
            self.touch(c, m.name, "delete")
            return
        m.write_phonelis(entries)
        self.touch(c, m.name)

    def pb_sort(self, m):
        entries = m.phonelis()
        entries.sort(key=lambda e: (e[0].ljust(21) + e[1].ljust(30) + e[2].ljust(38)).encode("cp437"))
        m.write_phonelis(entries)
        self.ops += 1

    # --- a round -----------------------------------------------------------------------------
    def changes(self):
        self.touched = {}
        for _ in range(self.rng.randint(1, 4)):
            side = self.rng.choice(["phone", "A", "B"])
            live = [c for c in self.contacts.values() if not c.deleted]
            op = self.rng.choice(["add", "edit", "edit", "delete", "sort"] if live else ["add"])
            # The last contacts stay: a folder emptied whole is refused, by vdirsyncer and by dlv13.
            if op == "delete" and len(live) <= 2:
                op = "add"
            if side == "phone":
                mine = [c for c in live if self.server_card(c)[1] is not None
                        and all(s_ != "phone" for s_, _ in self.touched.get(c.cid, []))]
                if op == "delete" and len(self.server.cards()) <= 1:
                    op = "add"
                if op == "add" or not mine or op == "sort":
                    self.phone_add()
                elif op == "edit":
                    self.phone_edit(self.rng.choice(mine))
                else:
                    self.phone_delete(self.rng.choice(mine))
            else:
                m = self.machines[side]
                # One change a contact on each side in a round (two renames of one contact's
                # entries in one save would leave nothing to expect), and never the last entry:
                # an empty phonebook is refused on purpose.
                mine = [c for c in live if self.entries_of(m, c) and (side, "edit") not in self.touched.get(c.cid, [])
                        and all(s_ != side for s_, _ in self.touched.get(c.cid, []))]
                if op == "delete" and len(m.phonelis()) <= len(self.entries_of(m, mine[0]) if mine else []):
                    op = "add"
                if op == "add" or not mine:
                    self.pb_add(m)
                elif op == "edit":
                    self.pb_edit(m, self.rng.choice(mine))
                elif op == "delete":
                    self.pb_delete(m, self.rng.choice(mine))
                else:
                    self.pb_sort(m)
        for cid, ops in self.touched.items():
            c = self.contacts[cid]
            if len({side for side, _ in ops}) > 1:
                # Changed on two sides in one round: the sync decides; a changed version stays
                # rather than a deletion.
                c.deleted = all(op == "delete" for _, op in ops)
                c.unsure = not c.deleted
                if any(op == "delete" for _, op in ops):
                    # Deleted on one side and changed on another: the changed phonebook's version
                    # comes back, without what only the deleted card had.
                    c.extras = []

    def sync_all(self):
        for m in self.machines.values():
            for step in ("vdirsyncer", "dlv", "vdirsyncer"):
                if step == "dlv":
                    r = m.dlv("--sync", m.folder, check=False)
                    if r.returncode not in (0, 4):
                        raise AssertionError(f"round {self.round}: dlv13 --sync on {m.name} exited {r.returncode}:\n{r.stderr}")
                else:
                    r = m.run(["vdirsyncer", "sync"], check=False)
                    if r.returncode != 0 or "same UID" in r.stdout + r.stderr:
                        raise AssertionError(f"round {self.round}: vdirsyncer on {m.name} aborted:\n{r.stdout}{r.stderr}")

    # --- what must hold after a round --------------------------------------------------------
    def check(self):
        tel = re.compile(r"(?m)^(?:item\d+\.)?TEL[^:\r\n]*:(.*?)\r?$")
        sides = {"server": self.server.cards()}
        for m in self.machines.values():
            sides[m.name] = m.cards()
        for where, cards in sides.items():
            uids = [uid_of(t) for t in cards.values()]
            dup = {u for u in uids if uids.count(u) > 1}
            if dup:
                raise AssertionError(f"round {self.round}: UIDs twice in {where}: {dup}")
        server = list(sides["server"].values())
        books = {m.name: m.phonelis() for m in self.machines.values()}
        for c in self.contacts.values():
            want = {digits(n) for n, _ in c.numbers}
            if c.uid is None and not c.deleted:
                found = [t for t in server if want & {digits(x) for x in tel.findall(t)}]
                if len(found) == 1:
                    c.uid = uid_of(found[0])
            # What changed in a round is everywhere at the end of the next.
            if c.last >= self.round:
                continue
            if c.unsure:
                # Changed on two sides at once: what the sync kept is the contact from now on,
                # found by every number it ever had; gone everywhere, or the same everywhere.
                found = [t for t in server if (c.uid and uid_of(t) == c.uid) or c.history & {digits(x) for x in tel.findall(t)}]
                if not found:
                    c.deleted, c.unsure = True, False
                elif len(found) == 1:
                    c.uid = uid_of(found[0])
                    nums = {digits(x) for x in tel.findall(found[0])}
                    c.name = re.search(r"(?m)^FN:(.*?)\r?$", found[0]).group(1).replace("\\,", ",")
                    c.numbers, c.unsure = [(n, "") for n in sorted(nums)], False
                    c.history |= nums
                want = {digits(n) for n, _ in c.numbers}
            cards = [t for t in server if (c.uid and uid_of(t) == c.uid) or (not c.uid and c.history & {digits(x) for x in tel.findall(t)})]
            if c.deleted:
                for name, book in books.items():
                    left = [e for e in book if digits(e[1]) in c.history and e[1]]
                    if left:
                        raise AssertionError(f"round {self.round}: {c.name!r} was deleted in round {c.last} but {name} has {left}")
                if cards:
                    raise AssertionError(f"round {self.round}: {c.name!r} was deleted in round {c.last} but the server has it")
                continue
            if len(cards) != 1:
                raise AssertionError(f"round {self.round}: {c.name!r} ({c.origin}, last changed in round {c.last}) is on the "
                                     f"server {len(cards)} times:\n" + "\n".join(cards))
            card = cards[0]
            numbers = {digits(x) for x in tel.findall(card)}
            fn = re.search(r"(?m)^FN:(.*?)\r?$", card).group(1).replace("\\,", ",")
            if numbers != want:
                raise AssertionError(f"round {self.round}: {c.name!r}: the server has {sorted(numbers)}, not {sorted(want)}")
            if fn != c.name:
                raise AssertionError(f"round {self.round}: the server calls {c.name!r} {fn!r}")
            for extra in c.extras:
                if extra.lower() not in card.lower():
                    raise AssertionError(f"round {self.round}: {c.name!r} lost {extra!r} on the server:\n{card}")
            for name, book in books.items():
                mine = [e for e in book if digits(e[1]) in c.history and e[1]]
                if sorted(digits(e[1]) for e in mine) != sorted(want):
                    raise AssertionError(f"round {self.round}: {c.name!r}: {name} has {mine}, not the numbers {sorted(want)}")
                if {e[0] for e in mine} != {cp437_name(c.name)}:
                    raise AssertionError(f"round {self.round}: {c.name!r} is called {({e[0] for e in mine})} in {name}")
                local = [t for t in sides[name].values() if uid_of(t) == uid_of(card)]
                if len(local) != 1:
                    raise AssertionError(f"round {self.round}: {c.name!r} is {len(local)} times in {name}'s folder")

    def play(self, rounds):
        start = time.time()
        for self.round in range(1, rounds + 1):
            self.changes()
            self.sync_all()
            self.check()
        # Two quiet rounds: everything settles, and then all must be everywhere.
        for _ in range(2):
            self.round += 1
            self.touched = {}
            self.sync_all()
        self.round += 1
        self.check()
        live = sum(1 for c in self.contacts.values() if not c.deleted)
        print(f"seed {self.seed}: {rounds} rounds, {self.ops} operations, {len(self.contacts)} contacts "
              f"({live} alive at the end), {time.time() - start:.1f} s")


def run():
    need_tools()
    p = argparse.ArgumentParser()
    p.add_argument("dlv")
    p.add_argument("--rounds", type=int, default=30)
    p.add_argument("--seed", type=int, default=None)
    a = p.parse_args()
    seed = a.seed if a.seed is not None else random.SystemRandom().randrange(1 << 31)
    print(f"seed {seed} (replay: sync_random.py DLV13 --rounds {a.rounds} --seed {seed})", flush=True)
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
    work = tempfile.mkdtemp(prefix="dlv-random-")
    r = Run(os.path.abspath(a.dlv), seed, work, readme)
    try:
        for m in r.machines.values():
            m.write_phonelis([])
        a_ = r.machines["A"]
        a_.write_phonelis([("Office Reception", "212-555-0100", "work")])
        a_.sync()
        a_.vdirsyncer("discover")
        a_.vdirsyncer("sync")
        b_ = r.machines["B"]
        b_.vdirsyncer("discover")
        b_.vdirsyncer("sync")
        b_.sync()
        r.contacts["seed"] = Contact("seed", "Office Reception", [("212-555-0100", "work")], "", "A", 0)
        try:
            r.play(a.rounds)
        except AssertionError as e:
            raise AssertionError(f"seed {seed}: {e}\n" + "\n".join(r.log[-12:]) + f"\n(replay: sync_random.py DLV13 --rounds {a.rounds} --seed {seed}; "
                                 f"files kept in {work})") from None
        if not os.environ.get("SYNC_RANDOM_KEEP"):
            shutil.rmtree(work, ignore_errors=True)
        else:
            print("files kept in", work)
            print("\n".join(r.log))
    finally:
        r.server.stop()


if __name__ == "__main__":
    main_wrapper(run)
