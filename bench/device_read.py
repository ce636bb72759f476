#!/usr/bin/env python3
"""The cost per byte of reading a FIFO fed at full speed, with a terminal on standard input
against standard input redirected, side by side.

    bench/device_read.py [KAVLORN] [--rounds N] [--kib K]

KAVLORN defaults to build/bench/kavlorn. The FIFO carries 1000 pairs padded with blanks to
K KiB in all (1024 by default); a writer fills it as fast as kavlorn takes the bytes. Each round
runs kavlorn once with its standard streams redirected (the answers from a pipe, the output to
/dev/null) and once in a pseudo-terminal of its own that answers the cursor query and types the
answers, in an order that alternates from round to round. The figure is kavlorn's CPU time
(user and system, from wait4) divided by the bytes of the FIFO; the script prints the medians
and their ratio, terminal over redirected. Target: at most 1.2.
"""

import argparse
import fcntl
import os
import pty
import select
import signal
import statistics
import struct
import sys
import tempfile
import termios

TARGET_RATIO = 1.2
PAIRS = 1000
FIFO = "points.ff"
ANSWERS = b"\r" + FIFO.encode() + b"\r"
DONE = b"Number of points read =  1000 "
CURSOR_QUERY = b"\x1b[6n"


def make_data(total_bytes):
    """PAIRS lines 'x y' with blanks before them, total_bytes in all."""
    line_length = total_bytes // PAIRS
    lines = []
    for i in range(PAIRS):
        pair = f"{i} {2 * i + 3}\r\n"
        lines.append(" " * (line_length - len(pair)) + pair)
    return "".join(lines).encode()


def start_writer(work, data):
    """A child that opens the FIFO for writing and writes data, then ends."""
    pid = os.fork()
    if pid == 0:
        try:
            fd = os.open(os.path.join(work, FIFO), os.O_WRONLY)
            view = memoryview(data)
            while view:
                view = view[os.write(fd, view):]
        finally:
            os._exit(0)
    return pid


def reap(pid):
    _, status, usage = os.wait4(pid, 0)
    return status, usage.ru_utime + usage.ru_stime


def run_redirected(kavlorn, work, data):
    read_end, write_end = os.pipe()
    os.write(write_end, ANSWERS)
    os.close(write_end)
    output = os.open(os.path.join(work, "redirected.out"), os.O_WRONLY | os.O_CREAT | os.O_TRUNC)
    writer = start_writer(work, data)
    pid = os.fork()
    if pid == 0:
        os.chdir(work)
        os.dup2(read_end, 0)
        os.dup2(output, 1)
        os.execv(kavlorn, [kavlorn])
    os.close(read_end)
    os.close(output)
    status, cpu = reap(pid)
    reap(writer)
    with open(os.path.join(work, "redirected.out"), "rb") as out:
        if status != 0 or DONE not in out.read():
            sys.exit(f"device_read.py: the redirected run failed (status {status})")
    return cpu


def run_in_terminal(kavlorn, work, data):
    """kavlorn in a pty that is its controlling terminal, 80 by 25."""
    writer = start_writer(work, data)
    pid, master = pty.fork()
    if pid == 0:
        os.chdir(work)
        os.execv(kavlorn, [kavlorn])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""
    typed = False
    while True:
        ready, _, _ = select.select([master], [], [], 10)
        if not ready:
            os.kill(pid, signal.SIGKILL)
            sys.exit("device_read.py: the terminal run stalled:\n" + seen[-400:].decode("latin-1"))
        try:
            chunk = os.read(master, 65536)
        except OSError:  # the terminal's other side has closed: the run is over
            break
        if not chunk:
            break
        seen += chunk
        if CURSOR_QUERY in chunk:
            os.write(master, b"\x1b[1;1R")
        if not typed and b"(Y/n)? " in seen:
            os.write(master, ANSWERS)
            typed = True
    status, cpu = reap(pid)
    reap(writer)
    os.close(master)
    if status != 0 or DONE not in seen:
        sys.exit(f"device_read.py: the terminal run failed (status {status})")
    return cpu


def main():
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser = argparse.ArgumentParser()
    parser.add_argument("kavlorn", nargs="?", default=os.path.join(root, "build/bench/kavlorn"))
    parser.add_argument("--rounds", type=int, default=15)
    parser.add_argument("--kib", type=int, default=1024)
    args = parser.parse_args()
    kavlorn = os.path.abspath(args.kavlorn)
    data = make_data(args.kib * 1024)
    with tempfile.TemporaryDirectory() as work:
        os.mkfifo(os.path.join(work, FIFO))
        costs = {"redirected": [], "terminal": []}
        runs = {"redirected": run_redirected, "terminal": run_in_terminal}
        for round_number in range(args.rounds):
            order = ["redirected", "terminal"]
            if round_number % 2:
                order.reverse()
            for mode in order:
                cpu = runs[mode](kavlorn, work, data)
                costs[mode].append(cpu / len(data) * 1e9)
    redirected = statistics.median(costs["redirected"])
    terminal = statistics.median(costs["terminal"])
    ratio = terminal / redirected
    print(f"kavlorn:    {kavlorn}")
    print(f"FIFO:       {len(data)} bytes, {PAIRS} pairs; {args.rounds} rounds")
    print(f"redirected: median {redirected:.1f} ns of CPU per byte")
    print(f"terminal:   median {terminal:.1f} ns of CPU per byte")
    verdict = "met" if ratio <= TARGET_RATIO else "MISSED"
    print(f"terminal / redirected: {ratio:.2f} (at most {TARGET_RATIO}): {verdict}")
    return 0 if ratio <= TARGET_RATIO else 1


if __name__ == "__main__":
    sys.exit(main())
