"""The fault run's kills during `dlv13 --sync` (a phase of tests/fault_run.py).

Each round changes both sides (entries edited, added and deleted in phonelis; cards edited, added
and deleted in the folder, on contacts the other side leaves alone), runs the same sync to its end
on a copy, then SIGKILLs the sync at a random moment of the same length. After the kill phonelis,
the sync state and every card must each be whole; the next sync must then leave both sides exactly
as the sync that was never killed left its copy: nothing lost, nothing twice."""
import os
import re
import shutil
import signal
import subprocess
import tempfile
import time

ENTRY_COUNT = 60
CARD_COUNT = 30


class SyncDamage(Exception):
    pass


def entry(name, number, notes):
    return (name.ljust(21) + number.ljust(30) + notes.ljust(38)).encode("cp437")


def read_entries(data_dir):
    data = open(os.path.join(data_dir, "phonelis"), "rb").read()
    m = re.match(rb"(\d+)\r\n", data)
    if not m or len(data) != len(m.group(0)) + 91 * int(m.group(1)):
        raise SyncDamage("phonelis is not whole (%d bytes)" % len(data))
    body = data[len(m.group(0)):]
    return [body[91 * i:91 * i + 89] for i in range(int(m.group(1)))]


def write_entries(data_dir, entries):
    with open(os.path.join(data_dir, "phonelis"), "wb") as f:
        f.write(b"%d\r\n" % len(entries) + b"".join(e + b"\r\n" for e in entries))


def card(uid, name, numbers, note=""):
    tels = "".join("TEL;TYPE=%s:%s\r\n" % (kind, n) for n, kind in numbers)
    return ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:%s\r\nFN:%s\r\n%sEMAIL:%s@example.com\r\n%sEND:VCARD\r\n"
            % (uid, name, tels, uid, "NOTE:%s\r\n" % note if note else ""))


def folder_files(folder):
    return {n: open(os.path.join(folder, n), "rb").read() for n in sorted(os.listdir(folder)) if not n.startswith(".")}


def check_whole(data_dir, folder):
    read_entries(data_dir)
    state = open(os.path.join(data_dir, "syncstate"), "rb").read()
    lines = state.split(b"\n")
    if lines[0] != b"dolvane sync state 1" or lines[-1] != b"" or not lines[-2].startswith(b"end\t"):
        raise SyncDamage("the sync state is not whole (%d bytes)" % len(state))
    if int(lines[-2].split(b"\t")[1]) != sum(1 for l in lines if l.startswith(b"card\t")):
        raise SyncDamage("the sync state's cards do not add up")
    for name, data in folder_files(folder).items():
        if not (data.startswith(b"BEGIN:VCARD\r\n") and data.endswith(b"END:VCARD\r\n")):
            raise SyncDamage("the card %s is not whole" % name)


class Sides:
    def __init__(self, base, dlv, rng):
        self.data = os.path.join(base, "data")
        self.folder = os.path.join(base, "cards")
        self.dlv = dlv
        self.rng = rng
        self.serial = 0

    def sync(self, data=None, folder=None):
        return subprocess.Popen([self.dlv, "--dir", data or self.data, "--sync", folder or self.folder],
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                env=dict(os.environ, DOLVANE_REGION="US", LC_ALL="C.UTF-8"))

    def name(self):
        self.serial += 1
        return "Person %05d" % self.serial

    def number(self):
        self.serial += 1
        return "212-55%d-%04d" % (self.serial // 10000 % 10, self.serial % 10000)

    def change(self):
        """Changes on both sides, on contacts the other side leaves alone."""
        entries = read_entries(self.data)
        files = folder_files(self.folder)
        names = sorted({e[:21].decode("cp437").rstrip() for e in entries})
        self.rng.shuffle(names)
        mine, theirs = set(names[:4]), set(names[4:8])
        out = []
        for e in entries:
            name = e[:21].decode("cp437").rstrip()
            if name in mine and self.rng.random() < 0.6:
                what = self.rng.choice(["number", "notes", "delete"])
                if what == "delete":
                    continue
                if what == "number":
                    e = e[:21] + self.number().ljust(30).encode() + e[51:]
                else:
                    e = e[:51] + ("cell: note %d" % self.serial).ljust(38).encode()
            out.append(e)
        for _ in range(self.rng.randint(0, 2)):
            n = self.name()
            for _ in range(self.rng.choice([1, 2])):
                out.append(entry(n, self.number(), self.rng.choice(["cell", "home: after 6"])))
        write_entries(self.data, out)
        for fname, data in files.items():
            text = data.decode("utf-8")
            fn = re.search(r"(?m)^FN:(.*?)\r$", text)
            if not fn or fn.group(1)[:21].rstrip() not in theirs:
                continue
            path = os.path.join(self.folder, fname)
            what = self.rng.choice(["number", "note", "mail", "delete", "delete"])
            if what == "delete":
                os.remove(path)
                continue
            if what == "number":
                text = re.sub(r"(?m)^(TEL[^:\r\n]*:).*\r$", lambda m: m.group(1) + self.number() + "\r", text, count=1)
            elif what == "note":
                text = re.sub(r"(?m)^NOTE:.*\r\n", "", text).replace("END:VCARD", "NOTE:new %d\r\nEND:VCARD" % self.serial)
            else:
                text = text.replace("END:VCARD", "EMAIL;TYPE=WORK:w%d@example.com\r\nEND:VCARD" % self.serial)
            with open(path, "w", newline="") as f:
                f.write(text)
        for _ in range(self.rng.randint(0, 2)):
            self.serial += 1
            uid = "phone-%d" % self.serial
            with open(os.path.join(self.folder, uid + ".vcf"), "w", newline="") as f:
                f.write(card(uid, self.name(), [(self.number(), "CELL")] * 1 + [(self.number(), "WORK")]))


def phase_sync(build, rng, work, kills):
    if kills <= 0:
        return ""
    dlv = os.path.abspath(os.path.join(build, "dlv13"))
    # In memory where the machine has it: a run of fsyncs is the same run, only faster.
    if os.path.isdir("/dev/shm") and os.access("/dev/shm", os.W_OK):
        work = tempfile.mkdtemp(prefix="dlv-sync-faults.", dir="/dev/shm")
    base = os.path.join(work, "sync")
    sides = Sides(base, dlv, rng)
    os.makedirs(sides.data)
    os.makedirs(sides.folder)
    write_entries(sides.data, [entry(sides.name(), sides.number(), "cell") for _ in range(ENTRY_COUNT)])
    for i in range(CARD_COUNT):
        uid = "card-%d" % i
        with open(os.path.join(sides.folder, uid + ".vcf"), "w", newline="") as f:
            f.write(card(uid, sides.name(), [(sides.number(), "CELL"), (sides.number(), "HOME")], "from the phone"))
    first = sides.sync()
    if first.wait() != 0:
        raise SyncDamage("the first sync failed: " + first.stderr.read().decode(errors="replace"))
    f = dict(kills=0, finished=0, temps_max=0)
    ref = os.path.join(work, "sync-ref")
    for i in range(1, kills + 1):
        sides.change()
        # The same sync, never killed, on a copy: what the killed one and the next must come to.
        shutil.rmtree(ref, ignore_errors=True)
        shutil.copytree(base, ref)
        ref_data, ref_folder = os.path.join(ref, "data"), os.path.join(ref, "cards")
        # The copy's state belongs to the copy's folder.
        state = os.path.join(ref_data, "syncstate")
        text = open(state, "rb").read().replace(b"folder\t" + sides.folder.encode() + b"\n",
                                                b"folder\t" + os.path.realpath(ref_folder).encode() + b"\n")
        open(state, "wb").write(text)
        started = time.monotonic()
        whole = sides.sync(ref_data, ref_folder)
        if whole.wait() not in (0, 4):
            raise SyncDamage("kill %d: the sync failed: %s" % (i, whole.stderr.read().decode(errors="replace")))
        took = time.monotonic() - started
        p = sides.sync()
        time.sleep(rng.uniform(0, took))
        p.send_signal(signal.SIGKILL)
        if p.wait() != -signal.SIGKILL:
            f["finished"] += 1
        f["kills"] += 1
        try:
            check_whole(sides.data, sides.folder)
        except SyncDamage as e:
            raise SyncDamage("kill %d: %s" % (i, e)) from None
        f["temps_max"] = max(f["temps_max"], sum(1 for n in os.listdir(sides.folder) if n.startswith(".")) +
                             sum(1 for n in os.listdir(sides.data) if n.startswith(".")))
        rest = sides.sync()
        if rest.wait() not in (0, 4):
            raise SyncDamage("kill %d: the sync after it failed: %s" % (i, rest.stderr.read().decode(errors="replace")))
        got, want = sorted(read_entries(sides.data)), sorted(read_entries(ref_data))
        if got != want:
            lost = [e.decode("cp437").rstrip() for e in want if e not in got]
            extra = [e.decode("cp437").rstrip() for e in got if e not in want]
            raise SyncDamage("kill %d: after the next sync phonelis differs: lost %s, more %s" % (i, lost[:3], extra[:3]))
        if folder_files(sides.folder) != folder_files(ref_folder):
            a, b = folder_files(sides.folder), folder_files(ref_folder)
            diff = sorted(set(a) ^ set(b)) or [n for n in a if a[n] != b.get(n)]
            raise SyncDamage("kill %d: after the next sync the folder differs: %s" % (i, diff[:3]))
    if work.startswith("/dev/shm/"):
        shutil.rmtree(work, ignore_errors=True)
    return ("%d kills during --sync (%d ended before their kill): phonelis, the sync state and every card whole "
            "after each; the next sync left both sides as an unkilled sync did, nothing lost or twice; "
            "hidden temporary files after a kill: at most %d" % (f["kills"], f["finished"], f["temps_max"]))


if __name__ == "__main__":
    import argparse
    import random
    import sys
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("build", help="a build directory holding dlv13")
    ap.add_argument("--kills", type=int, default=200)
    ap.add_argument("--seed", type=int, default=None)
    args = ap.parse_args()
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    print("seed %d" % seed, flush=True)
    scratch = tempfile.mkdtemp(prefix="dlv-sync-faults.")
    try:
        print(phase_sync(args.build, random.Random(seed), scratch, args.kills))
    except SyncDamage as e:
        print("DAMAGE: %s (seed %d)" % (e, seed))
        sys.exit(1)
    finally:
        shutil.rmtree(scratch, ignore_errors=True)
