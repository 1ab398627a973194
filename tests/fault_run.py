#!/usr/bin/env python3
"""Crash-safety and fault run, for as long as you like.

Runs the whole program headless (dolvane_save_stress: an App on the real files, saving phonelis and
confdat.dat over and over) and kills it with SIGKILL at random moments, in a plain directory, on a
full disk (a small tmpfs, where this machine lets us mount one), under a file-size limit, in a
read-only directory, among links planted by another user, through its own links, and with a
write-only or huge phonelis; then the commands (dlv13 --import, --export vdir; --sync in
fault_sync.py) killed as they write. After every kill each file must be one whole version, files it may not touch must be
untouched, and the temporary files of killed saves must not pile up.

    python3 tests/fault_run.py BUILD_DIR [--kills 1000] [--seed N]

Prints one line of figures per phase; exits 1 at the first damage found. Phases that need root
(another user, mounting) say so and are skipped when that is not possible.
"""
import argparse
import os
import random
import re
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import fault_sync

NOBODY = 65534
ENTRIES = [("Name %04d" % i).ljust(21) + ("555-%04d" % i).ljust(30) + ("note %d" % i).ljust(38)
           for i in range(999)]
# A save holds either these (version A) or one blank entry more at the top (version B).
VERSION_A = ("999\r\n" + "".join(e + "\r\n" for e in ENTRIES)).encode()
VERSION_B = ("1000\r\n" + " " * 89 + "\r\n" + "".join(e + "\r\n" for e in ENTRIES)).encode()
# Three CR runs, the last ended by CR LF; 12 zones of 14 characters, then the two texts.
CONFIG = re.compile(rb"( -?\d+ +){12}[^\r]*\r {14}[^\r]*\r {14}( -?\d+ +){2} \d+ \r\n")
TEMPORARY = re.compile(r"\.(phonelis~?|confdat\.dat)\.[A-Za-z0-9]{6}")


class Damage(Exception):
    pass


def temporaries(folder):
    return sorted(n for n in os.listdir(folder) if TEMPORARY.fullmatch(n))


def whole_directory_file(data):
    """A phonelis as the program writes it: the count line and count lines of 91 bytes."""
    m = re.match(rb"(\d+)\r\n", data)
    return bool(m) and len(data) == len(m.group(0)) + 91 * int(m.group(1)) and int(m.group(1)) <= 1000


class Runner:
    def __init__(self, stress, rng):
        self.stress = stress
        self.rng = rng

    def run_and_kill(self, folder, seconds, user=None, file_limit=None):
        def limits():
            if file_limit is not None:
                import resource
                resource.setrlimit(resource.RLIMIT_FSIZE, (file_limit, file_limit))
        kwargs = {}
        if user is not None:
            kwargs.update(user=user, group=user, extra_groups=[])
        p = subprocess.Popen([self.stress], cwd=folder, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE,
                             preexec_fn=limits, **kwargs)
        time.sleep(seconds)
        p.send_signal(signal.SIGKILL)
        _, err = p.communicate()
        if p.returncode != -signal.SIGKILL:
            raise Damage("the program ended by itself (status %s) before the kill: %s"
                         % (p.returncode, err.decode(errors="replace")[-2000:]))

    moment_scale = 1  # raised where a slow machine reaches no save within the usual moments

    def random_moment(self):
        return self.rng.uniform(0.005, 0.065) * self.moment_scale


def kill_loop(runner, folder, kills, before_each=None, user=None, file_limit=None, what="kill"):
    """Kills over and over; checks both files after each kill. Returns the figures."""
    f = dict(kills=0, longer=0, config=0, backup=0, temps_max=0, temps_sum=0)
    for i in range(1, kills + 1):
        limit = file_limit() if callable(file_limit) else file_limit
        if before_each:
            before_each()
        runner.run_and_kill(folder, runner.random_moment(), user=user, file_limit=limit)
        f["kills"] += 1
        data = open(os.path.join(folder, "phonelis"), "rb").read()
        if data == VERSION_B:
            f["longer"] += 1
        elif data != VERSION_A:
            raise Damage("%s %d: phonelis is neither whole version (%d bytes)" % (what, i, len(data)))
        backup = os.path.join(folder, "phonelis~")
        if os.path.exists(backup):
            f["backup"] += 1
            if open(backup, "rb").read() not in (VERSION_A, VERSION_B):
                raise Damage("%s %d: phonelis~ is neither whole version" % (what, i))
        conf = os.path.join(folder, "confdat.dat")
        if os.path.exists(conf):
            f["config"] += 1
            if not CONFIG.fullmatch(open(conf, "rb").read()):
                raise Damage("%s %d: confdat.dat is damaged" % (what, i))
        left = len(temporaries(folder))
        f["temps_max"] = max(f["temps_max"], left)
        f["temps_sum"] += left
    # One start that gets past the loading removes what the killed runs left (it may leave its own).
    before = set(temporaries(folder))
    runner.run_and_kill(folder, 0.5, user=user, file_limit=None)
    f["temps_end"] = len(before & set(temporaries(folder)))
    if f["temps_end"]:
        raise Damage("%s: a start left %d stale temporary files in place" % (what, f["temps_end"]))
    return f


def fresh(folder, data=VERSION_A):
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "phonelis"), "wb") as out:
        out.write(data)


def phase_plain(runner, work, kills):
    d = os.path.join(work, "plain")
    fresh(d)
    f = kill_loop(runner, d, kills)
    # Under the sanitizers or on a loaded machine a start may take longer than the usual moments:
    # later ones then, until kills fall after a save too.
    while f["longer"] == 0 and runner.moment_scale < 64:
        runner.moment_scale *= 4
        more = kill_loop(runner, d, max(10, kills // 4))
        for key in ("kills", "longer", "config", "backup", "temps_sum"):
            f[key] += more[key]
        f["temps_max"] = max(f["temps_max"], more["temps_max"])
        f["temps_end"] = max(f["temps_end"], more["temps_end"])
    runner.moment_scale = 1
    if f["longer"] == 0:
        raise Damage("no kill fell after a save: the run proved nothing")
    return ("%d kills in a plain directory: 0 damaged phonelis (the longer version %d times), 0 damaged "
            "phonelis~ (present %d times), 0 damaged confdat.dat (present %d times); temporary files after a kill: "
            "at most %d, %d in all, %d of them left by the next start"
            % (f["kills"], f["longer"], f["backup"], f["config"], f["temps_max"], f["temps_sum"], f["temps_end"]))


def phase_full_disk(runner, work, kills):
    d = os.path.join(work, "tmpfs")
    os.makedirs(d)
    if subprocess.run(["mount", "-t", "tmpfs", "-o", "size=256k", "tmpfs", d],
                      stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL).returncode != 0:
        return "full disk: skipped (this machine does not let us mount a tmpfs)"
    try:
        fresh(d)
        filler = os.path.join(d, "filler")

        def fill():
            # Between nothing and more than a save needs of the 256 KiB left after phonelis.
            size = runner.rng.randrange(0, 160 * 1024)
            try:
                with open(filler, "wb") as out:
                    out.write(b"\0" * size)
            except OSError:
                pass
        f = kill_loop(runner, d, kills, before_each=fill, what="full-disk kill")
        st = os.statvfs(d)
        return ("%d kills on a full disk (tmpfs of 256 KiB, 0-160 KiB taken before each run): 0 damaged, the "
                "longer version %d times; temporary files after a kill: at most %d, %d of them left by the "
                "next start, %d KiB free at the end" % (f["kills"], f["longer"], f["temps_max"], f["temps_end"],
                                          st.f_bavail * st.f_frsize // 1024))
    finally:
        subprocess.run(["umount", d])


def phase_file_limit(runner, work, kills):
    d = os.path.join(work, "limit")
    fresh(d)
    f = kill_loop(runner, d, kills, file_limit=lambda: runner.rng.randrange(30_000, 200_000),
                  what="file-size-limit kill")
    return ("%d kills under a file-size limit of 30-200 kB (SIGXFSZ): 0 damaged, the longer version %d times, "
            "%d temporary files left by a start" % (f["kills"], f["longer"], f["temps_end"]))


def as_other_user():
    return os.geteuid() == 0


def phase_read_only(runner, work, kills):
    d = os.path.join(work, "readonly")
    fresh(d)
    user = None
    if as_other_user():
        user = NOBODY  # root writes anywhere; an ordinary user cannot write here
        os.chmod(d, 0o755)
    else:
        os.chmod(d, 0o555)
    try:
        for i in range(kills):
            runner.run_and_kill(d, runner.random_moment() * 2, user=user)
            if open(os.path.join(d, "phonelis"), "rb").read() != VERSION_A:
                raise Damage("read-only kill %d: phonelis changed" % i)
            if sorted(os.listdir(d)) != ["phonelis"]:
                raise Damage("read-only kill %d: something was written: %s" % (i, os.listdir(d)))
    finally:
        os.chmod(d, 0o755)
    return "%d kills in a read-only directory: phonelis unchanged, nothing written" % kills


def phase_in_place(runner, work, kills):
    """A folder the program cannot write with a phonelis it can: every save goes in place. Not safe
    from a kill in the middle of the write, which is why it is only the fallback: this counts what
    the kills did and fails only when something but phonelis was written. A file that holds one
    version followed by the old tail (killed before the cut) still loads as that version."""
    d = os.path.join(work, "inplace")
    fresh(d)
    user = None
    if as_other_user():
        user = NOBODY
        os.chmod(d, 0o755)
        os.chown(os.path.join(d, "phonelis"), NOBODY, NOBODY)
    else:
        os.chmod(d, 0o555)
    seen = dict(whole=0, tail=0, damaged=0)
    try:
        for i in range(kills):
            runner.run_and_kill(d, runner.random_moment(), user=user)
            data = open(os.path.join(d, "phonelis"), "rb").read()
            if data in (VERSION_A, VERSION_B):
                seen["whole"] += 1
            elif data.startswith(VERSION_A) or data.startswith(VERSION_B):
                seen["tail"] += 1
            else:
                seen["damaged"] += 1
            with open(os.path.join(d, "phonelis"), "r+b") as f:  # each run starts from one whole version
                f.write(VERSION_B if data.startswith(VERSION_B) else VERSION_A)
                f.truncate()
            if sorted(os.listdir(d)) != ["phonelis"]:
                raise Damage("in-place kill %d: something else was written: %s" % (i, os.listdir(d)))
    finally:
        os.chmod(d, 0o755)
    return ("%d kills in a read-only folder with a writable phonelis (saves in place): one whole version %d "
            "times, one version and the old tail (loads as that version) %d, damaged %d (a kill in the middle "
            "of an in-place write)" % (kills, seen["whole"], seen["tail"], seen["damaged"]))


def phase_links(runner, work, kills):
    if not as_other_user():
        return "planted links: skipped (making another user's link needs root)"
    victim_dir = os.path.join(work, "victim")
    os.makedirs(victim_dir)
    victim = os.path.join(victim_dir, ".profile")
    with open(victim, "wb") as out:
        out.write(b"export PATH=/usr/bin\n")
    shared = os.path.join(work, "shared")
    os.makedirs(shared)
    os.chmod(shared, 0o1777)
    for name in ("phonelis", "confdat.dat", "diallog.log"):
        os.symlink(victim, os.path.join(shared, name))
        os.lchown(os.path.join(shared, name), NOBODY, NOBODY)
    for i in range(kills):
        runner.run_and_kill(shared, runner.random_moment() * 2)
        if open(victim, "rb").read() != b"export PATH=/usr/bin\n" or os.listdir(victim_dir) != [".profile"]:
            raise Damage("planted-link kill %d: the victim's file was changed" % i)
        if sorted(os.listdir(shared)) != ["confdat.dat", "diallog.log", "phonelis"] or \
                not all(os.path.islink(os.path.join(shared, n)) for n in os.listdir(shared)):
            raise Damage("planted-link kill %d: the links were replaced" % i)

    # Our own link in the shared directory is followed, and its target is always whole.
    own = os.path.join(work, "own")
    store = os.path.join(own, "store")
    fresh(store)
    os.chmod(own, 0o1777)
    os.symlink("store/phonelis", os.path.join(own, "phonelis"))
    longer = 0
    for i in range(kills):
        runner.run_and_kill(own, runner.random_moment())
        data = open(os.path.join(store, "phonelis"), "rb").read()
        if data not in (VERSION_A, VERSION_B):
            raise Damage("own-link kill %d: the target is neither whole version" % i)
        longer += data == VERSION_B
        if not os.path.islink(os.path.join(own, "phonelis")):
            raise Damage("own-link kill %d: the link was replaced" % i)

    # A link to a file not there yet: the file is made where it points.
    dangling = os.path.join(work, "dangling")
    os.makedirs(os.path.join(dangling, "store"))
    os.symlink("store/phonelis", os.path.join(dangling, "phonelis"))
    runner.run_and_kill(dangling, 0.5)
    made = os.path.join(dangling, "store", "phonelis")
    if not os.path.islink(os.path.join(dangling, "phonelis")) or not os.path.exists(made) or \
            not whole_directory_file(open(made, "rb").read()):
        raise Damage("the dangling link was not kept, or its target not made whole")
    return ("%d kills among another user's links in a sticky directory: their target unchanged, the links "
            "kept; %d kills through our own link there: the target whole (the longer version %d times), the "
            "link kept; a dangling link: its target made, the link kept" % (kills, kills, longer))


def phase_write_only(runner, work, kills):
    if not as_other_user():
        return "write-only phonelis: skipped (root reads any file; testing it needs another user)"
    d = os.path.join(work, "writeonly")
    fresh(d)
    os.chmod(d, 0o777)
    p = os.path.join(d, "phonelis")
    os.chown(p, NOBODY, NOBODY)
    os.chmod(p, 0o222)
    for i in range(kills):
        runner.run_and_kill(d, runner.random_moment() * 2, user=NOBODY)
        if open(p, "rb").read() != VERSION_A:
            raise Damage("write-only kill %d: phonelis was overwritten" % i)
    return "%d kills with a write-only phonelis: never overwritten" % kills


def phase_huge(runner, work):
    d = os.path.join(work, "huge")
    fresh(d)
    with open(os.path.join(d, "phonelis"), "r+b") as f:
        f.truncate(len(VERSION_A) + 70_000_000)  # 70 MB of junk after the 999 entries
    runner.run_and_kill(d, 0.5)
    data = open(os.path.join(d, "phonelis"), "rb").read(len(VERSION_B) + 1)
    if data not in (VERSION_A, VERSION_B):
        raise Damage("the huge phonelis lost its entries (now %d bytes)" % os.path.getsize(os.path.join(d, "phonelis")))
    return "a phonelis of 999 entries and 70 MB of junk: its 999 entries loaded and saved"


# ---- the commands: --import, --export vdir and --sync killed as they write ----
# Each runs the real dlv13 on a data directory of its own and is killed at a random moment; the
# data files must stay whole versions, every card of the folder a whole card, and what a killed
# run left must be gone after the next run, which must finish the work.

CARD_NEW = ("BEGIN:VCARD\r\nVERSION:4.0\r\nFN:Zed Newcomer\r\nTEL:555-0999\r\nEND:VCARD\r\n").encode()
# VERSION_A with the card's entry after the 999 (an import appends).
VERSION_A_IMPORTED = ("1000\r\n" + "".join(e + "\r\n" for e in ENTRIES) +
                      "Zed Newcomer".ljust(21) + "555-0999".ljust(30) + "".ljust(38) + "\r\n").encode()
# A folder of cards takes a fsync a card: the folder phases keep to 100 entries, so that the kills
# fall all through a run. Between the two every card is written again, and one removed or added.
FOLDER_A = ("100\r\n" + "".join(e + "\r\n" for e in ENTRIES[:100])).encode()
FOLDER_B = ("99\r\n" + "".join(e[:51] + ("moved %d" % i).ljust(38) + "\r\n" for i, e in enumerate(ENTRIES[:99]))).encode()
FOLDER_LINES = set(FOLDER_A.split(b"\r\n")[1:-1]) | set(FOLDER_B.split(b"\r\n")[1:-1])
COMMAND_TEMPORARY = re.compile(r"\.(phonelis~?|confdat\.dat|syncstate|.*\.vcf)\.[A-Za-z0-9]{6}")


def command_temporaries(folder):
    return sorted(n for n in os.listdir(folder) if COMMAND_TEMPORARY.fullmatch(n))


def whole_card_file(data):
    return data.startswith(b"BEGIN:VCARD\r\n") and data.endswith(b"END:VCARD\r\n") and data.count(b"BEGIN:VCARD") == \
        data.count(b"END:VCARD")


def run_command_and_kill(dlv, args, cwd, seconds=None):
    """Runs the command and kills it after `seconds`; None: lets it finish."""
    p = subprocess.Popen([dlv] + args, cwd=cwd, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                         stderr=subprocess.PIPE)
    if seconds is not None:
        time.sleep(seconds)
        p.send_signal(signal.SIGKILL)
    _, err = p.communicate(timeout=60)
    return p.returncode, err.decode(errors="replace")


def atomic_copy(data, path):
    with open(path + ".fault-run", "wb") as out:
        out.write(data)
    os.replace(path + ".fault-run", path)


def phase_command_import(runner, dlv, work, kills):
    d = os.path.join(work, "cmd-import")
    fresh(d)
    card = os.path.join(work, "newcomer.vcf")
    with open(card, "wb") as out:
        out.write(CARD_NEW)
    seen = dict(after=0, ended=0, temps_max=0)
    for i in range(kills):
        atomic_copy(VERSION_A, os.path.join(d, "phonelis"))
        status, err = run_command_and_kill(dlv, ["--dir", d, "--import", card], d, runner.rng.uniform(0.0003, 0.006))
        seen["ended"] += status != -signal.SIGKILL
        if status not in (0, -signal.SIGKILL):
            raise Damage("import %d: status %s: %s" % (i, status, err[-500:]))
        data = open(os.path.join(d, "phonelis"), "rb").read()
        if data == VERSION_A_IMPORTED:
            seen["after"] += 1
        elif data != VERSION_A:
            raise Damage("import kill %d: phonelis is neither whole version (%d bytes)" % (i, len(data)))
        backup = os.path.join(d, "phonelis~")
        if os.path.exists(backup) and open(backup, "rb").read() not in (VERSION_A, VERSION_A_IMPORTED):
            raise Damage("import kill %d: phonelis~ is neither whole version" % i)
        seen["temps_max"] = max(seen["temps_max"], len(command_temporaries(d)))
    before = set(command_temporaries(d))
    status, err = run_command_and_kill(dlv, ["--dir", d, "--import", card], d)
    if status != 0 or before & set(command_temporaries(d)):
        raise Damage("the import after the kills: status %s, temporaries left: %s %s"
                     % (status, sorted(before & set(command_temporaries(d))), err[-500:]))
    return ("%d kills of --import: phonelis one whole version every time (the imported one %d times, ended "
            "before the kill %d), at most %d temporary files after a kill, none left by the next import"
            % (kills, seen["after"], seen["ended"], seen["temps_max"]))


def phase_command_folder(runner, dlv, work, kills, sync):
    """--export vdir (or --sync) into a folder of cards, killed as it writes them."""
    what = "--sync" if sync else "--export vdir"
    d = os.path.join(work, "cmd-sync" if sync else "cmd-vdir")
    fresh(d, FOLDER_A)
    folder = os.path.join(d, "cards")
    args = ["--dir", d, "--sync", folder] if sync else ["--dir", d, "--export", "vdir", folder]
    seen = dict(cards_max=0, ended=0, temps_max=0, folder_version=0)
    for i in range(kills):
        # The other version each time: every card is written again.
        atomic_copy(FOLDER_B if i % 2 == 0 else FOLDER_A, os.path.join(d, "phonelis"))
        status, err = run_command_and_kill(dlv, args, d, runner.rng.uniform(0.001, 0.15))
        seen["ended"] += status != -signal.SIGKILL
        if status not in (0, -signal.SIGKILL):
            raise Damage("%s %d: status %s: %s" % (what, i, status, err[-500:]))
        data = open(os.path.join(d, "phonelis"), "rb").read()
        if not whole_directory_file(data) or not set(data.split(b"\r\n")[1:-1]) <= FOLDER_LINES:
            raise Damage("%s kill %d: phonelis is not whole, or holds an entry of neither version (%d bytes)"
                         % (what, i, len(data)))
        # The cards a killed run wrote look to the next one like the folder's own changes, which the
        # merge takes in: whole entries of the other version, counted.
        seen["folder_version"] += data != (FOLDER_B if i % 2 == 0 else FOLDER_A)
        if os.path.isdir(folder):
            names = [n for n in os.listdir(folder) if n.endswith(".vcf") and not n.startswith(".")]
            seen["cards_max"] = max(seen["cards_max"], len(names))
            for n in names:
                if not whole_card_file(open(os.path.join(folder, n), "rb").read()):
                    raise Damage("%s kill %d: the card %s is not whole" % (what, i, n))
            seen["temps_max"] = max(seen["temps_max"], len(command_temporaries(folder)) + len(command_temporaries(d)))
    before_folder = set(command_temporaries(folder)) if os.path.isdir(folder) else set()
    before_dir = set(command_temporaries(d))
    status, err = run_command_and_kill(dlv, args, d)
    left = (before_folder & set(command_temporaries(folder))) | (before_dir & set(command_temporaries(d)))
    if status != 0 or left:
        raise Damage("the %s after the kills: status %s, temporaries left: %s %s" % (what, status, sorted(left),
                                                                                  err[-500:]))
    cards = [n for n in os.listdir(folder) if n.endswith(".vcf") and not n.startswith(".")]
    want = int(open(os.path.join(d, "phonelis"), "rb").read().split(b"\r\n")[0])
    if len(cards) != want:
        raise Damage("the %s after the kills left %d cards for %d entries" % (what, len(cards), want))
    return ("%d kills of %s (99-100 entries, every card written again each run): phonelis whole every time (entries of the "
            "folder's version taken in %d times), every card whole (up to %d there, ended before the kill %d), at most %d "
            "temporary files after a kill, none left by the next run, which wrote one card an entry"
            % (kills, what, seen["folder_version"], seen["cards_max"], seen["ended"], seen["temps_max"]))


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument("build", help="a build directory holding dolvane_save_stress")
    ap.add_argument("--kills", type=int, default=1000, help="kills in the plain directory (the others take a fifth)")
    ap.add_argument("--seed", type=int, default=None)
    ap.add_argument("--sync-kills", type=int, default=200, help="kills during --sync at least")
    args = ap.parse_args()
    stress = os.path.abspath(os.path.join(args.build, "dolvane_save_stress"))
    if not os.access(stress, os.X_OK):
        sys.exit("no %s (build the tests first)" % stress)
    dlv = os.path.abspath(os.path.join(args.build, "dlv13"))
    if not os.access(dlv, os.X_OK):
        sys.exit("no %s (build the program first)" % dlv)
    seed = args.seed if args.seed is not None else random.randrange(1 << 30)
    runner = Runner(stress, random.Random(seed))
    work = tempfile.mkdtemp(prefix="dlv-faults.")
    os.chmod(work, 0o755)  # another user's runs must reach their folders
    started = time.monotonic()
    few = max(10, args.kills // 5)
    print("seed %d" % seed, flush=True)
    damaged = 0
    try:
        for phase in (lambda: phase_plain(runner, work, args.kills),
                      lambda: phase_full_disk(runner, work, few),
                      lambda: phase_file_limit(runner, work, few),
                      lambda: phase_read_only(runner, work, max(10, few // 4)),
                      lambda: phase_in_place(runner, work, few),
                      lambda: phase_links(runner, work, max(10, few // 4)),
                      lambda: phase_write_only(runner, work, max(10, few // 4)),
                      lambda: phase_huge(runner, work),
                      # The commands, killed as they write (--sync has a phase of its own below).
                      lambda: phase_command_import(runner, dlv, work, max(10, few // 2)),
                      lambda: phase_command_folder(runner, dlv, work, max(10, few // 2), sync=False),
                      lambda: fault_sync.phase_sync(args.build, runner.rng, work, max(args.sync_kills, few))):
            try:
                line = phase()
                if line:
                    print(line, flush=True)
            except (Damage, fault_sync.SyncDamage) as e:
                print("DAMAGE: %s" % e, flush=True)
                damaged += 1
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if damaged:
        print("%d phases found damage (seed %d)" % (damaged, seed))
        return 1
    print("no damage in %.0f s" % (time.monotonic() - started))
    return 0


if __name__ == "__main__":
    sys.exit(main())
