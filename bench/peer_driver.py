#!/usr/bin/env python3
"""Measures dlv13 and abook alike on an 80x25 pseudo-terminal; prints the figures side by side.

  peer_driver.py DLV13 ABOOK WORKDIR [RUNS]

WORKDIR is an empty scratch folder; the 1000-entry phonelis and the 1000-contact abook address book
are written into it. RUNS (default 5) start-ups are timed per program. Both programs get the same
TERM, LANG, HOME (an empty folder in WORKDIR) and terminal size, through pty_driver.Program.

Times are wall-clock (time.monotonic) as seen by this driver at the master side of the
pseudo-terminal: they include the pty's latency and this driver's own reading. Only the standard
library is used.
"""
import os
import re
import shutil
import statistics
import sys
import time

sys.dont_write_bytecode = True  # leave no __pycache__ in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import pty_driver  # noqa: E402  (the dlv13 driver beside this file)

ENTRIES = 1000
# A screen update is over once nothing more arrived for this long. The programs' own pauses between
# writes of one update are far shorter; the clock line ticks only once a second.
BURST_GAP = 0.05
KEY_GAP = 0.15  # what pty_driver.key_bytes waits after a key: byte counts stay comparable with it
END = b"\x1bOF"  # End, keypad in application mode
CLOCK_TEXT = b" Current Time:  "
ROW_MOVE = re.compile(rb"\x1b\[(?:(\d*)(?:;\d*)?H|\d*[dABEF])")


LIVE = []  # every program started, so that none outlives a run that stopped half-way


def start(path, cwd, args):
    p = pty_driver.Program(path, cwd, args)
    LIVE.append(p)
    return p


def is_clock_line(chunk):
    """True for a chunk that only rewrites dlv13's clock line on row 25: its once-a-second tick
    runs on its own timer and is no part of the update being timed."""
    if CLOCK_TEXT not in chunk:
        return False
    moves = ROW_MOVE.findall(chunk)
    return bool(moves) and all(row == b"25" for row in moves)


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


class Timed:
    """Reads a pty_driver.Program keeping the arrival time of every chunk."""

    def __init__(self, program):
        self.p = program
        self.arrived = None  # arrival of the latest chunk

    def chunk(self, timeout):
        data = self.p.read(timeout)
        now = time.monotonic()
        if data:
            self.arrived = now
        return data, now

    def wait_for(self, pattern, timeout=20.0):
        """Reads until pattern matches the whole output; returns (match, arrival of the chunk
        that completed it)."""
        deadline = time.monotonic() + timeout
        while True:
            m = re.search(pattern, self.p.output, re.S)
            if m:
                return m, self.arrived
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit(f"timed out waiting for {pattern!r}")
            self.chunk(left)

    def burst(self, gap, first_timeout=2.0, limit=5.0):
        """Reads one burst: waits up to first_timeout for a chunk, then reads until nothing came
        for gap seconds. Returns (bytes, arrival of the first chunk, arrival of the last), the
        times None when nothing came. Clock-line ticks are read but neither counted nor timed."""
        got = bytearray()
        first = last = None
        data, t = self.chunk(first_timeout)
        stop = time.monotonic() + limit
        while data:
            if not is_clock_line(data):
                got += data
                first = first or t
                last = t
            if time.monotonic() >= stop:
                break
            data, t = self.chunk(gap)
        return bytes(got), first, last


class Subject:
    """One program under measurement: how to start it, when its screen is up, how to leave it."""

    name = ""

    def __init__(self, path, workdir):
        self.path = path
        self.workdir = workdir

    def spawn(self):
        raise NotImplementedError

    def to_list(self, t):
        """Brings a freshly spawned program to its list screen."""
        raise NotImplementedError

    def quit(self, p):
        raise NotImplementedError


class Dlv13(Subject):
    name = "dlv13"
    # As pty_driver.pass_title reads it: only attribute and character-set changes between the two.
    PROMPT = rb"PRESS(?:\x1b\[[0-9;?]*[A-Za-z]|\x1b[()][0-9A-Za-z]|[\x0e\x0f ])*([B-Z])"
    DIRECTORY = rb" Dolvane V1\.3 "

    def __init__(self, path, workdir):
        super().__init__(path, workdir)
        self.data = os.path.join(workdir, "dlv13")
        os.makedirs(self.data)
        write_phonelis(os.path.join(self.data, "phonelis"))
        self.pristine = os.path.join(workdir, "phonelis.orig")
        shutil.copyfile(os.path.join(self.data, "phonelis"), self.pristine)

    def spawn(self):
        return start(self.path, self.data, ("/N",))

    def startup(self):
        """One start: spawn -> first title output, spawn -> the letter prompt fully slid in,
        letter -> the directory screen complete. Then the program is killed."""
        p = self.spawn()
        t = Timed(p)
        _, shade = t.wait_for(re.escape(pty_driver.SHADE))
        m, matched = t.wait_for(self.PROMPT)
        _, _, slid = t.burst(BURST_GAP, first_timeout=BURST_GAP)  # the rest of the slide
        ready = slid or matched
        sent = time.monotonic()
        p.send(m.group(1).lower())
        screen, _, last = t.burst(BURST_GAP, first_timeout=5.0)
        if last is None or not re.search(self.DIRECTORY, screen):
            raise SystemExit("dlv13 did not show its directory screen after the letter")
        kill(p)
        return {"first_output": (shade - p.started) * 1000.0,
                "title_ready": (ready - p.started) * 1000.0,
                "to_list": (last - sent) * 1000.0,
                "list_bytes": len(screen)}

    def to_list(self, t):
        pty_driver.pass_title(t.p)

    def quit(self, p):
        rc = p.finish()
        if not same_file(os.path.join(self.data, "phonelis"), self.pristine):
            raise SystemExit("dlv13 changed its directory file during the measurements")
        return rc


class Abook(Subject):
    name = "abook"
    LOADED = rb"/%d" % ENTRIES  # the position counter on the top line, e.g. "  0/1000"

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
        return start(self.path, self.data, ("--config", self.rc, "--datafile", book))

    def startup(self):
        """One start: spawn -> first output, spawn -> the list screen complete. Then killed."""
        p = self.spawn()
        t = Timed(p)
        data, first = t.chunk(10.0)
        if not data:
            raise SystemExit("abook wrote nothing")
        _, loaded = t.wait_for(re.escape(self.LOADED), timeout=10.0)
        _, _, last = t.burst(BURST_GAP, first_timeout=BURST_GAP)
        last = last or loaded
        kill(p)
        return {"first_output": (first - p.started) * 1000.0,
                "to_list": (last - p.started) * 1000.0,
                "list_bytes": len(p.output)}

    def to_list(self, t):
        t.wait_for(re.escape(self.LOADED), timeout=10.0)

    def quit(self, p):
        p.send(b"q")
        deadline = time.monotonic() + 5
        while p.proc.poll() is None and time.monotonic() < deadline:
            p.read(0.05)
        return p.finish()  # what is left of it: SIGTERM if q did not end it, then the status


def kill(p):
    p.proc.kill()
    p.proc.wait(timeout=5)
    os.close(p.fd)


def same_file(a, b):
    with open(a, "rb") as fa, open(b, "rb") as fb:
        return fa.read() == fb.read()


def key_figures(t, key, runs):
    """Bytes and latency (ms from the write of the key to the arrival of the update's last chunk)
    for one key, runs times. Follows pty_driver.key_bytes: each key goes out some way into a
    second, after a clock-line tick if there is one, behind a key the screen ignores."""
    p = t.p
    counts, latencies = [], []
    for _ in range(runs):
        p.quiet(0.2)
        if p.read(1.2):
            p.quiet(0.3, limit=0.3)
        p.send(pty_driver.IGNORED)
        p.quiet(0.1)
        sent = time.monotonic()  # before the write: a slow write is part of it
        p.send(key)
        data, _, last = t.burst(KEY_GAP, first_timeout=KEY_GAP, limit=0.7)
        if last is None:
            raise SystemExit(f"no screen update for the key {key!r}")
        counts.append(len(data))
        latencies.append((last - sent) * 1000.0)
    return counts, latencies


def idle_cpu(p, seconds=10.0):
    hz = os.sysconf("SC_CLK_TCK")
    before, ns_before, t0 = p.cpu_ticks(), p.cpu_ns(), time.monotonic()
    written = 0
    while time.monotonic() - t0 < seconds:
        written += len(p.read(seconds - (time.monotonic() - t0)))
    ticks, ns, secs = p.cpu_ticks() - before, p.cpu_ns() - ns_before, time.monotonic() - t0
    return {"ticks": ticks, "hz": hz, "secs": secs,
            "percent": 100.0 * ticks / hz / secs,
            "schedstat": 100.0 * ns / 1e9 / secs if ns_before >= 0 else None,
            "bytes": written}


def session(subject):
    p = subject.spawn()
    t = Timed(p)
    subject.to_list(t)
    p.quiet(0.5)
    down = key_figures(t, pty_driver.DOWN, 7)
    pgdn = key_figures(t, pty_driver.PGDN, 5)
    p.quiet(0.3)
    p.send(END)
    last_page = p.quiet(0.3, limit=2.0)
    if b"%d" % ENTRIES not in last_page:
        raise SystemExit(f"{subject.name}: End did not show entry {ENTRIES}: "
                         "was the whole list read?")
    p.quiet(0.5)
    idle = idle_cpu(p)
    rss = p.status("VmHWM")
    rc = subject.quit(p)
    return {"down": down, "pgdn": pgdn, "idle": idle, "rss_kb": rss, "rc": rc}


def floor_figures(workdir, runs):
    """What the pseudo-terminal and this driver cost by themselves: exec of a program that writes
    one byte, and the echo of a key by cat with the terminal in raw mode."""
    spawn = []
    for _ in range(runs):
        p = start("/usr/bin/printf", workdir, ("x",))
        _, arrived = Timed(p).wait_for(rb"x", timeout=5.0)
        spawn.append((arrived - p.started) * 1000.0)
        p.proc.wait(timeout=5)
        os.close(p.fd)
    p = start("/bin/sh", workdir, ("-c", "stty raw -echo && echo ready && exec cat"))
    t = Timed(p)
    t.wait_for(rb"ready")
    p.quiet(0.2)
    echo = []
    for _ in range(7):
        p.quiet(0.2)
        sent = time.monotonic()
        p.send(pty_driver.DOWN)
        _, _, last = t.burst(KEY_GAP, first_timeout=KEY_GAP, limit=0.7)
        if last is None:
            raise SystemExit("cat did not echo the key")
        echo.append((last - sent) * 1000.0)
    kill(p)
    return {"spawn": spawn, "echo": echo}


def ms(values, digits=1):
    return f"{statistics.median(values):.{digits}f}"


def runs_text(values, digits=1):
    return ", ".join(f"{v:.{digits}f}" for v in values)


def report(starts, sessions, floor):
    """Prints the figures as a Markdown table, then every run behind each median."""
    d, a = starts["dlv13"], starts["abook"]

    def col(results, key):
        return [r[key] for r in results]

    rows = [
        ("first output after exec, ms", f"{ms(col(d, 'first_output'))} (title screen)",
         f"{ms(col(a, 'first_output'))} (list screen)"),
        ("title prompt answerable after exec, ms", ms(col(d, "title_ready"), 0), "no title screen"),
        ("list screen complete, ms", f"{ms(col(d, 'to_list'))} after the letter",
         f"{ms(col(a, 'to_list'))} after exec"),
        ("bytes of the first list screen", str(d[0]["list_bytes"]), str(a[0]["list_bytes"])),
    ]
    names = ("dlv13", "abook")
    for label, key in (("Down", "down"), ("PgDn", "pgdn")):
        rows.append((f"bytes for one {label}",
                     *(str(int(statistics.median(sessions[n][key][0]))) for n in names)))
        rows.append((f"latency of one {label}, ms", *(ms(sessions[n][key][1], 2) for n in names)))
    cells = []
    for n in names:
        idle = sessions[n]["idle"]
        sched = f"{idle['schedstat']:.3f}" if idle["schedstat"] is not None else "n/a"
        cells.append(f"{idle['percent']:.2f} ({sched} by schedstat)")
    rows.append(("idle CPU over 10 s, % of one core", *cells))
    rows.append(("bytes written while idle 10 s",
                 *(str(sessions[n]["idle"]["bytes"]) for n in names)))
    rows.append(("peak RSS (VmHWM), MB", *(f"{sessions[n]['rss_kb'] / 1024:.1f}" for n in names)))

    print("| Figure | dlv13 | abook |")
    print("|---|---|---|")
    for r in rows:
        print(f"| {r[0]} | {r[1]} | {r[2]} |")
    print()
    print(f"Floor of these times on this machine: exec of printf to its byte "
          f"{ms(floor['spawn'])} ms, a key echoed by cat in raw mode {ms(floor['echo'], 2)} ms "
          f"(medians; runs {runs_text(floor['spawn'])} / {runs_text(floor['echo'], 2)}).")
    print()
    print("Runs behind the medians:")
    print(f"- dlv13 exec -> first title output, ms: {runs_text(col(d, 'first_output'))}")
    print(f"- dlv13 exec -> title prompt answerable, ms: {runs_text(col(d, 'title_ready'), 0)}")
    print(f"- dlv13 letter -> directory screen complete, ms: {runs_text(col(d, 'to_list'))}")
    print(f"- abook exec -> first output, ms: {runs_text(col(a, 'first_output'))}")
    print(f"- abook exec -> list screen complete, ms: {runs_text(col(a, 'to_list'))}")
    for n in names:
        s = sessions[n]
        for key, label in (("down", "Down"), ("pgdn", "PgDn")):
            counts, lat = s[key]
            print(f"- {n} {label}: bytes {', '.join(map(str, counts))}; ms {runs_text(lat, 2)}")
        idle = s["idle"]
        print(f"- {n} idle: {idle['ticks']} CPU ticks of 1/{idle['hz']} s in {idle['secs']:.1f} s; "
              f"exit status {s['rc']}")


def main(argv):
    if len(argv) not in (4, 5):
        print(__doc__, file=sys.stderr)
        return 2
    dlv_path, abook_path, workdir = (os.path.abspath(a) for a in argv[1:4])
    runs = int(argv[4]) if len(argv) == 5 else 5
    home = os.path.join(workdir, "home")
    os.makedirs(home, exist_ok=True)
    os.environ["HOME"] = home  # pty_driver.Program passes os.environ on, to both programs alike
    subjects = (Dlv13(dlv_path, workdir), Abook(abook_path, workdir))
    try:
        starts = {s.name: [s.startup() for _ in range(runs)] for s in subjects}
        sessions = {s.name: session(s) for s in subjects}
        report(starts, sessions, floor_figures(workdir, runs))
    finally:
        for p in LIVE:
            if p.proc.poll() is None:
                p.proc.kill()
                p.proc.wait(timeout=5)
    return 0 if all(s["rc"] == 0 for s in sessions.values()) else 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
