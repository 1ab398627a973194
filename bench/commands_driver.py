#!/usr/bin/env python3
"""The commands of dlv13 beside their peers, each figure run alternately, RUNS times each.

commands_driver.py DLV13 ABOOK WORK RUNS TOOLS
  TOOLS is a folder with the compiled helpers: readloop (a C read loop), vdirloop (1000 files
  written and flushed, one folder fsync), phonecost (the telephone-number module alone).
Prints a Markdown table (median time and peak memory, ratio, goal, met) and every run behind it.
"""
import os
import pty
import select
import shutil
import statistics
import subprocess
import sys
import time

dlv, abook, work, runs, tools = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4]), sys.argv[5]
module_dir = os.path.join(os.path.dirname(dlv), "modules")
env = {k: v for k, v in os.environ.items() if not k.startswith(("LC_", "DOLVANE_"))}
env.update({"LANG": "C.UTF-8", "HOME": os.path.join(work, "home")})
os.makedirs(env["HOME"], exist_ok=True)
abook_config = os.path.join(work, "abookrc")
open(abook_config, "w").close()


def path(name):
    return os.path.join(work, name)


# ---- data -------------------------------------------------------------------------------------

AREAS = [212, 310, 415, 617, 312, 206, 303, 404, 512, 602]


def number(i):
    # Valid North American numbers (libphonenumber reads them as E.164), none in the 555 range.
    return "(%d) %03d-%04d" % (AREAS[i % 10], 234 + (i // 10) % 700, i % 10000)


def vcard(i, photo=""):
    tels = ["TEL;TYPE=CELL:%s" % number(i), "TEL;TYPE=HOME:%s" % number(i + 50000)]
    if i % 2:
        tels.append("TEL;TYPE=WORK:%s" % number(i + 90000))
    lines = ["BEGIN:VCARD", "VERSION:3.0", "FN:Person %06d" % i, "N:%06d;Person;;;" % i] + tels
    lines += ["EMAIL;TYPE=INTERNET:person%d@example.com" % i, "NOTE:Notes for entry %d" % i]
    if photo:
        lines.append(photo)
    lines.append("END:VCARD")
    return "\r\n".join(lines) + "\r\n"


def photo_property():
    import base64
    data = base64.b64encode(bytes((i * 7919) % 251 for i in range(15000))).decode()  # 20 kB of base64
    folded = "PHOTO;ENCODING=b;TYPE=JPEG:" + data[:47]
    rest = data[47:]
    while rest:
        folded += "\r\n " + rest[:74]
        rest = rest[74:]
    return folded


def write(name, text):
    with open(path(name), "w", newline="", encoding="utf-8") as f:
        f.write(text)


def make_data():
    write("cards.vcf", "".join(vcard(i) for i in range(1000)))
    photo = photo_property()
    write("photos.vcf", "".join(vcard(i, photo if i % 2 == 0 else "") for i in range(1000)))
    with open(path("many.vcf"), "w", newline="") as f:
        for i in range(100000):
            f.write(vcard(i))
    # abook's own CSV: name, mail, phone, notes, nick, no header; both read it.
    write("rows.csv", "".join('"Person %06d","person%d@example.com","%s","Notes for entry %d",""\n'
                              % (i, i, number(i), i) for i in range(1000)))
    entries = [("Person %04d" % i, number(i), "Notes for entry %d" % i) for i in range(1000)]
    os.makedirs(path("book"), exist_ok=True)
    with open(path("book/phonelis"), "w", newline="", encoding="latin-1") as f:
        f.write("1000\r\n" + "".join(n.ljust(21) + p.ljust(30) + o.ljust(38) + "\r\n" for n, p, o in entries))
    with open(path("book.abook"), "w") as f:
        f.write("# abook addressbook file\n\n[format]\nprogram=abook\nversion=0.6.1\n\n")
        for i, (n, p, o) in enumerate(entries):
            f.write("\n[%d]\nname=%s\nphone=%s\nnotes=%s\n" % (i, n, p, o))
    with open(path("numbers.txt"), "w") as f:
        f.write("".join(p + "\n" for _, p, _ in entries))
    # A full phonebook for the standard-error figure: the 100,000 cards' numbers find no room.
    os.makedirs(path("full"), exist_ok=True)
    with open(path("full/phonelis"), "w", newline="") as f:
        f.write("1000\r\n" + "".join(("Other %04d" % i).ljust(21) + ("999-%04d" % i).ljust(30) + "".ljust(38) + "\r\n"
                                     for i in range(1000)))


# ---- running ------------------------------------------------------------------------------------

def run(argv, extra_env=None, stdout_file=None):
    """Wall time in ms and peak resident memory in MB of one run (through the measuring launcher);
    the status must be 0, 1 or 4."""
    e = dict(env)
    if extra_env:
        e.update(extra_env)
    redirect = ["-o", stdout_file] if stdout_file else []
    out = subprocess.run([os.path.join(tools, "measure")] + redirect + argv, env=e, stdin=subprocess.DEVNULL,
                         stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, check=True).stdout.split()
    # The command's own output went to the same pipe before the launcher's line.
    ms, cpu, kb, status = float(out[-4]), float(out[-3]), int(out[-2]), int(out[-1])
    if status not in (0, 1, 4):
        raise SystemExit("%s exited with %d" % (" ".join(argv), status))
    return ms, kb / 1024, cpu


def fresh(folder):
    shutil.rmtree(path(folder), ignore_errors=True)
    os.makedirs(path(folder))


def gone(name):
    """A preparation that removes the file: abook --convert writes over no file (it reads its whole
    input, then stops with "cannot write file"), so each of its runs needs the output gone."""
    def remove():
        if os.path.exists(path(name)):
            os.remove(path(name))
    return remove


class Figure:
    def __init__(self, name, ours, peer, goal):
        self.name, self.ours, self.peer, self.goal = name, ours, peer, goal
        self.times = {"ours": [], "peer": []}
        self.memory = {"ours": [], "peer": []}
        self.cpu = {"ours": [], "peer": []}


def measure(figure, prepare_ours, argv_ours, prepare_peer, argv_peer, ours_env=None, ours_stdout=None):
    for _ in range(runs):
        for side, prepare, argv, e in (("ours", prepare_ours, argv_ours, ours_env),
                                       ("peer", prepare_peer, argv_peer, None)):
            if argv is None:
                continue
            if prepare:
                prepare()
            t, m, c = run(argv, e, ours_stdout if side == "ours" else None)
            figure.times[side].append(t)
            figure.memory[side].append(m)
            figure.cpu[side].append(c)


def med(values):
    return statistics.median(values) if values else float("nan")


def phone_cost():
    """libphonenumber alone, in a process of its own as the export has it: the module's load and one
    reading of each number as E.164. The whole run's time and memory (start and exit included), and
    the load in ms and a reading in us as the helper times them inside."""
    whole, memory, loads, per = [], [], [], []
    for _ in range(runs):
        out = subprocess.run([os.path.join(tools, "measure"), os.path.join(tools, "phonecost"),
                              os.path.join(module_dir, "libdolvane-phonenumbers.so"), path("numbers.txt")],
                             capture_output=True, text=True, check=True).stdout.split()
        loads.append(float(out[0]))
        per.append(float(out[1]))
        whole.append(float(out[-4]))
        memory.append(int(out[-2]) / 1024)
    return med(whole), med(memory), med(loads), med(per)


def stderr_figures():
    """Standard error of a 100,000-card import into a full phonebook: lines, bytes, writes, and the
    time of the run on a terminal."""
    shutil.copy(path("full/phonelis"), path("full/phonelis.orig"))
    err = path("stderr.txt")
    trace = path("strace.txt")
    with open(err, "wb") as f:
        subprocess.run(["strace", "-f", "-e", "trace=write", "-e", "signal=none", "-o", trace, dlv, "--dir",
                        path("full"), "--import", path("many.vcf")], env=env, stderr=f, stdout=subprocess.DEVNULL)
    data = open(err, "rb").read()
    writes = sum(1 for line in open(trace) if "write(2," in line)
    times = []
    for _ in range(max(3, runs // 3)):
        shutil.copy(path("full/phonelis.orig"), path("full/phonelis"))
        pid, fd = pty.fork()
        if pid == 0:
            os.execve(dlv, [dlv, "--dir", path("full"), "--import", path("many.vcf")], env)
        start = time.perf_counter()
        while True:
            try:
                r, _, _ = select.select([fd], [], [], 30)
                if not r or not os.read(fd, 65536):
                    break
            except OSError:
                break
        os.waitpid(pid, 0)
        times.append((time.perf_counter() - start) * 1000)
        os.close(fd)
    return data.count(b"\n"), len(data), writes, med(times)


def fsync_count(argv):
    trace = path("fsync.txt")
    subprocess.run(["strace", "-f", "-c", "-e", "trace=fsync,fdatasync", "-o", trace] + argv, env=env,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    for line in open(trace):
        parts = line.split()
        if parts and parts[-1] in ("fsync", "fdatasync") and len(parts) >= 4:
            return int(parts[3])
    return 0


def main():
    make_data()
    figures = []
    conv = [abook, "--config", abook_config, "--convert"]

    f = Figure("--import 1000 vCards (2-3 numbers each)", "dlv13", "abook --convert", "time <= 1.5, memory <= 1")
    measure(f, lambda: fresh("d"), [dlv, "--dir", path("d"), "--import", path("cards.vcf")],
            gone("abook.out"), conv + ["--informat", "vcard", "--infile", path("cards.vcf"), "--outformat", "abook",
                          "--outfile", path("abook.out")])
    figures.append(f)

    f = Figure("--import 1000 vCards, half with a 20 kB photo (%.0f MB)" % (os.path.getsize(path("photos.vcf")) / 1e6),
               "dlv13", "abook --convert", "time <= 1, memory <= card + 1000 entries + a few MB")
    measure(f, lambda: fresh("d"), [dlv, "--dir", path("d"), "--import", path("photos.vcf")],
            gone("abook.out"), conv + ["--informat", "vcard", "--infile", path("photos.vcf"), "--outformat", "abook",
                          "--outfile", path("abook.out")])
    figures.append(f)

    f = Figure("--import 100,000 vCards (%.0f MB)" % (os.path.getsize(path("many.vcf")) / 1e6), "dlv13",
               "abook --convert", "time <= 1, memory <= a few MB")
    measure(f, lambda: fresh("d"), [dlv, "--dir", path("d"), "--import", path("many.vcf")],
            gone("abook.out"), conv + ["--informat", "vcard", "--infile", path("many.vcf"), "--outformat", "abook",
                          "--outfile", path("abook.out")])
    figures.append(f)

    f = Figure("--import 100,000 vCards: a C read loop of the file", "dlv13", "read loop", "")
    measure(f, lambda: fresh("d"), [dlv, "--dir", path("d"), "--import", path("many.vcf")],
            None, [os.path.join(tools, "readloop"), path("many.vcf")])
    figures.append(f)

    f = Figure("--import 1000 CSV rows", "dlv13", "abook --convert", "time <= 1.5, memory <= 1")
    measure(f, lambda: fresh("d"), [dlv, "--dir", path("d"), "--import", path("rows.csv"), "--format", "csv"],
            gone("abook.out"), conv + ["--informat", "csv", "--infile", path("rows.csv"), "--outformat", "abook",
                          "--outfile", path("abook.out")])
    figures.append(f)

    phone_ms, phone_mb, load_ms, per_us = phone_cost()
    # To standard output, as abook writes its file: no flush to disk (an export to FILE adds one).
    f = Figure("--export vcard (4.0), 1000 entries", "dlv13", "abook --convert", "")
    measure(f, None, [dlv, "--dir", path("book"), "--export", "vcard"],
            gone("abook.vcf"), conv + ["--informat", "abook", "--infile", path("book.abook"), "--outformat", "vcard",
                          "--outfile", path("abook.vcf")], ours_stdout=path("out.vcf"))
    f.libphonenumber = phone_ms
    f.goal = "beyond libphonenumber's %.1f ms: <= 1.5" % f.libphonenumber
    figures.append(f)

    f = Figure("--lookup on 1000 entries, digits compared", "--lookup", "--query", "time <= 1.5")
    measure(f, None, [dlv, "--dir", path("book"), "--lookup", "+1 212 234 0000"],
            None, [dlv, "--dir", path("book"), "--query", "Person 0500"])
    figures.append(f)

    # A number the digits cannot tell: in the book as written in the country, searched for abroad.
    with open(path("book/phonelis"), "r+b") as fh:
        fh.seek(6 + 91 * 999 + 21)
        fh.write(b"020 7946 0958".ljust(30))
    f = Figure("--lookup on 1000 entries, read as E.164 (DOLVANE_REGION=GB)", "--lookup", "module load",
               "time <= load + 2 ms")
    measure(f, None, [dlv, "--dir", path("book"), "--lookup", "+44 20 7946 0958"], None, None,
            ours_env={"DOLVANE_REGION": "GB"})
    f.times["peer"] = [load_ms]
    f.memory["peer"] = []
    figures.append(f)

    f = Figure("--query, LANG=en_US.UTF-8", "en_US.UTF-8", "C.UTF-8", "memory <= 1 (no module loaded)")
    measure(f, None, [dlv, "--dir", path("book"), "--query", "Person 0500"],
            None, [dlv, "--dir", path("book"), "--query", "Person 0500"], ours_env={"LANG": "en_US.UTF-8"})
    figures.append(f)

    f = Figure("--export vdir, 1000 cards into an empty folder", "dlv13", "write+fsync loop, one folder fsync",
               "time <= 1.1")
    def empty_vdir():  # and no sync state: each run a first export
        shutil.rmtree(path("vdir"), ignore_errors=True)
        if os.path.exists(path("book/syncstate")):
            os.remove(path("book/syncstate"))
    measure(f, empty_vdir, [dlv, "--dir", path("book"), "--export", "vdir", path("vdir")],
            lambda: fresh("loop"), [os.path.join(tools, "vdirloop"), path("loop"), "1000"])
    empty_vdir()
    fresh("loop")
    f.fsyncs = (fsync_count([dlv, "--dir", path("book"), "--export", "vdir", path("vdir")]),
                fsync_count([os.path.join(tools, "vdirloop"), path("loop"), "1000"]))
    empty_vdir()
    figures.append(f)

    lines, size, writes, pty_ms = stderr_figures()

    print("| figure | dlv13 | peer | ratio | goal | |")
    print("|---|---|---|---|---|---|")
    for f in figures:
        t_ours, t_peer = med(f.times["ours"]), med(f.times["peer"])
        m_ours, m_peer = med(f.memory["ours"]), med(f.memory["peer"])
        c_ours, c_peer = med(f.cpu["ours"]), med(f.cpu["peer"])
        ours = "%.1f ms (CPU %.1f), %.1f MB" % (t_ours, c_ours, m_ours) if f.memory["ours"] else "%.1f ms" % t_ours
        peer = "%s %.1f ms" % (f.peer, t_peer) + (" (CPU %.1f), %.1f MB" % (c_peer, m_peer) if f.memory["peer"] else "")
        ratio = t_ours / t_peer
        met = ""
        extra = ""
        if f.goal.startswith("time <= 1.5, memory <= 1"):
            met = "met" if ratio <= 1.5 and m_ours <= m_peer else "not met"
            extra = ", memory %.2f" % (m_ours / m_peer)
        elif f.goal.startswith("time <= 1,"):
            met = "met" if ratio <= 1 and m_ours <= 8 else "not met"
            extra = ", memory %.2f" % (m_ours / m_peer)
        elif f.goal.startswith("time <= 1.5"):
            met = "met" if ratio <= 1.5 else "not met"
        elif f.goal.startswith("time <= 1.1"):
            met = "met" if ratio <= 1.1 else "not met"
            extra = "; fsyncs %d and %d" % f.fsyncs
        elif f.goal.startswith("time <= load"):
            ratio = t_ours / (t_peer + 2)
            met = "met" if t_ours <= t_peer + 2 else "not met"
            peer = "module load %.1f ms" % t_peer
        elif f.goal.startswith("memory <= 1"):
            ratio = m_ours / m_peer
            met = "met" if m_ours <= m_peer * 1.05 else "not met"
            ours, peer = "%.1f MB" % m_ours, "C.UTF-8 %.1f MB" % m_peer
        elif f.goal.startswith("beyond"):
            beyond = (t_ours - f.libphonenumber) / t_peer
            extra = "; beyond libphonenumber %.2f" % beyond
            met = "met" if beyond <= 1.5 else "not met"
        print("| %s | %s | %s | %.2f%s | %s | %s |" % (f.name, ours, peer, ratio, extra, f.goal, met))
    print("| standard error of a 100,000-card import into a full phonebook | %d lines, %d bytes, %d writes; %.0f ms"
          " on a terminal | | | one write a line, <= a screenful | %s |"
          % (lines, size, writes, pty_ms, "met" if writes <= lines and lines <= 25 else "not met"))
    print()
    print("libphonenumber alone, in a process of its own (the module's load, one reading of each of 1000 numbers):"
          " %.1f ms, %.1f MB in all; inside, the load %.1f ms and %.1f us a number" % (phone_ms, phone_mb, load_ms, per_us))
    print()
    print("Every run (ms, MB):")
    for f in figures:
        print("- %s: dlv13 %s; peer %s" % (f.name, " ".join("%.1f/%.1f" % tm for tm in zip(f.times["ours"], f.memory["ours"])),
                                           " ".join("%.1f" % t for t in f.times["peer"])))


main()
