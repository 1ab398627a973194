"""The peers of a phonebook sync, for the end-to-end tests: a Radicale server on loopback, machines
with a home of their own (vdirsyncer configured as the README says, a data directory for dlv13),
and a phone that talks to the server with plain HTTP PUT and DELETE."""
import base64
import os
import re
import shutil
import socket
import subprocess
import sys
import time
import urllib.error
import urllib.request

PY = "/usr/bin/python3"  # Debian's, where radicale and vdirsyncer are installed
AUTH = "Basic " + base64.b64encode(b"ann:any").decode()


class Skip(Exception):
    pass


def need_tools():
    for tool in ("vdirsyncer", "khard"):
        if shutil.which(tool) is None:
            raise Skip(f"{tool} is not installed (./test.sh installs it)")
    if subprocess.run([PY, "-c", "import radicale"], capture_output=True).returncode != 0:
        raise Skip("radicale is not installed (./test.sh installs it)")


class Radicale:
    def __init__(self, work):
        s = socket.socket()
        s.bind(("127.0.0.1", 0))
        self.port = s.getsockname()[1]
        s.close()
        self.url = f"http://127.0.0.1:{self.port}"
        self.storage = os.path.join(work, "storage")
        os.makedirs(self.storage)
        self.log = open(os.path.join(work, "radicale.log"), "w")
        self.proc = subprocess.Popen(
            [PY, "-m", "radicale", "--server-hosts", f"127.0.0.1:{self.port}", "--storage-filesystem-folder",
             self.storage, "--auth-type", "none", "--logging-level", "warning"],
            stdout=self.log, stderr=subprocess.STDOUT)
        for _ in range(200):
            try:
                urllib.request.urlopen(self.url + "/.web/", timeout=1)
                return
            except (urllib.error.URLError, ConnectionError, OSError):
                if self.proc.poll() is not None:
                    raise Skip("radicale did not start: " + open(self.log.name).read()[-300:])
                time.sleep(0.05)
        raise Skip(f"radicale did not answer on {self.url}")

    def stop(self):
        self.proc.terminate()
        try:
            self.proc.wait(5)
        except subprocess.TimeoutExpired:
            self.proc.kill()
        self.log.close()

    def collection(self):
        return os.path.join(self.storage, "collection-root", "ann", "phonebook")

    def cards(self):
        """The server's cards: file name -> text."""
        folder = self.collection()
        if not os.path.isdir(folder):
            return {}
        return {n: unfold(open(os.path.join(folder, n), encoding="utf-8", newline="").read())
                for n in sorted(os.listdir(folder)) if n.endswith(".vcf")}


def unfold(card):
    """A card's lines as one line a property (writers fold at 75 octets)."""
    return re.sub(r"\r?\n[ \t]", "", card)


def readme_config(readme, url, home):
    """vdirsyncer's configuration exactly as the README gives it, with the test's server and a
    password that needs no password store."""
    text = open(readme, encoding="utf-8").read()
    m = re.search(r"```ini\n(# ~/.config/vdirsyncer/config\n.*?)```", text, re.S)
    if not m:
        raise AssertionError("the README has no vdirsyncer configuration block")
    conf = m.group(1)
    conf = re.sub(r'(?m)^url = .*$', f'url = "{url}/"', conf)
    conf = re.sub(r'(?m)^password\.fetch = .*$', 'password = "any"', conf)
    conf = conf.replace("~/", home + "/")
    return conf


class Machine:
    def __init__(self, work, name, dlv, readme, url):
        self.name = name
        self.home = os.path.join(work, name)
        self.data = os.path.join(self.home, "phone")
        os.makedirs(os.path.join(self.home, ".config", "vdirsyncer"))
        os.makedirs(self.data)
        with open(os.path.join(self.home, ".config", "vdirsyncer", "config"), "w") as f:
            f.write(readme_config(readme, url, self.home))
        self.folder = os.path.join(self.home, ".contacts", "phonebook")
        self.dlv_path = dlv
        self.env = dict(os.environ, HOME=self.home, DOLVANE_HOME=self.data, LC_ALL="C.UTF-8", DOLVANE_REGION="US")

    def run(self, args, stdin=None, check=True):
        r = subprocess.run(args, env=self.env, cwd=self.home, input=stdin, capture_output=True, text=True, timeout=120)
        if check and r.returncode != 0:
            raise AssertionError(f"{self.name}: {' '.join(args)} exited {r.returncode}:\n{r.stdout}{r.stderr}")
        return r

    def dlv(self, *args, check=True):
        return self.run([self.dlv_path, *args], check=check)

    def sync(self):
        return self.dlv("--sync", self.folder)

    def vdirsyncer(self, *args):
        return self.run(["vdirsyncer", *args], stdin="y\n" * 20 if args and args[0] == "discover" else None)

    def phonelis(self):
        path = os.path.join(self.data, "phonelis")
        if not os.path.exists(path):
            return []
        data = open(path, "rb").read()
        count = int(data.split(b"\r\n", 1)[0] or 0)
        out = []
        for i in range(count):
            e = data[data.index(b"\r\n") + 2 + 91 * i:][:89].decode("cp437")
            out.append((e[:21].rstrip(), e[21:51].rstrip(), e[51:].rstrip()))
        return out

    def write_phonelis(self, entries):
        with open(os.path.join(self.data, "phonelis"), "wb") as f:
            f.write(b"%d\r\n" % len(entries))
            for name, number, notes in entries:
                f.write(name.ljust(21).encode("cp437") + number.ljust(30).encode("cp437") +
                        notes.ljust(38).encode("cp437") + b"\r\n")

    def cards(self):
        if not os.path.isdir(self.folder):
            return {}
        return {n: unfold(open(os.path.join(self.folder, n), encoding="utf-8", newline="").read())
                for n in sorted(os.listdir(self.folder)) if n.endswith(".vcf")}


class Phone:
    """A phone's contacts app: whole cards PUT to the server, and DELETE."""

    def __init__(self, url):
        self.base = url + "/ann/phonebook/"

    def _call(self, method, href, data=None):
        req = urllib.request.Request(self.base + href, data=data, method=method,
                                     headers={"Content-Type": "text/vcard; charset=utf-8", "Authorization": AUTH})
        try:
            urllib.request.urlopen(req, timeout=30).read()
        except urllib.error.HTTPError as e:
            if not (method == "DELETE" and e.code == 404):
                raise

    def put(self, href, card):
        self._call("PUT", href, card.encode("utf-8"))

    def delete(self, href):
        self._call("DELETE", href)


def uid_of(card):
    m = re.search(r"(?m)^UID:(.*?)\r?$", card)
    return m.group(1) if m else None


def main_wrapper(run):
    """Runs a test function, turning Skip into the suite's status 77."""
    try:
        run()
    except Skip as s:
        print(f"SKIP: {s}")
        sys.exit(77)
    except AssertionError as e:
        print(f"FAIL: {e}", file=sys.stderr)
        sys.exit(1)
