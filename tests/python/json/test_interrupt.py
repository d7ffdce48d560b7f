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
# how far its address space grew after the first interrupt, then ends.
PROGRAM = r"""
import signal, sys
from Quorvi.Json import Missive


class Interrupted(Exception):
    pass


def interrupt(signum, frame):
    raise Interrupted


def address_space():
    with open("/proc/self/status") as status:
        for line in status:
            if line.startswith("VmSize:"):
                return int(line.split()[1]) * 1024


host, count, window = sys.argv[1], int(sys.argv[2]), float(sys.argv[3])
link = Missive.TcpComm(host, 3007)
link.open()
comm = Missive.JsonComm(link, Missive.CommType.TCP_COMM)
signal.signal(signal.SIGALRM, interrupt)
start = None
for _ in range(count):
    try:
        signal.setitimer(signal.ITIMER_REAL, 0.01)
        comm.send_and_wait_for_response('{"Command": "Sys.Info"}', int(window * 1000))
        sys.exit("a request ended without its interrupt")
    except Interrupted:
        pass
    if start is None:
        start = address_space()
print(address_space() - start, flush=True)
"""


def test_interrupted_requests_leave_nothing_lasting(printer):
    process = subprocess.Popen([sys.executable, "-c", PROGRAM, printer, str(INTERRUPTS), str(WINDOW)],
                               stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        grown = process.stdout.readline()
        done = time.monotonic()
        assert grown, process.stderr.read()[-2000:]
        assert int(grown) < 64 * 2**20, f"the address space grew by {int(grown) >> 20} MB"
        # Fifteen windows: generous for one, far short of one per interrupt.
        _, errors = process.communicate(timeout=15 * WINDOW)
        assert process.returncode == 0, errors[-2000:]
        assert time.monotonic() - done < 15 * WINDOW
    except subprocess.TimeoutExpired:
        pytest.fail(f"the program still ran {15 * WINDOW} s after its last interrupt")
    finally:
        process.kill()
        process.communicate()
