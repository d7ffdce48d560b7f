"""A request that a signal handler interrupts costs nothing lasting: its worker goes when the
request's window ends, and a program that ends after many interrupts waits for one window at
most, not one per interrupt."""

import os
import subprocess
import sys
import time

import pytest

pytestmark = pytest.mark.skipif(not os.environ.get("QUORVI_CONFIG_PRINTER"),
                                reason="QUORVI_CONFIG_PRINTER names no simulator program")

INTERRUPTS = 50
WINDOW = 2.0   # seconds of real time that each request waits out

# Each request is interrupted 10 ms after it began, by a handler that raises; the program prints
# how many more threads it has after the interrupts than before the first request, then ends.
# Threads are counted from their creation on (not by their names, which each thread gives itself
# once it runs), and those that have begun to exit are left out: the figure does not depend on when
# a thread first runs, as the address space does (a thread's first allocation reserves a 64 MB
# malloc arena).
PROGRAM = r"""
import os, signal, sys
from Quorvi.Json import Missive


class Interrupted(Exception):
    pass


def interrupt(signum, frame):
    raise Interrupted


def threads():
    count = 0
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/stat") as stat:
                flags = int(stat.read().rsplit(")", 1)[1].split()[6])
        except (FileNotFoundError, ProcessLookupError):
            continue   # ended meanwhile
        count += not flags & 0x4   # PF_EXITING
    return count


host, count, window = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
link = Missive.TcpComm(host, 3007)
link.open()
comm = Missive.JsonComm(link, Missive.CommType.TCP_COMM)
signal.signal(signal.SIGALRM, interrupt)
before = threads()
for _ in range(count):
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.01)
        comm.send_and_wait_for_response('{"Command": "Sys.Info"}', int(window * 1000))
        sys.exit("a request ended without its interrupt")
    except Interrupted:
        pass
print(threads() - before, flush=True)
"""


def test_interrupted_requests_leave_nothing_lasting(printer):
    process = subprocess.Popen([sys.executable, "-c", PROGRAM, printer, str(INTERRUPTS), str(WINDOW)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        grown = process.stdout.readline()
        done = time.monotonic()
        assert grown, process.stderr.read()[-2000:]
        # The worker of the request under way when the first interrupt came waits out its window;
        # one that has just ended may not have begun to exit, and the transport may keep a thread
        # of its own. A thread kept per interrupt would make about INTERRUPTS.
        assert int(grown) <= 4, f"{int(grown)} threads more after {INTERRUPTS} interrupted requests"
        # Fifteen windows: generous for one, far short of one per interrupt.
        _, errors = process.communicate(timeout=15 * WINDOW)
        assert process.returncode == 0, errors[-2000:]
        assert time.monotonic() - done < 15 * WINDOW
    except subprocess.TimeoutExpired:
        pytest.fail(f"the program still ran {15 * WINDOW} s after its last interrupt")
    finally:
        process.kill()
        process.communicate()
