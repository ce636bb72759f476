#!/usr/bin/env python3
"""The node host's start-up whatever the working directory holds, side by side.

    bench/node_start.py [KAVLORN_JS] [--rounds N]

KAVLORN_JS defaults to build/web/kavlorn.js. Three working directories: an empty one, a tree
of 10,000 files of 1 KB (100 folders of 100), and one beside a 60 MB file. Each round runs
`node KAVLORN_JS` once in each, in a fresh random order, with the answers of a run that names a
missing file ("File not found"), so the figure is the start and one look-up. The script prints
per directory the median wall time, its ratio to the empty directory's, and the peak RSS (the
largest of every round, from wait4). Targets: at most 1.2x the empty directory's time for the
tree and at most 64 MB of peak RSS beside the 60 MB file.
"""

import argparse
import os
import random
import statistics
import subprocess
import sys
import tempfile
import time

TARGET_RATIO = 1.2
TARGET_RSS_MB = 64
ANSWERS = b"\r\nnosuch.dat\r\n"
DONE = b"File not found"


def make_dirs(root):
    empty = os.path.join(root, "empty")
    tree = os.path.join(root, "tree")
    big = os.path.join(root, "big")
    os.mkdir(empty)
    block = b"1 2\r\n" * 204 + b"1234"
    for folder in range(100):
        path = os.path.join(tree, f"d{folder:02d}")
        os.makedirs(path)
        for name in range(100):
            with open(os.path.join(path, f"f{name:02d}.dat"), "wb") as out:
                out.write(block)
    os.mkdir(big)
    # Written in pieces: a child's peak RSS counts this process's, which it
    # was forked from.
    with open(os.path.join(big, "big.dat"), "wb") as out:
        for _ in range(60):
            out.write(os.urandom(1000 * 1000))
    return {"empty": empty, "10,000 files": tree, "a 60 MB file": big}


def run_once(kavlorn_js, cwd, answers):
    """Wall seconds and peak RSS in MB of one run."""
    answers.seek(0)
    start = time.perf_counter()
    child = subprocess.Popen(["node", kavlorn_js], cwd=cwd, stdin=answers,
                             stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    out = child.stdout.read()
    _, status, usage = os.wait4(child.pid, 0)
    elapsed = time.perf_counter() - start
    child.returncode = status
    if DONE not in out:
        sys.exit(f"unexpected output in {cwd}: {out[-120:]!r}")
    return elapsed, usage.ru_maxrss / 1024


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("kavlorn_js", nargs="?", default="build/web/kavlorn.js")
    parser.add_argument("--rounds", type=int, default=21)
    args = parser.parse_args()
    kavlorn_js = os.path.abspath(args.kavlorn_js)
    with tempfile.TemporaryDirectory() as root, tempfile.TemporaryFile() as answers:
        answers.write(ANSWERS)
        dirs = make_dirs(root)
        times = {name: [] for name in dirs}
        peaks = {name: 0.0 for name in dirs}
        for _ in range(args.rounds):
            order = list(dirs)
            random.shuffle(order)
            for name in order:
                elapsed, rss = run_once(kavlorn_js, dirs[name], answers)
                times[name].append(elapsed)
                peaks[name] = max(peaks[name], rss)
    base = statistics.median(times["empty"])
    failed = False
    print(f"{'working directory':<16} {'median ms':>10} {'x empty':>8} {'peak RSS MB':>12}")
    for name in dirs:
        median = statistics.median(times[name])
        print(f"{name:<16} {median * 1000:>10.1f} {median / base:>8.2f} {peaks[name]:>12.1f}")
    if statistics.median(times["10,000 files"]) / base > TARGET_RATIO:
        print(f"the tree takes more than {TARGET_RATIO}x the empty directory's time")
        failed = True
    if peaks["a 60 MB file"] > TARGET_RSS_MB:
        print(f"beside the 60 MB file the peak RSS passes {TARGET_RSS_MB} MB")
        failed = True
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
