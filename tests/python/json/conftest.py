import os
import subprocess

import pytest

from Quorvi.Json import Missive


@pytest.fixture
def printer():
    """A simulated printer with stored configurations; gives its address. Requests in this
    process wait out a tenth of their windows meanwhile."""
    process = subprocess.Popen([os.environ["QUORVI_CONFIG_PRINTER"]], stdin=subprocess.PIPE,
                               stdout=subprocess.PIPE, text=True)
    try:
        line = process.stdout.readline()
        assert line.startswith("listening on 127."), line
        Missive._set_clock_speed(10)
        yield line.split()[-1]
    finally:
        Missive._set_clock_speed(None)
        process.stdin.close()
        process.wait(10)
