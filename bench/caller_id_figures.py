#!/usr/bin/env python3
"""Incoming-call figures of the built dlv13, against real peers.

  caller_id_figures.py DLV [RUNS]

1. Time from the caller-ID line reaching the modem's port to the pop-up on the terminal, median
   of RUNS (default 20): two iaxmodems on loopback calling each other; the callee's device is
   relayed to dlv13's port through a pseudo-terminal of this script, which notes the instant the
   NMBR line passes, and the end is the instant the entry's notes, drawn in the pop-up, reach
   dlv13's terminal.
2. Idle wake-ups per second and CPU on the directory screen, medians of three runs of 10 s: with
   the port watched for calls (the default), with "callerid = none" (the port closed between
   calls) and with no modem at all (/N); the context switches of all the program's threads and
   its CPU time, from /proc.
Prints "name value unit" lines. Needs root (iaxmodem's folder in a private mount namespace).
"""
import fcntl, os, select, shutil, signal, socket, statistics, struct, subprocess, sys, tempfile, termios, time, tty

ROWS, COLS = 25, 80


def free_udp():
    s = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    s.bind(("127.0.0.1", 0))
    port = s.getsockname()[1]
    s.close()
    return port


def phonelis(path):
    with open(path, "w", newline="") as f:
        f.write("1\r\n%-21s%-30s%-38s\r\n" % ("Ann Smith", "(212) 555-0100", "met at the fair"))


def confdat(path):
    # COM2, calls logged, tone, 10 s hang-up wait, no prefix or set-up line, commandDelay 0.
    v = [14, 0, 15, 1, 15, 0, 11, 0, 2, 1, 1, 10]
    data = "".join("%-14s" % (" %d " % x) for x in v) + "none\r" + " " * 14 + "none\r" + " " * 14
    data += "%-14s%-14s" % (" 0 ", " 0 ") + " 9600 \r\n"
    with open(path, "w", newline="") as f:
        f.write(data)


class Program:
    """dlv13 on a pseudo-terminal of its own, past its title (--no-title)."""

    def __init__(self, dlv, datadir, com2, args=()):
        master, slave = os.openpty()
        fcntl.ioctl(slave, termios.TIOCSWINSZ, struct.pack("HHHH", ROWS, COLS, 0, 0))
        env = dict(os.environ, TERM="xterm-256color", LANG="C.UTF-8", DOLVANE_COM2=com2)
        env.pop("LC_ALL", None)

        def own_tty():
            os.setsid()
            fcntl.ioctl(0, termios.TIOCSCTTY, 0)

        self.proc = subprocess.Popen([dlv, "--no-title", "--dir", datadir, *args], stdin=slave, stdout=slave,
                                     stderr=subprocess.DEVNULL, env=env, preexec_fn=own_tty, close_fds=True)
        os.close(slave)
        self.master = master
        self.seen = b""

    def drain(self, timeout=0.0):
        got = b""
        while select.select([self.master], [], [], timeout)[0]:
            try:
                data = os.read(self.master, 65536)
            except OSError:
                break
            if not data:
                break
            got += data
            timeout = 0
        self.seen = (self.seen + got)[-200000:]
        return got

    def wait_for(self, text, limit=15.0):
        end = time.monotonic() + limit
        while time.monotonic() < end:
            if text in self.seen:
                return True
            self.drain(0.05)
        return False

    def stat(self):
        with open("/proc/%d/status" % self.proc.pid) as f:
            status = dict(l.split(":", 1) for l in f if ":" in l)
        with open("/proc/%d/schedstat" % self.proc.pid) as f:
            cpu_ns = int(f.read().split()[0])
        switches = int(status["voluntary_ctxt_switches"]) + int(status["nonvoluntary_ctxt_switches"])
        return switches, cpu_ns

    def finish(self):
        os.write(self.master, b"\x1b")
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        os.close(self.master)


def wakeups(pid):
    """Context switches of all the program's threads: each sleep that ended is one."""
    total = 0
    for status in os.listdir("/proc/%d/task" % pid):
        with open("/proc/%d/task/%s/status" % (pid, status)) as f:
            for line in f:
                if line.startswith(("voluntary_ctxt_switches", "nonvoluntary_ctxt_switches")):
                    total += int(line.split()[1])
    return total


def idle(dlv, work, case, seconds=10):
    """One run of `seconds` on the directory screen: "no-modem" (/N), "watched" or "closed"."""
    data = tempfile.mkdtemp(dir=work)
    phonelis(os.path.join(data, "phonelis"))
    confdat(os.path.join(data, "confdat.dat"))
    if case == "closed":
        open(os.path.join(data, "dolvane.conf"), "w").write("callerid = none\n")
    modem, port = os.openpty()
    tty.setraw(port)
    p = Program(dlv, data, os.ttyname(port), ("/N",) if case == "no-modem" else ())
    p.wait_for(b"Ann Smith")
    end = time.monotonic() + 2
    while time.monotonic() < end:
        p.drain(0.1)
        while select.select([modem], [], [], 0)[0]:
            os.read(modem, 4096)
    w0, c0, t0 = wakeups(p.proc.pid), p.stat()[1], time.monotonic()
    while time.monotonic() - t0 < seconds:
        p.drain(0.5)
    w1, c1, t1 = wakeups(p.proc.pid), p.stat()[1], time.monotonic()
    p.finish()
    os.close(modem)
    os.close(port)
    return (w1 - w0) / (t1 - t0), (c1 - c0) / 1e9 / (t1 - t0) * 100.0


def latency(dlv, work, runs):
    iax = os.path.join(work, "iax")
    os.makedirs(os.path.join(iax, "etc"))
    pa, pb = free_udp(), free_udp()
    for name, listen, peer, cid in (("caller", pa, pb, "2125550100"), ("callee", pb, pa, "3125550199")):
        with open(os.path.join(iax, "etc", name), "w") as f:
            f.write("device\t%s/%s\nowner\troot:root\nmode\t660\nport\t%d\nrefresh\t0\nserver\t127.0.0.1:%d\n"
                    "peername\t%s\nsecret\tnone\ncidname\tAnn\ncidnumber\t%s\ncodec\tslinear\n"
                    % (iax, name, listen, peer, name, cid))
    modems = [subprocess.Popen(["unshare", "-m", "sh", "-c", 'mount --bind "$1" /etc/iaxmodem && exec iaxmodem "$2"',
                                "_", os.path.join(iax, "etc"), n], stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL) for n in ("caller", "callee")]
    try:
        for _ in range(100):
            if all(os.path.exists(os.path.join(iax, n)) for n in ("caller", "callee")):
                break
            time.sleep(0.05)
        callee = os.open(os.path.join(iax, "callee"), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(callee)
        # dlv13's port: a pty whose far end this script relays to and from the callee modem.
        relay, port = os.openpty()
        tty.setraw(port)
        data = os.path.join(work, "latency")
        os.makedirs(data)
        phonelis(os.path.join(data, "phonelis"))
        confdat(os.path.join(data, "confdat.dat"))
        p = Program(dlv, data, os.ttyname(port))
        os.close(port)
        p.wait_for(b"Ann Smith")
        caller = os.open(os.path.join(iax, "caller"), os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
        tty.setraw(caller)
        def pump(from_callee=None):
            # One wait: the callee's modem relayed to dlv13's port and back (what came from it
            # handed to from_callee before the screen is read), the caller's replies dropped, the
            # screen read. Whether the screen drew.
            r = select.select([callee, relay, p.master, caller], [], [], 0.05)[0]
            if callee in r:
                chunk = os.read(callee, 4096)
                os.write(relay, chunk)
                if from_callee:
                    from_callee(chunk)
            if relay in r:
                try:
                    os.write(callee, os.read(relay, 4096))
                except OSError:
                    pass
            if caller in r:
                os.read(caller, 4096)
            if p.master in r:
                p.drain(0)
            return p.master in r

        times = []
        for run in range(runs):
            p.seen = b""
            os.write(caller, b"ATDT3125550199\r")
            start = None
            buf = b""

            def caller_id(chunk):
                nonlocal buf, start
                buf += chunk
                if start is None and b"NMBR=" in buf:
                    start = time.monotonic()
                    p.seen = b""  # what was drawn for the lines before (DATE, NAME) is not it

            end = time.monotonic() + 15
            while time.monotonic() < end:
                if pump(caller_id):
                    if start is not None and b"met at the fair" in p.seen:
                        times.append((time.monotonic() - start) * 1000.0)
                        break
            print("run %d: %s" % (run + 1, "%.2f ms" % times[-1] if len(times) == run + 1 else "no pop-up"),
                  file=sys.stderr, flush=True)
            # Both modems hang up: no more RING, and the pop-up goes 8 s after the last one.
            os.write(caller, b"ATH\r")
            os.write(callee, b"ATH\r")
            end = time.monotonic() + 9
            while time.monotonic() < end:
                pump()
            time.sleep(0.2)
        p.finish()
        return times
    finally:
        for m in modems:
            m.terminate()
        for m in modems:
            m.wait()


def main(argv):
    dlv = os.path.abspath(argv[1])
    runs = int(argv[2]) if len(argv) > 2 else 20
    work = tempfile.mkdtemp()
    try:
        times = latency(dlv, work, runs)
        if times:
            print("popup_after_caller_id_line_median %.2f ms (%d runs, min %.2f, max %.2f)"
                  % (statistics.median(times), len(times), min(times), max(times)))
        for case in ("no-modem", "closed", "watched"):
            runs_of = [idle(dlv, work, case) for _ in range(3)]
            print("idle_wakeups_%s %.2f per s (median of 3 runs of 10 s: %s)"
                  % (case, statistics.median(w for w, _ in runs_of), ", ".join("%.2f" % w for w, _ in runs_of)))
            print("idle_cpu_%s %.4f %% of one core" % (case, statistics.median(c for _, c in runs_of)))
    finally:
        shutil.rmtree(work, ignore_errors=True)
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
