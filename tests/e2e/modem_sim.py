#!/usr/bin/env python3
"""A Hayes-command modem on a pseudo-terminal, for end-to-end tests of dlv13.

Creates a pty, writes the path of its slave side to PATH_FILE (point DOLVANE_COMn at it), and
answers what the program sends: echo, "OK" after an AT command line ended by CR, a chosen result
for dial commands, or nothing at all in silent mode. Every byte received and sent is logged with
its wall-clock time, one per line:

    1734890000.123456 RX 41      a byte from the program (hex)
    1734890000.123470 TX 41      a byte sent back
    1734890000.200000 HUP        the program closed the line (dropped DTR)
    1734890000.300000 UP         the program opened the line again
    1734890000.300000 READY /dev/pts/7

SIGTERM or SIGINT ends it; SIGUSR1 toggles silent mode; SIGUSR2 sends the bytes of the --ring file
(a caller-ID block, say) as the modem would print them. Standard library only.

"modem_sim.py sessions LOG" prints what the program sent in each opening of the line that carried
anything, one Python bytes literal per line, for test scripts to compare.
"""
import argparse
import errno
import os
import pty
import select
import signal
import sys
import time


class Modem:
    def __init__(self, master, log, echo, silent, dial_reply, dial_delay):
        self.master = master
        self.log = log
        self.echo = echo
        self.silent = silent
        self.dial_reply = dial_reply
        self.dial_delay = dial_delay
        self.line = bytearray()
        self.scheduled = []  # (due time, bytes)

    def note(self, text):
        self.log.write("%.6f %s\n" % (time.time(), text))

    def send(self, data):
        try:
            os.write(self.master, data)
        except OSError:
            return  # nobody has the line open: the bytes are lost, as on a real line
        now = time.time()
        for b in data:
            self.log.write("%.6f TX %02x\n" % (now, b))

    def answer(self, data, delay=0.0):
        if delay > 0:
            self.scheduled.append((time.monotonic() + delay, data))
        else:
            self.send(data)

    def send_due(self):
        now = time.monotonic()
        due = [s for s in self.scheduled if s[0] <= now]
        self.scheduled = [s for s in self.scheduled if s[0] > now]
        for _, data in due:
            self.send(data)

    def next_due_ms(self):
        if not self.scheduled:
            return None
        return max(0, int((min(s[0] for s in self.scheduled) - time.monotonic()) * 1000) + 1)

    def received(self, data):
        now = time.time()
        for b in data:
            self.log.write("%.6f RX %02x\n" % (now, b))
        for b in data:
            if not self.silent and self.echo:
                self.send(bytes([b]))
            if b == 0x0A:
                continue  # a modem ignores the line feed after a command
            if b != 0x0D:
                self.line.append(b)
                continue
            line = bytes(self.line).upper()
            self.line.clear()
            if self.silent or not line.startswith(b"AT"):
                continue  # not a command (a lone CR, the escape line): echoed only
            if line.startswith(b"ATD") and self.dial_reply:
                self.answer(b"\r\n" + self.dial_reply.encode() + b"\r\n", self.dial_delay)
            else:
                self.answer(b"\r\nOK\r\n")


def print_sessions(log_path):
    sessions = []
    current = None
    with open(log_path) as f:
        for line in f:
            parts = line.split()
            if len(parts) < 2:
                continue
            if parts[1] == "UP":
                current = bytearray()
                sessions.append(current)
            elif parts[1] == "RX" and len(parts) == 3:
                if current is None:
                    current = bytearray()
                    sessions.append(current)
                current.append(int(parts[2], 16))
            elif parts[1] == "HUP":
                current = None
    for s in sessions:
        if s:  # an opening that sent nothing (a probe, a failed open) is not a conversation
            print(repr(bytes(s)))
    return 0


def main():
    if len(sys.argv) == 3 and sys.argv[1] == "sessions":
        return print_sessions(sys.argv[2])
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("path_file", help="file to receive the pty's slave path")
    ap.add_argument("--log", required=True, help="byte log with timestamps")
    ap.add_argument("--dial-reply", default="",
                    help='result line for ATD commands, e.g. "CONNECT" or "NO CARRIER"; '
                         'empty answers OK')
    ap.add_argument("--dial-delay", type=float, default=0.0,
                    help="seconds between a dial command and its result")
    ap.add_argument("--no-echo", action="store_true", help="do not echo (as after ATE0)")
    ap.add_argument("--silent", action="store_true", help="neither echo nor answer")
    ap.add_argument("--hup-poll-ms", type=int, default=5,
                    help="how often a closed line is looked at for the program opening it")
    ap.add_argument("--ring", help="file whose bytes SIGUSR2 sends (a ring and its caller ID)")
    ap.add_argument("--lifetime", type=float, default=900.0,
                    help="seconds after which the simulator ends by itself")
    args = ap.parse_args()

    master, slave = pty.openpty()
    slave_path = os.ttyname(slave)
    os.set_blocking(master, False)
    # The line is down until the program opens it, like a modem before DTR comes.
    os.close(slave)

    log = open(args.log, "a", buffering=1)
    modem = Modem(master, log, not args.no_echo, args.silent, args.dial_reply, args.dial_delay)

    stop = []
    signal.signal(signal.SIGTERM, lambda *_: stop.append(1))
    signal.signal(signal.SIGINT, lambda *_: stop.append(1))

    def toggle_silent(*_):
        modem.silent = not modem.silent
        modem.note("SILENT %d" % modem.silent)

    signal.signal(signal.SIGUSR1, toggle_silent)
    rings = []
    signal.signal(signal.SIGUSR2, lambda *_: rings.append(1))

    tmp = args.path_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(slave_path + "\n")
    os.replace(tmp, args.path_file)  # whoever waits for the file never reads half a path
    modem.note("READY " + slave_path)

    # Signals wake the wait through this pipe, so SIGTERM ends the simulator at once.
    wake_r, wake_w = os.pipe()
    os.set_blocking(wake_r, False)
    os.set_blocking(wake_w, False)
    signal.set_wakeup_fd(wake_w)

    end = time.monotonic() + args.lifetime
    hung_up = True
    poller = select.poll()
    while not stop and time.monotonic() < end:
        timeout = modem.next_due_ms()
        waiter = select.poll()
        waiter.register(wake_r, select.POLLIN)
        if hung_up:
            # A closed slave keeps the master reporting POLLHUP: look every few ms instead.
            timeout = args.hup_poll_ms if timeout is None else min(timeout, args.hup_poll_ms)
        else:
            waiter.register(master, select.POLLIN)
            if timeout is None:
                timeout = 1000
        waiter.poll(timeout)
        try:
            os.read(wake_r, 512)
        except BlockingIOError:
            pass
        poller.register(master, select.POLLIN)
        events = poller.poll(0)
        poller.unregister(master)
        revents = events[0][1] if events else 0
        data = b""
        if revents & select.POLLIN:
            while True:
                try:
                    chunk = os.read(master, 4096)
                except BlockingIOError:
                    break
                except OSError as e:
                    if e.errno == errno.EIO:
                        break  # the slave is closed: the hang-up below
                    raise
                if not chunk:
                    break
                data += chunk
        if hung_up and (data or not revents & select.POLLHUP):
            modem.note("UP")
            hung_up = False
        if data:
            modem.received(data)
        if revents & select.POLLHUP and not hung_up:
            modem.note("HUP")
            hung_up = True
        while rings and args.ring:
            rings.pop()
            with open(args.ring, "rb") as f:
                modem.send(f.read())
        modem.send_due()
    modem.note("END")
    log.close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
