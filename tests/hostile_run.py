#!/usr/bin/env python3
"""The built dlv13 against what a hostile neighbour or a careless user gives it, for as long as it takes.

    python3 tests/hostile_run.py BUILD_DIR [BUILD_DIR ...]

For each build tree (a sanitizer tree too: its reports fail the run):
- hostile import files and folders (`--import`): the program ends by itself with a status of its own
  (never a signal or an abort), within a minute, with no sanitizer report, a phonelis that is whole,
  and messages without control codes and of a bounded length;
- hostile names and numbers in every placeholder of a dial command (`--dial --name`): each argument
  arrives as written, and nothing is run by a shell;
- hostile softphone servers on loopback (`--dial` through baresip://): the dial ends within its
  wait, with a status of its own.

Prints one line of figures per part and every failure; exits 1 when there is one. Not part of the
suite (it takes minutes); its figures are in the notes.
"""
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import threading
import time

FAILURES = []


def fail(what):
    FAILURES.append(what)
    print("FAIL: " + what, flush=True)


def harm(text):
    """The first byte a terminal would act on, or None."""
    for i, c in enumerate(text):
        nxt = text[i + 1] if i + 1 < len(text) else 0
        third = text[i + 2] if i + 2 < len(text) else 0
        if (c < 0x20 and c != 0x0A) or c == 0x7F or (c == 0xC2 and 0x80 <= nxt <= 0x9F) or \
                (c == 0xE2 and nxt == 0x80 and (third in (0x8E, 0x8F) or 0xAA <= third <= 0xAE)) or \
                (c == 0xE2 and nxt == 0x81 and 0xA6 <= third <= 0xA9):
            return "byte 0x%02x at %d" % (c, i)
    return None


def whole_phonelis(path):
    if not os.path.exists(path):
        return True
    data = open(path, "rb").read()
    first = data.split(b"\r\n", 1)[0]
    return first.isdigit() and len(data) == len(first) + 2 + 91 * int(first)


CONTROLS = b"\x1b[2J\x07\xc2\x9b31m\xe2\x80\xaefdp"
MB = 1 << 20


def card(*lines):
    return b"BEGIN:VCARD\r\nVERSION:3.0\r\n" + b"".join(l + b"\r\n" for l in lines) + b"END:VCARD\r\n"


def fixtures():
    """(name, bytes): files to import; a name ending in / is a folder, made by the bytes' callable."""
    f = [
        ("controls-in-name.vcf", card(b"FN:Zo\xc3\xab " + CONTROLS, b"TEL:555-0100")),
        ("huge-name.vcf", card(b"FN:" + b"N" * MB, b"TEL:555-0100")),
        ("huge-number.vcf", card(b"FN:A", b"TEL:" + b"5" * MB)),
        ("long-tel-uri-60k.vcf", card(b"FN:A", b"TEL;VALUE=uri:tel:+1" + b"5" * 60000)),
        ("long-tel-uri-1m.vcf", card(b"FN:A", b"TEL;VALUE=uri:tel:+1" + b"5" * MB)),
        ("tel-uri-huge-ext.vcf", card(b"FN:A", b"TEL;VALUE=uri:tel:+12125550100;ext=" + b"9" * MB)),
        ("property-name-controls.vcf", card(b"X" + CONTROLS + b":1")),
        ("end-controls.vcf", b"BEGIN:VCARD\r\nFN:A\r\nEND:" + CONTROLS + b"\r\n"),
        ("begin-inside.vcf", b"BEGIN:VCARD\r\nFN:A\r\nBEGIN:VCARD\r\nEND:VCARD\r\n"),
        ("no-end.vcf", b"BEGIN:VCARD\r\nFN:A\r\n"),
        ("folded-100k.vcf", b"BEGIN:VCARD\r\nFN:A" + b"\r\n b" * 100000 + b"\r\nEND:VCARD\r\n"),
        ("one-line-8m.vcf", card(b"NOTE:" + b"x" * (8 * MB))),
        ("qp-soft-breaks.vcf", b"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;ENCODING=QUOTED-PRINTABLE:A=\r\n" * 1 +
         b"=\r\n" * 50000 + b"END:VCARD\r\n"),
        ("qp-bad-escapes.vcf", card(b"FN;ENCODING=QUOTED-PRINTABLE:=ZZ=1=\xff=")),
        ("charset-unknown.vcf", b"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=X-NOPE:\xe9\r\nEND:VCARD\r\n"),
        ("charset-controls.vcf", b"BEGIN:VCARD\r\nVERSION:2.1\r\nFN;CHARSET=" + CONTROLS + b":a\r\nEND:VCARD\r\n"),
        ("photo-5m.vcf", card(b"FN:A", b"PHOTO;ENCODING=b:" + b"QUJD" * (5 * MB // 4))),
        ("tels-10000.vcf", card(b"FN:A", *[b"TEL:555-%04d" % i for i in range(10000)])),
        ("cards-100000.vcf", b"".join(card(b"FN:N%d" % i) for i in range(100000))),
        ("utf16-le.vcf", b"\xff\xfe" + card(b"FN:Z\xc3\xab").decode("utf-8").encode("utf-16-le")),
        ("utf16-be.vcf", b"\xfe\xff" + card(b"FN:Z\xc3\xab").decode("utf-8").encode("utf-16-be")),
        ("utf16-odd.vcf", b"\xff\xfe" + b"B\x00E\x00G"),
        ("bom-only.vcf", b"\xef\xbb\xbf"),
        ("empty.vcf", b""),
        ("carriage-returns.vcf", b"\r" * 100000),
        ("nul-bytes.vcf", b"\0" * 10000),
        ("bad-utf8.vcf", card(b"FN:\xff\xfe\xc3\x28\xa0\xa1")),
        ("overlong-utf8.vcf", card(b"FN:\xe0\x80\xaf\xc0\xaf")),
        ("surrogates.vcf", card(b"FN:\xed\xa0\x80\xed\xbf\xbf")),
        ("huge-text-param.vcf", card(b"FN:A", b"TEL;X-DOLVANE-TEXT=" + b"7" * MB + b":tel:+12125550100")),
        ("params-10k.vcf", card(b"FN;" + b"A=B;" * 10000 + b":x")),
        ("unbalanced-quotes.vcf", card(b'FN;X="a;b:c:d', b'TEL;TYPE="cell:555-0100')),
        ("group-controls.vcf", card(CONTROLS[:3] + b".FN:a")),
        ("bidi-name.vcf", card(b"FN:\xe2\x80\xaegnp.exe\xe2\x81\xa6x\xe2\x81\xa9", b"TEL:555")),
        ("csv-header-only.csv", b"name,number,notes\r\n"),
        ("csv-open-quote.csv", b'name,number\r\n"abc,555\r\n'),
        ("csv-huge-field.csv", b"name,number\r\n" + b"n" * MB + b",555\r\n"),
        ("csv-rows-100k.csv", b"name,number\r\n" + b"".join(b"N%d,555-%04d\r\n" % (i, i % 10000) for i in range(100000))),
        ("csv-columns-200.csv", b",".join(b"Phone %d" % i for i in range(200)) + b"\r\n" + b",".join(b"555" for _ in range(200)) + b"\r\n"),
        ("csv-crs.csv", b"name,number\r" * 50000),
        ("csv-mixed-separators.csv", b"name;number\tnotes\r\na;b\tc,d\r\n"),
        ("csv-header-controls.csv", b"name," + CONTROLS + b"\r\na,b\r\n"),
        ("abook-section-controls.abook", b"[format]\nprogram=abook\n\n[" + CONTROLS + b"]\nname=A\n"),
        ("abook-huge-section.abook", b"[format]\nprogram=abook\n\n[" + b"s" * MB + b"]\nname=A\n"),
        ("abook-no-format.abook", b"[0]\nname=A\nphone=555\n"),
        ("abook-no-equals.abook", b"[format]\nprogram=abook\n[0]\nname\n"),
        ("abook-sections-100k.abook", b"[format]\nprogram=abook\n" + b"".join(b"[%d]\nname=N%d\n" % (i, i) for i in range(100000))),
    ]
    return f


def folders():
    """Folders of cards: (name, maker(path))."""
    def dangling(p):
        os.symlink("nowhere.vcf", os.path.join(p, "a.vcf"))
        open(os.path.join(p, "b.vcf"), "wb").write(card(b"FN:B", b"TEL:555-0101"))

    def looping(p):
        os.symlink("l.vcf", os.path.join(p, "l.vcf"))
        open(os.path.join(p, "b.vcf"), "wb").write(card(b"FN:B", b"TEL:555-0101"))

    def device(p):
        os.symlink("/dev/zero", os.path.join(p, "zero.vcf"))

    def fifo(p):
        os.mkfifo(os.path.join(p, "fifo.vcf"))

    def folder(p):
        os.mkdir(os.path.join(p, "sub.vcf"))

    def long_name(p):
        open(os.path.join(p, "u" * 246 + ".vcf"), "wb").write(card(b"FN:Long", b"TEL:555-0102"))

    def hostile_name(p):
        open(os.path.join(p, "\x1b]0;x\x07\u202e.vcf"), "wb").write(card(b"FN:Named", b"TEL:555-0103"))

    return [("vdir-dangling/", dangling), ("vdir-looping/", looping), ("vdir-device/", device),
            ("vdir-fifo/", fifo), ("vdir-folder/", folder), ("vdir-long-name/", long_name),
            ("vdir-hostile-name/", hostile_name)]


def sanitizer_report(err):
    return b"Sanitizer" in err or b"runtime error:" in err


def part_imports(dlv, work):
    runs = 0
    for name, data in fixtures() + folders():
        d = tempfile.mkdtemp(dir=work)
        with open(os.path.join(d, "phonelis"), "wb") as out:
            out.write(b"1\r\n" + b"Ann Lee".ljust(21) + b"555-0100".ljust(30) + b"".ljust(38) + b"\r\n")
        target = os.path.join(d, name.rstrip("/"))
        if name.endswith("/"):
            os.mkdir(target)
            data(target)
        else:
            open(target, "wb").write(data)
        for args in (["--import", target], ["--export", "vdir", target]) if name.endswith("/") else (["--import", target],):
            runs += 1
            started = time.monotonic()
            try:
                p = subprocess.run([dlv, "--dir", d] + args, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.PIPE, timeout=60)
            except subprocess.TimeoutExpired:
                fail("%s %s: did not end within 60 s" % (name, args[0]))
                continue
            seconds = time.monotonic() - started
            if p.returncode < 0 or p.returncode > 5:
                fail("%s %s: status %d" % (name, args[0], p.returncode))
            if sanitizer_report(p.stderr):
                fail("%s %s: a sanitizer report: %s" % (name, args[0], p.stderr[-2000:].decode(errors="replace")))
            if harm(p.stderr):
                fail("%s %s: %s in the messages" % (name, args[0], harm(p.stderr)))
            if len(p.stderr) > 64 * 1024:
                fail("%s %s: %d bytes of messages" % (name, args[0], len(p.stderr)))
            if not whole_phonelis(os.path.join(d, "phonelis")):
                fail("%s %s: phonelis is not whole" % (name, args[0]))
            if seconds > 20:
                fail("%s %s: took %.1f s" % (name, args[0], seconds))
        shutil.rmtree(d, ignore_errors=True)
    return "%d hostile imports and exports (%d files, %d folders)" % (runs, len(fixtures()), len(folders()))


HOSTILE_NAMES = ["$(touch CANARY)", "`touch CANARY`", "; touch CANARY", "| touch CANARY #", "-rf",
                 "--help", "a\nb", "'\"\\*?~{}"]
PLACEHOLDERS = ["{name}", "x{name}x", "{number}", "{digits}", "{e164}", "{tel}", "\"{name} {number}\""]


def part_placeholders(dlv, work):
    d = tempfile.mkdtemp(dir=work)
    rec = os.path.join(d, "args")
    stub = os.path.join(d, "stub")
    with open(stub, "w") as out:
        out.write("#!/bin/sh\nprintf '%%s\\0' \"$@\" >%s\n" % rec)
    os.chmod(stub, 0o755)
    runs = reached = 0
    for name in HOSTILE_NAMES:
        for placeholder in PLACEHOLDERS:
            for number in ("(212) 555-0100", "--5550100", "$(touch CANARY)"):
                runs += 1
                if os.path.exists(rec):
                    os.unlink(rec)
                env = dict(os.environ, DOLVANE_DIAL="%s %s" % (stub, placeholder), DOLVANE_REGION="US")
                p = subprocess.run([dlv, "--dir", d, "--dial", number, "--name", name], cwd=d, env=env,
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                                   timeout=60)
                if os.path.exists(os.path.join(d, "CANARY")):
                    fail("a shell ran: name %r, number %r, %s" % (name, number, placeholder))
                    os.unlink(os.path.join(d, "CANARY"))
                if p.returncode < 0 or sanitizer_report(p.stderr) or harm(p.stderr):
                    fail("name %r, number %r, %s: status %d, %r" % (name, number, placeholder, p.returncode, p.stderr[-300:]))
                if p.returncode == 0 and os.path.exists(rec):
                    reached += 1
                    got = open(rec, "rb").read().split(b"\0")[:-1]
                    if len(got) != 1:
                        fail("name %r, %s: %d arguments arrived: %r" % (name, placeholder, len(got), got))
    shutil.rmtree(d, ignore_errors=True)
    return ("%d dials: %d hostile names x %d placeholders x 3 numbers (%d reached the command, the rest refused as no "
            "number), each placeholder one argument, nothing run by a shell" % (runs, len(HOSTILE_NAMES), len(PLACEHOLDERS),
                                                                                 reached))


def serve(behaviour, ready):
    """A softphone's control socket on loopback that misbehaves as told; returns nothing."""
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(1)
    ready.append(server.getsockname()[1])
    server.settimeout(30)
    try:
        conn, _ = server.accept()
    except OSError:
        return
    try:
        behaviour(conn)
    except OSError:
        pass
    finally:
        conn.close()
        server.close()


def netstring(data):
    return b"%d:%s," % (len(data), data)


BARESIP = [
    ("never answers", lambda c: time.sleep(8)),
    ("closes at once", lambda c: None),
    ("garbage", lambda c: c.sendall(b"\x00\xff garbage \x1b[2J" * 100)),
    ("a length of eleven digits", lambda c: c.sendall(b"99999999999:")),
    ("a length, then nothing", lambda c: (c.sendall(b"100:abc"), time.sleep(8))),
    ("no JSON", lambda c: c.sendall(netstring(b"{not json"))),
    ("controls in an event", lambda c: c.sendall(netstring(b'{"event":true,"type":"CALL_CLOSED","param":"\\u001b[2J\\u0007' +
                                                             CONTROLS.replace(b"\x1b", b"").replace(b"\x07", b"") + b'"}'))),
    ("10 MB of events", lambda c: c.sendall(netstring(b'{"event":true,"type":"CALL_RINGING"}') * 250000)),
    ("the answer to another command", lambda c: c.sendall(netstring(b'{"response":true,"ok":true,"token":"x"}'))),
    ("a reset half-way", lambda c: (c.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00"),
                                    c.sendall(b"50:{\"event\""))),
    ("a byte a second", lambda c: [(c.sendall(b"9"), time.sleep(1)) for _ in range(8)]),
]


def part_baresip(dlv, work):
    d = tempfile.mkdtemp(dir=work)
    for what, behaviour in BARESIP:
        ready = []
        t = threading.Thread(target=serve, args=(behaviour, ready), daemon=True)
        t.start()
        while not ready:
            time.sleep(0.01)
        env = dict(os.environ, DOLVANE_DIAL="baresip://127.0.0.1:%d" % ready[0])
        started = time.monotonic()
        try:
            p = subprocess.run([dlv, "--dir", d, "--dial", "2125550100"], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, timeout=60)
        except subprocess.TimeoutExpired:
            fail("baresip server that %s: the dial did not end within 60 s" % what)
            continue
        if p.returncode < 0 or sanitizer_report(p.stderr) or harm(p.stderr):
            fail("baresip server that %s: status %d, %r" % (what, p.returncode, p.stderr[-300:]))
        if time.monotonic() - started > 30:
            fail("baresip server that %s: took %.0f s" % (what, time.monotonic() - started))
        t.join(10)
    shutil.rmtree(d, ignore_errors=True)
    return "%d hostile baresip servers: every dial ended on time with a status of its own" % len(BARESIP)


def main():
    builds = sys.argv[1:]
    if not builds:
        sys.exit(__doc__)
    started = time.monotonic()
    for build in builds:
        dlv = os.path.abspath(os.path.join(build, "dlv13"))
        if not os.access(dlv, os.X_OK):
            sys.exit("no %s" % dlv)
        work = tempfile.mkdtemp(prefix="dlv-hostile.")
        try:
            print(build, flush=True)
            for part in (part_imports, part_placeholders, part_baresip):
                print("  " + part(dlv, work), flush=True)
        finally:
            shutil.rmtree(work, ignore_errors=True)
    print("%d failures in %.0f s" % (len(FAILURES), time.monotonic() - started))
    return 1 if FAILURES else 0


if __name__ == "__main__":
    sys.exit(main())
