#!/usr/bin/env python3
"""A key that comes in the same burst as the terminal's answer to the cursor query is a key.

    key_behind_cursor_answer.py PROGRAM [ARGUMENT...]

PROGRAM runs in a pseudo-terminal of its own (80x25). When it asks for the cursor, the answer
and an Enter go to it in one write: the Enter answers the first prompt, so the file-name prompt
follows. Ctrl-C there is the break, and a key ends the wait after it (typed again until the
program takes it: it drops what comes before its pause ends). Every wait has a deadline.
Exit status 0 when the program behaved so, 1 otherwise.
"""

import fcntl
import os
import pty
import select
import struct
import sys
import termios
import time

WAIT_SECONDS = 8
QUERY = b"\x1b[6n"


def main():
    pid, master = pty.fork()
    if pid == 0:
        os.execvp(sys.argv[1], sys.argv[1:])
    fcntl.ioctl(master, termios.TIOCSWINSZ, struct.pack("HHHH", 25, 80, 0, 0))
    seen = b""

    def wait_for(text):
        nonlocal seen
        deadline = time.monotonic() + WAIT_SECONDS
        while text not in seen:
            left = deadline - time.monotonic()
            if left <= 0 or not select.select([master], [], [], left)[0]:
                sys.exit(f"FAIL: no {text!r} within {WAIT_SECONDS} s; the program wrote {seen[-300:]!r}")
            try:
                seen += os.read(master, 4096)
            except OSError:
                sys.exit(f"FAIL: the program ended before {text!r}; it wrote {seen[-300:]!r}")

    wait_for(QUERY)
    os.write(master, b"\x1b[1;1R\r")
    wait_for(b"Filename containing x-y data in 2-column format: ")
    os.write(master, b"\x03")
    wait_for(b"Hit any key to return to system")
    deadline = time.monotonic() + WAIT_SECONDS
    while time.monotonic() < deadline:
        os.write(master, b"x")
        done, status = os.waitpid(pid, os.WNOHANG)
        if done:
            if os.waitstatus_to_exitcode(status) != 0:
                sys.exit(f"FAIL: exit status {os.waitstatus_to_exitcode(status)}")
            print("ok   key_behind_cursor_answer")
            return 0
        if select.select([master], [], [], 0.1)[0]:
            try:
                os.read(master, 4096)
            except OSError:
                pass
    os.kill(pid, 9)
    sys.exit("FAIL: the program did not end after the key")


if __name__ == "__main__":
    sys.exit(main())
