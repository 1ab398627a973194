#!/usr/bin/env python3
"""Measures dlv13 and abook alike on an 80x25 pseudo-terminal and prints the figures side by side,
with the ratio of each and the goal it is held to.

  peer_driver.py DLV13 ABOOK WORKDIR [RUNS]

WORKDIR is an empty scratch folder; the 1000-entry phonelis and the 1000-contact abook address book
are written into it. Each of the RUNS repetitions (default 10) runs one whole session of dlv13 and
then one of abook, each on a new pseudo-terminal of 80x25 with TERM=xterm-256color and LANG=C.UTF-8
(pty_driver.Program): the list screen, three Down, three PgDn, 1000 keys pasted at once, 10 s idle,
the peak resident memory. Figures are medians over all repetitions.

What a program writes is also played on a terminal emulator (pyte) so that its screen can be read:
the selection after the paste shows whether every key was taken. Times are time.monotonic() at the
master side of the pseudo-terminal. Needs the Debian package python3-pyte.
"""
import glob
import os
import re
import shutil
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_driver  # noqa: E402  (beside this file)

ENTRIES = 1000
KEY_GAP = 0.15     # an update is over once nothing more came for this long
PASTE_GAP = 0.3
DOWN, UP, PGDN, HOME = b"\x1bOB", b"\x1bOA", b"\x1b[6~", b"\x1bOH"
# 1000 keys that end on entry 501 in both programs, whatever they do at the ends of the list: a key
# lost or taken twice shows as another entry selected.
PASTE = DOWN * 750 + UP * 250
PASTE_TARGET = re.compile(r"Person 501\b")

LIVE = []  # every program started, so that none outlives a run that stopped half-way


def contact(i):
    return f"Person {i}", f"555-{i:04d}", f"Notes for entry {i}"


def write_phonelis(path):
    with open(path, "w", newline="") as f:
        f.write(f"{ENTRIES}\r\n")
        for i in range(1, ENTRIES + 1):
            name, number, notes = contact(i)
            f.write(f"{name:<21.21}{number:<30.30}{notes:<38.38}\r\n")


def write_addressbook(path):
    """The same people in abook's own file format: an ini-like list of numbered sections."""
    with open(path, "w") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
        for i in range(1, ENTRIES + 1):
            name, number, notes = contact(i)
            f.write(f"\n[{i - 1}]\nname={name}\nphone={number}\nnotes={notes}\n")


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


class Session:
    """One program on its pseudo-terminal: reads keep the arrival time of each chunk and play it on
    the emulated screen."""

    def __init__(self, path, cwd, args):
        self.p = pty_driver.Program(path, cwd, args)
        LIVE.append(self.p)
        self.screen = pty_driver.Screen()

    def chunk(self, timeout):
        data = self.p.read(timeout)
        if data:
            self.screen.feed(data)
        return data, time.monotonic()

    def until(self, done, timeout, what):
        deadline = time.monotonic() + timeout
        while not done():
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit(f"timed out waiting for {what}:\n" + self.screen.text())
            self.chunk(left)

    def burst(self, gap, first_timeout, limit=10.0):
        """What arrives until nothing came for `gap`: (bytes, arrival of the last chunk or None)."""
        got = bytearray()
        last = None
        data, t = self.chunk(first_timeout)
        stop = time.monotonic() + limit
        while data:
            got += data
            last = t
            if time.monotonic() >= stop:
                break
            data, t = self.chunk(gap)
        return bytes(got), last

    def quiet(self, gap):
        self.burst(gap, gap)

    def cpu_ns(self):
        with open(f"/proc/{self.p.proc.pid}/schedstat") as f:
            return int(f.read().split()[0])

    def wakeups(self):
        """Context switches of all the program's threads: each sleep that ended is one."""
        total = 0
        for status in glob.glob(f"/proc/{self.p.proc.pid}/task/*/status"):
            try:
                with open(status) as f:
                    for line in f:
                        if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                            total += int(line.split()[1])
            except OSError:
                pass
        return total


class Subject:
    name = ""
    has_clock = False  # writes a clock line once a second: keys are sent just after a tick

    def __init__(self, path, workdir):
        self.path = path
        self.workdir = workdir

    def spawn(self):
        raise NotImplementedError

    def to_list(self, s):
        """Brings a new session to its list screen; returns the bytes that took."""
        raise NotImplementedError

    def selected(self, screen):
        """The text of the selected row."""
        raise NotImplementedError

    def quit(self, s):
        raise NotImplementedError


class Dlv13(Subject):
    name = "dlv13"
    has_clock = True

    def __init__(self, path, workdir):
        super().__init__(path, workdir)
        self.data = os.path.join(workdir, "dlv13")
        os.makedirs(self.data)
        write_phonelis(os.path.join(self.data, "phonelis"))
        self.pristine = os.path.join(workdir, "phonelis.orig")
        shutil.copyfile(os.path.join(self.data, "phonelis"), self.pristine)

    def spawn(self):
        return Session(self.path, self.data, ("/N",))

    def to_list(self, s):
        prompt = re.compile(r"PRESS ([B-Z]) TO CONTINUE")
        s.until(lambda: prompt.search(s.screen.text()), 20.0, "the title prompt")
        s.quiet(0.3)  # the window has slid in
        letter = prompt.search(s.screen.text()).group(1)
        s.p.send(letter.lower().encode())
        data, _ = s.burst(0.05, 5.0)
        if " Dolvane V1.3 " not in s.screen.row(0) or "Person 1 " not in s.screen.row(3):
            raise SystemExit("dlv13 did not show its directory screen after the letter:\n"
                             + s.screen.text())
        return data

    def selected(self, screen):
        rows = [r for r in range(25) if screen.background(r, 2) in ("white", "lightgray")]
        return screen.row(rows[0]) if len(rows) == 1 else ""

    def quit(self, s):
        rc = s.p.finish()
        if not same_file(os.path.join(self.data, "phonelis"), self.pristine):
            raise SystemExit("dlv13 changed its directory file during the measurements")
        return rc


class Abook(Subject):
    name = "abook"
    LOADED = f"/{ENTRIES}"  # the position counter on the top line, e.g. "  1/1000"

    def __init__(self, path, workdir):
        super().__init__(path, workdir)
        self.data = os.path.join(workdir, "abook")
        os.makedirs(self.data)
        self.pristine = os.path.join(workdir, "addressbook.orig")
        write_addressbook(self.pristine)
        self.rc = os.path.join(self.data, "abookrc")
        open(self.rc, "w").close()  # built-in defaults, whatever the user's own settings are

    def spawn(self):
        # abook rewrites its file on quit (keeping a ~ backup): each start gets a fresh copy.
        book = os.path.join(self.data, "addressbook")
        shutil.copyfile(self.pristine, book)
        if os.path.exists(book + "~"):
            os.remove(book + "~")
        return Session(self.path, self.data, ("--config", self.rc, "--datafile", book))

    def to_list(self, s):
        s.until(lambda: self.LOADED in s.screen.row(0) and "Person 1" in s.screen.text(), 10.0,
                "abook's list")
        s.quiet(0.05)
        return bytes(s.p.output)

    def selected(self, screen):
        rows = [r for r in range(1, 24) if screen.reversed(r, 2)]
        return screen.row(rows[0]) if len(rows) == 1 else ""

    def quit(self, s):
        s.p.send(b"q")
        deadline = time.monotonic() + 5
        while s.p.proc.poll() is None and time.monotonic() < deadline:
            s.p.read(0.05)
        return s.p.finish()  # what is left of it: SIGTERM if q did not end it, then the status


def after_tick(subject, s):
    """Waits for the clock line's tick, if the program has one, so that the next key's update is
    measured alone: the following tick comes a second later."""
    s.quiet(0.2)
    if subject.has_clock:
        data, _ = s.chunk(1.2)
        if data:
            s.quiet(0.02)


def key_bytes(subject, s, key, n):
    counts = []
    for _ in range(n):
        after_tick(subject, s)
        s.p.send(key)
        data, last = s.burst(KEY_GAP, KEY_GAP, limit=0.7)
        if last is None:
            raise SystemExit(f"{subject.name}: no screen update for the key {key!r}")
        counts.append(len(data))
    return counts


def paste(subject, s):
    s.p.send(HOME)
    s.quiet(0.3)
    after_tick(subject, s)
    cpu0 = s.cpu_ns()
    sent = time.monotonic()  # before the write: a slow write is part of it
    s.p.send(PASTE)
    data, last = s.burst(PASTE_GAP, 2.0, limit=20.0)
    if last is None:
        raise SystemExit(f"{subject.name}: nothing came after the paste")
    cpu = s.cpu_ns() - cpu0
    row = subject.selected(s.screen)
    return {"ms": (last - sent) * 1000.0, "bytes": len(data), "cpu_us": cpu / 1000.0 / 1000,
            "taken": bool(PASTE_TARGET.search(row)), "row": row.strip()}


def idle(s, seconds=10.0):
    s.quiet(0.5)
    w0, c0, t0 = s.wakeups(), s.cpu_ns(), time.monotonic()
    written = 0
    while time.monotonic() - t0 < seconds:
        data, _ = s.chunk(seconds - (time.monotonic() - t0))
        written += len(data)
    secs = time.monotonic() - t0
    return {"bytes": written * 10.0 / secs, "wakeups": (s.wakeups() - w0) / secs,
            "cpu": 100.0 * (s.cpu_ns() - c0) / 1e9 / secs}


def session(subject):
    s = subject.spawn()
    result = {"list_bytes": len(subject.to_list(s))}
    s.quiet(0.5)
    result["down"] = key_bytes(subject, s, DOWN, 3)
    result["pgdn"] = key_bytes(subject, s, PGDN, 3)
    result["paste"] = paste(subject, s)
    result["idle"] = idle(s)
    result["rss_kb"] = s.p.status("VmHWM")
    result["rc"] = subject.quit(s)
    return result


def median(values):
    return statistics.median(values)


def report(runs, names):
    """The table (Markdown), then every run behind each median."""
    def pooled(name, key):
        return [v for r in runs[name] for v in r[key]]

    def each(name, f):
        return [f(r) for r in runs[name]]

    figures = {}
    for n in names:
        figures[n] = {
            "down": median(pooled(n, "down")),
            "pgdn": median(pooled(n, "pgdn")),
            "paste_ms": median(each(n, lambda r: r["paste"]["ms"])),
            "paste_bytes": median(each(n, lambda r: r["paste"]["bytes"])),
            "paste_cpu": median(each(n, lambda r: r["paste"]["cpu_us"])),
            "taken": all(each(n, lambda r: r["paste"]["taken"])),
            "list_bytes": median(each(n, lambda r: r["list_bytes"])),
            "idle_bytes": median(each(n, lambda r: r["idle"]["bytes"])),
            "wakeups": median(each(n, lambda r: r["idle"]["wakeups"])),
            "idle_cpu": median(each(n, lambda r: r["idle"]["cpu"])),
            "rss": median(each(n, lambda r: r["rss_kb"])) / 1024.0,
        }
    d, a = figures["dlv13"], figures["abook"]

    def ratio(key):
        return d[key] / a[key] if a[key] else float("inf")

    def verdict(ok):
        return "met" if ok else "**not met**"

    rows = [
        ("bytes for one Down", f"{d['down']:.0f}", f"{a['down']:.0f}", f"{ratio('down'):.2f}",
         "<= 0.85", verdict(ratio("down") <= 0.85)),
        ("bytes for one PgDn", f"{d['pgdn']:.0f}", f"{a['pgdn']:.0f}", f"{ratio('pgdn'):.2f}",
         "<= 1", verdict(ratio("pgdn") <= 1.0)),
        ("1000 keys pasted at once: time to settle, ms", f"{d['paste_ms']:.1f}",
         f"{a['paste_ms']:.1f}", f"{ratio('paste_ms'):.2f}", "<= 0.25",
         verdict(ratio("paste_ms") <= 0.25)),
        ("1000 keys pasted at once: bytes written", f"{d['paste_bytes']:.0f}",
         f"{a['paste_bytes']:.0f}", f"{ratio('paste_bytes'):.3f}", "<= 0.05",
         verdict(ratio("paste_bytes") <= 0.05)),
        ("1000 keys pasted at once: every key taken", "yes" if d["taken"] else "**no**",
         "yes" if a["taken"] else "**no**", "", "yes", verdict(d["taken"])),
        ("1000 keys pasted at once: CPU per key, us", f"{d['paste_cpu']:.1f}",
         f"{a['paste_cpu']:.1f}", f"{ratio('paste_cpu'):.2f}", "", ""),
        ("bytes from the title letter (abook: from exec) to the 1000-entry list",
         f"{d['list_bytes']:.0f}", f"{a['list_bytes']:.0f}", f"{ratio('list_bytes'):.2f}",
         "<= 4600 bytes", verdict(d["list_bytes"] <= 4600)),
        ("idle: bytes per 10 s", f"{d['idle_bytes']:.0f}", f"{a['idle_bytes']:.0f}", "",
         "<= 200", verdict(d["idle_bytes"] <= 200)),
        ("idle: wake-ups per second", f"{d['wakeups']:.2f}", f"{a['wakeups']:.2f}", "",
         "<= 1.1", verdict(d["wakeups"] <= 1.1)),
        ("idle: CPU, % of one core", f"{d['idle_cpu']:.3f}", f"{a['idle_cpu']:.3f}", "", "", ""),
        ("peak resident memory (VmHWM), MB", f"{d['rss']:.2f}", f"{a['rss']:.2f}",
         f"{ratio('rss'):.2f}", "<= 1", verdict(ratio("rss") <= 1.0)),
    ]
    print("| figure | dlv13 | abook | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    for r in rows:
        print("| " + " | ".join(r) + " |")
    print()
    print(f"Medians over {len(runs['dlv13'])} runs of each (the key figures over 3 keys a run).")
    print()
    print("Runs behind the medians:")

    def listed(values, fmt="{}"):
        return ", ".join(fmt.format(v) for v in values)

    for n in names:
        rs = runs[n]
        print(f"- {n} Down bytes: {listed(pooled(n, 'down'))}")
        print(f"- {n} PgDn bytes: {listed(pooled(n, 'pgdn'))}")
        print(f"- {n} paste ms: {listed([r['paste']['ms'] for r in rs], '{:.1f}')}")
        print(f"- {n} paste bytes: {listed([r['paste']['bytes'] for r in rs])}")
        print(f"- {n} paste CPU per key, us: {listed([r['paste']['cpu_us'] for r in rs], '{:.1f}')}")
        selected = sorted({r["paste"]["row"][:40] for r in rs})
        print(f"- {n} the selected row after the paste: {'; '.join(selected)}")
        print(f"- {n} list bytes: {listed([r['list_bytes'] for r in rs])}")
        print(f"- {n} idle bytes per 10 s: {listed([r['idle']['bytes'] for r in rs], '{:.0f}')}")
        print(f"- {n} idle wake-ups per second: "
              f"{listed([r['idle']['wakeups'] for r in rs], '{:.2f}')}")
        print(f"- {n} VmHWM kB: {listed([r['rss_kb'] for r in rs])}")
        print(f"- {n} exit status: {listed([r['rc'] for r in rs])}")


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    dlv_path, abook_path, workdir = (os.path.abspath(a) for a in argv[1:4])
    repetitions = int(argv[4]) if len(argv) == 5 else 10
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)
    os.environ["HOME"] = home  # pty_driver.Program passes os.environ on, to both programs alike
    subjects = (Dlv13(dlv_path, workdir), Abook(abook_path, workdir))
    runs = {s.name: [] for s in subjects}
    try:
        for i in range(repetitions):
            for s in subjects:
                runs[s.name].append(session(s))
            print(f"run {i + 1} of {repetitions} done", file=sys.stderr, flush=True)
        report(runs, [s.name for s in subjects])
    finally:
        for p in LIVE:
            if p.proc.poll() is None:
                p.proc.kill()
                p.proc.wait(timeout=5)
    return 0 if all(r["rc"] == 0 for rs in runs.values() for r in rs) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
