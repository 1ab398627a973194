#!/usr/bin/env python3
"""Drives dlv13 in a pseudo-terminal of 80x25 and measures what reaches the terminal.

  pty_driver.py startup DLV DATADIR RUNS   median ms from exec to the first frame of the title
  pty_driver.py session DLV DATADIR        bytes for Down and PgDn on the directory screen, idle CPU
                                           over 10 s, peak RSS; DATADIR holds the phonelis to use

Prints "name value unit" lines. Only the standard library is used.
"""
import fcntl
import os
import re
import select
import signal
import statistics
import struct
import subprocess
import sys
import termios
import time

ROWS, COLS = 25, 80
SHADE = "\u2592".encode()  # code 177, the title screen's background
# What an xterm sends with the keypad switched to application mode, as ncurses asks it to.
DOWN, PGDN, ESC = b"\x1bOB", b"\x1b[6~", b"\x1b"
IGNORED = b"\x1bOR"  # F3


class Screen:
    """What a terminal would show for the bytes fed: an 80x25 emulator (the python3-pyte package)."""

    def __init__(self):
        import pyte  # only the figures that read the screen need it
        self._screen = pyte.Screen(COLS, ROWS)
        self._stream = pyte.ByteStream(self._screen)

    def feed(self, data):
        self._stream.feed(bytes(data))

    def row(self, r):
        return self._screen.display[r]

    def text(self):
        return "\n".join(self._screen.display)

    def background(self, r, c):
        return self._screen.buffer[r][c].bg

    def reversed(self, r, c):
        return self._screen.buffer[r][c].reverse


class Program:
    def __init__(self, dlv, datadir, args=("/N",)):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8")
        env.pop("LC_ALL", None)
        env.pop("NO_COLOR", None)

        def controlling_tty():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.started = time.monotonic()
        self.proc = subprocess.Popen([dlv, *args], cwd=datadir, env=env, stdin=slave, stdout=slave,
                                     stderr=slave, preexec_fn=controlling_tty, close_fds=True)
        os.close(slave)
        self.fd = master
        self.output = bytearray()

    def read(self, timeout):
        """Reads what arrives within timeout seconds; returns the bytes (b"" when nothing came)."""
        ready, _, _ = select.select([self.fd], [], [], max(0.0, timeout))
        if not ready:
            return b""
        try:
            data = os.read(self.fd, 65536)
        except OSError:
            data = b""
        self.output += data
        return data

    def wait_for(self, pattern, timeout=15.0):
        """Reads until the regex pattern matches the whole output; returns the match."""
        deadline = time.monotonic() + timeout
        while True:
            m = re.search(pattern, self.output, re.S)
            if m:
                return m
            left = deadline - time.monotonic()
            if left <= 0:
                raise SystemExit(f"timed out waiting for {pattern!r}")
            self.read(left)

    def quiet(self, gap, limit=5.0):
        """Reads until nothing came for gap seconds; returns the bytes read meanwhile."""
        got = bytearray()
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            data = self.read(gap)
            if not data:
                break
            got += data
        return bytes(got)

    def send(self, data):
        os.write(self.fd, data)

    def cpu_ticks(self):
        with open(f"/proc/{self.proc.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return int(fields[11]) + int(fields[12])  # utime + stime

    def cpu_ns(self):
        try:
            with open(f"/proc/{self.proc.pid}/schedstat") as f:
                return int(f.read().split()[0])
        except OSError:
            return -1

    def status(self, key):
        with open(f"/proc/{self.proc.pid}/status") as f:
            for line in f:
                if line.startswith(key + ":"):
                    return int(line.split()[1])
        return -1

    def finish(self):
        if self.proc.poll() is None:
            self.send(ESC)
            deadline = time.monotonic() + 5
            while self.proc.poll() is None and time.monotonic() < deadline:
                self.read(0.05)
        if self.proc.poll() is None:
            self.proc.send_signal(signal.SIGTERM)
        rc = self.proc.wait(timeout=5)
        os.close(self.fd)
        return rc


def pass_title(p):
    """Answers the title screen with the letter it shows; waits for the directory screen. Only
    what changes is sent, so the screen is read through an emulator, not from the bytes."""
    screen = Screen()
    prompt = re.compile(r"PRESS ([B-Z]) TO CONTINUE")
    deadline = time.monotonic() + 20
    fed = 0

    def catch_up(timeout):
        nonlocal fed
        p.read(timeout)
        screen.feed(p.output[fed:])
        fed = len(p.output)

    while not prompt.search(screen.text()):
        if time.monotonic() > deadline:
            raise SystemExit("timed out waiting for the title prompt")
        catch_up(0.2)
    p.quiet(0.3)
    catch_up(0)
    p.send(prompt.search(screen.text()).group(1).lower().encode())
    while " Dolvane V1.3 " not in screen.row(0):
        if time.monotonic() > deadline + 5:
            raise SystemExit("timed out waiting for the directory screen")
        catch_up(0.2)


def key_bytes(p, key, runs):
    """Bytes written for one key, median of runs. Each key goes out some way into a second, after
    the clock line has been brought up to date, so the clock is not counted with it."""
    counts = []
    for _ in range(runs):
        p.quiet(0.2)
        tick = p.read(1.2)  # the next tick, if the clock line runs
        if tick:
            p.quiet(0.3, limit=0.3)
        # A key the directory screen ignores first: a clock update that is due goes out with it,
        # not with the key measured.
        p.send(IGNORED)
        p.quiet(0.1)
        p.send(key)
        counts.append(len(p.quiet(0.15, limit=0.7)))
    return int(statistics.median(counts)), counts


def startup(dlv, datadir, runs):
    times = []
    for _ in range(runs):
        p = Program(dlv, datadir)
        p.wait_for(re.escape(SHADE))
        times.append((time.monotonic() - p.started) * 1000.0)
        # The title screen is in a long pause; its terminal is thrown away with it.
        p.proc.kill()
        p.proc.wait(timeout=5)
        os.close(p.fd)
    print(f"start_to_title_ms {statistics.median(times):.1f} ms "
          f"(runs: {', '.join(f'{t:.1f}' for t in times)})")


def session(dlv, datadir):
    p = Program(dlv, datadir)
    pass_title(p)
    p.quiet(0.5)
    down, downs = key_bytes(p, DOWN, 7)
    print(f"down_key_bytes {down} bytes (runs: {downs})", flush=True)
    pgdn, pgdns = key_bytes(p, PGDN, 5)
    print(f"pgdn_key_bytes {pgdn} bytes (runs: {pgdns})", flush=True)
    p.quiet(0.5)
    hz = os.sysconf("SC_CLK_TCK")
    before, ns_before, t0 = p.cpu_ticks(), p.cpu_ns(), time.monotonic()
    idle_bytes = 0
    while time.monotonic() - t0 < 10.0:
        idle_bytes += len(p.read(10.0 - (time.monotonic() - t0)))
    ticks, ns, secs = p.cpu_ticks() - before, p.cpu_ns() - ns_before, time.monotonic() - t0
    precise = f"; {100.0 * ns / 1e9 / secs:.3f} % by schedstat" if ns_before >= 0 else ""
    print(f"idle_cpu_percent {100.0 * ticks / hz / secs:.2f} % "
          f"({ticks} ticks of 1/{hz} s in {secs:.1f} s{precise}; "
          f"{idle_bytes} bytes written meanwhile)", flush=True)
    print(f"peak_rss_kb {p.status('VmHWM')} kB", flush=True)
    rc = p.finish()
    print(f"exit_status {rc}", flush=True)
    return 0 if rc == 0 else 1


def main(argv):
    if len(argv) >= 4 and argv[1] == "startup":
        startup(argv[2], argv[3], int(argv[4]) if len(argv) > 4 else 7)
        return 0
    if len(argv) == 4 and argv[1] == "session":
        return session(argv[2], argv[3])
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
