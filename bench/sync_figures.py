"""The time of `dlv13 --sync` on 1000 contacts, everything new and nothing changed, beside
`vdirsyncer sync` of the same folder to a Radicale collection on loopback, in the same run: each
round makes a fresh data directory, folder and collection, then times in turn dlv13's first sync
(1000 new cards), vdirsyncer's (1000 uploads), dlv13's second (nothing changed) and vdirsyncer's
second; the medians of all rounds are printed, and every figure behind them.

    python3 bench/sync_figures.py BUILD/dlv13 [ROUNDS]
"""
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
from sync_peers import Machine, Radicale, Skip, need_tools  # noqa: E402


def timed(machine, args):
    started = time.perf_counter()
    machine.run(args)
    return time.perf_counter() - started


def main():
    need_tools()
    dlv = os.path.abspath(sys.argv[1])
    rounds = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    readme = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "README.md")
    figures = {k: [] for k in ("dlv new", "vdirsyncer new", "dlv unchanged", "vdirsyncer unchanged")}
    for r in range(rounds):
        work = tempfile.mkdtemp(prefix="dlv-sync-bench.")
        server = Radicale(work)
        try:
            m = Machine(work, "bench", dlv, readme, server.url)
            m.write_phonelis([(f"Person {i:04d}", f"212-555-{i:04d}", "cell: notes for entry %d" % i) for i in range(1000)])
            os.makedirs(m.folder)
            figures["dlv new"].append(timed(m, [dlv, "--sync", m.folder]))
            m.vdirsyncer("discover")
            figures["vdirsyncer new"].append(timed(m, ["vdirsyncer", "sync"]))
            figures["dlv unchanged"].append(timed(m, [dlv, "--sync", m.folder]))
            figures["vdirsyncer unchanged"].append(timed(m, ["vdirsyncer", "sync"]))
            assert len(server.cards()) == 1000, len(server.cards())
        finally:
            server.stop()
            shutil.rmtree(work, ignore_errors=True)
    cpus = os.cpu_count()
    print(f"sync of 1000 contacts, {rounds} rounds, {cpus} cores ({time.strftime('%Y-%m-%d')}); seconds, median (all runs)")
    for what, runs in figures.items():
        print(f"  {what:22s} {statistics.median(runs):8.3f}   ({', '.join(f'{x:.3f}' for x in runs)})")


if __name__ == "__main__":
    try:
        main()
    except Skip as s:
        print(f"cannot measure: {s}")
        sys.exit(1)
