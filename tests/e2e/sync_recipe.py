"""The README's sync recipe as written, from fresh homes: Radicale on loopback, two machines with
vdirsyncer configured from the README's own text, a phone on the server; then khard lists the
contacts and mutt's query reads --mutt-query as the README's mutt recipe sets it."""
import os
import re
import shutil
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from sync_peers import Machine, Phone, Radicale, Skip, main_wrapper, need_tools, uid_of  # noqa: E402

ZOE = ("BEGIN:VCARD\r\nVERSION:3.0\r\nUID:zoe-on-the-phone\r\nFN:Zoë Saldaña de la Cruz-Villanueva\r\n"
       "N:de la Cruz-Villanueva;Zoë;Saldaña;;\r\nTEL;TYPE=CELL:+1 310 555 0147\r\nitem1.TEL:310-555-0101\r\n"
       "item1.X-ABLabel:Studio\r\nEMAIL;TYPE=INTERNET:zoe@example.com\r\nPHOTO;ENCODING=b;TYPE=JPEG:AAECAwQFBgcICQoLDA0ODxAREhMUFRYXGBkaGxwdHh8=\r\n"
       "NOTE:agent: Mel\r\nEND:VCARD\r\n")


def check(cond, message):
    if not cond:
        raise AssertionError(message)


def cycle(m):
    """What the README says to run, on one machine."""
    m.vdirsyncer("sync")
    m.sync()
    m.vdirsyncer("sync")


def mutt_to_line(machine, work, query_command, text):
    """mutt's own query: Q, the text, m on the first match; the To: line it fills in."""
    if shutil.which("mutt") is None or shutil.which("tmux") is None:
        raise Skip("mutt or tmux is not installed (./test.sh installs them)")
    mbox = os.path.join(work, "empty.mbox")
    open(mbox, "w").close()
    rc = os.path.join(work, "muttrc")
    with open(rc, "w") as f:
        f.write(f"set query_command = \"{query_command}\"\nset mbox_type=mbox\nset folder={work}\n"
                "set sendmail=/bin/true\nset editor=/bin/true\nset edit_headers=no\nset askcc=no\n"
                "set charset=utf-8\nset sort=date\n")
    sock = f"dlv-mutt-{os.getpid()}"
    tmux = ["tmux", "-L", sock]
    env = dict(machine.env, TERM="xterm-256color", LANG="C.UTF-8")
    env["PATH"] = os.path.dirname(machine.dlv_path) + ":" + env["PATH"]
    env.pop("LC_ALL", None)
    subprocess.run(tmux + ["-f", "/dev/null", "new-session", "-d", "-x", "100", "-y", "30",
                           "mutt", "-n", "-F", rc, "-f", mbox], env=env, check=True)
    try:
        def screen():
            return subprocess.run(tmux + ["capture-pane", "-p"], capture_output=True, text=True).stdout

        def wait(pattern, what):
            for _ in range(200):
                s = screen()
                if re.search(pattern, s):
                    return s
                time.sleep(0.05)
            raise AssertionError(f"mutt never showed {what}:\n{screen()}")

        wait(r"Mutt|q:Quit", "its index")
        subprocess.run(tmux + ["send-keys", "Q"], check=True)
        wait(r"Query: ?", "the query prompt")
        subprocess.run(tmux + ["send-keys", "-l", text], check=True)
        subprocess.run(tmux + ["send-keys", "Enter"], check=True)
        menu = wait(r"zoe@example\.com", "the query's results")
        subprocess.run(tmux + ["send-keys", "m"], check=True)
        s = wait(r"To: .*\S", "the To: prompt")
        line = next(l for l in s.splitlines() if l.startswith("To: "))
        return line.strip(), menu
    finally:
        subprocess.run(tmux + ["kill-server"], capture_output=True)


def run():
    need_tools()
    dlv = os.path.abspath(sys.argv[1])
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "README.md")
    work = tempfile.mkdtemp(prefix="dlv-sync-")
    server = Radicale(work)
    try:
        phone = Phone(server.url)
        ann = Machine(work, "ann", dlv, readme, server.url)
        office = Machine(work, "office", dlv, readme, server.url)
        ann.write_phonelis([("Ann Lee", "(212) 555-0100", "cell"), ("José Müller", "+44 20 7946 0958", "cousin"),
                            ("Smith Bob", "X9,555-1212", "dial without the prefix")])
        # The README's first steps, on a home that has never synced.
        ann.sync()
        ann.vdirsyncer("discover")
        ann.vdirsyncer("sync")
        check(len(server.cards()) == 3, f"the server holds {len(server.cards())} cards, not 3")
        # The second machine has no phonebook yet.
        office.vdirsyncer("discover")
        office.vdirsyncer("sync")
        office.sync()
        check(sorted(office.phonelis()) == sorted(ann.phonelis()), f"the second machine's phonebook: {office.phonelis()}")

        # A contact added on the phone reaches both machines, one entry a number with its kind.
        phone.put("zoe-on-the-phone.vcf", ZOE)
        cycle(ann)
        cycle(office)
        zoe = [e for e in ann.phonelis() if e[0].startswith("Zo")]
        check(zoe == [("Zoë Saldaña de la Cru", "+1 310 555 0147", "cell: agent: Mel"),
                      ("Zoë Saldaña de la Cru", "310-555-0101", "Studio: agent: Mel")], f"the phone's contact came in as {zoe}")
        check(sorted(office.phonelis()) == sorted(ann.phonelis()), "the two machines differ")

        # khard lists the same contacts, with every number.
        khard_conf = os.path.join(work, "khard.conf")
        with open(khard_conf, "w") as f:
            f.write(f"[addressbooks]\n[[book]]\npath = {ann.folder}\n[general]\ndefault_action = list\n"
                    "editor = /bin/true\nmerge_editor = /bin/true\n")
        phones = ann.run(["khard", "-c", khard_conf, "phone", "--parsable"]).stdout
        names = sorted({line.split("\t")[1] for line in phones.splitlines()})
        check(names == ["Ann Lee", "José Müller", "Smith Bob", "Zoë Saldaña de la Cruz-Villanueva"], f"khard names: {names}")
        digits = sorted(re.sub(r"\D", "", line.split("\t")[0]).removeprefix("1") for line in phones.splitlines())
        ours = sorted(re.sub(r"\D", "", e[1]).removeprefix("1") for e in ann.phonelis())
        check(digits == ours, f"khard's numbers {digits} against the phonebook's {ours}")

        # mutt, set up as the README says, gets the phone's mail address and the whole name.
        m = re.search(r'set query_command = "(.*)"', open(readme, encoding="utf-8").read())
        check(m is not None, "the README has no mutt query_command")
        to, menu = mutt_to_line(ann, work, m.group(1).replace('"', '\\"'), "zo")
        check(to == "To: Zoë Saldaña de la Cruz-Villanueva <zoe@example.com>", f"mutt's To: line: {to!r}\n{menu}")

        # The phone changes a number: the same entry changes, nothing doubles (vdirsyncer would abort
        # on two cards with one UID).
        phone.put("zoe-on-the-phone.vcf", ZOE.replace("310-555-0101", "310-555-0199"))
        cycle(ann)
        cycle(office)
        zoe = [e for e in office.phonelis() if e[0].startswith("Zo")]
        check([e[1] for e in zoe] == ["+1 310 555 0147", "310-555-0199"], f"after the phone's edit: {zoe}")
        uids = [uid_of(c) for c in server.cards().values()]
        check(len(uids) == len(set(uids)) == 4, f"the server's UIDs: {uids}")

        # A note edited on a machine by another program: the card keeps its whole name and all else.
        entries = ann.phonelis()
        entries = [(n, num, "cell: agent: Mel, call first" if num == "+1 310 555 0147" else no) for n, num, no in entries]
        ann.write_phonelis(entries)
        cycle(ann)
        card = server.cards()["zoe-on-the-phone.vcf"]
        for kept in ("FN:Zoë Saldaña de la Cruz-Villanueva\r\n", "item1.X-ABLabel:Studio\r\n", "PHOTO;ENCODING=b",
                     "EMAIL;TYPE=INTERNET:zoe@example.com\r\n", "NOTE:agent: Mel\\, call first\r\n"):
            # Radicale writes cards again its own way (property order, names in capitals).
            check(kept.lower() in card.lower(), f"the server's card lost {kept!r}:\n{card}")

        # A card that khard adds in the folder stays there and comes in.
        ann.run(["khard", "-c", khard_conf, "new", "-a", "book"],
                stdin="First name : Łucja\nLast name : Kowalska\nPhone :\n    cell : +48 601 234 567\n")
        cycle(ann)
        check(any(e[0] == "Lucja Kowalska" for e in ann.phonelis()), f"khard's card did not come in: {ann.phonelis()}")
        check(any("Kowalska" in c for c in server.cards().values()), "khard's card did not reach the server")

        # Deleted on the phone: gone from both machines, and it stays gone.
        phone.delete("zoe-on-the-phone.vcf")
        for _ in range(2):
            cycle(ann)
            cycle(office)
        for m_ in (ann, office):
            check(not any(e[0].startswith("Zo") for e in m_.phonelis()), f"{m_.name} still has the deleted contact")
        check(not any("Zo" in c for c in server.cards().values()), "the deleted contact came back to the server")
        print("the README's sync recipe with Radicale, vdirsyncer, khard and mutt: all checks passed")
    finally:
        server.stop()
        shutil.rmtree(work, ignore_errors=True)


if __name__ == "__main__":
    main_wrapper(run)
