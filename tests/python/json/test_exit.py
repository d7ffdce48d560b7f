"""Programs that end while the package's objects are alive and busy end cleanly: requests under
way on other threads, threads waiting on channels and stop signals, stores never disposed."""

import os
import subprocess
import sys

import pytest

pytestmark = pytest.mark.skipif(not os.environ.get("QUORVI_CONFIG_PRINTER"),
                                reason="QUORVI_CONFIG_PRINTER names no simulator program")

BUSY = """
import sys, threading, time
from Quorvi.Json import Missive
from Quorvi.Json.Conduit import Conduit
from Quorvi.Json.ProfileStore import ProfileStore
from Quorvi.Json.StopSignal import StopSignal

host = sys.argv[1]
store = ProfileStore(comm_descriptor=host)
threading.Thread(target=store.get_all_config, daemon=True).start()
link = Missive.TcpComm(host, 3007)
link.open()
comm = Missive.JsonComm(link, Missive.CommType.TCP_COMM)
threading.Thread(target=comm.send_and_wait_for_response, args=('{"Command": "Sys.Info"}', 3000),
                 daemon=True).start()
channel = Conduit()
threading.Thread(target=channel.receive, daemon=True).start()
signal = StopSignal()
threading.Thread(target=signal.wait_for_cancellation, daemon=True).start()
kept = ProfileStore(comm_descriptor=host)   # never disposed


class SlowToGo:
    # Goes while the interpreter shuts down: the other threads ask for the GIL back meanwhile.
    def __del__(self, sleep=time.sleep):
        sleep(0.3)


slow = SlowToGo()
time.sleep(0.3)
"""

ENDINGS = {
    "return": "",
    "sys.exit": "sys.exit(0)\n",
    # The interpreter waits for this one, then ends the others mid-request.
    "a request of a thread that is waited for": (
        "threading.Thread(target=store.get_config_with_number, args=(0,)).start()\n"),
}

# What a crash, an abort or a messy shutdown write (the library's own lines go there too).
BAD = ("Exception ignored", "Fatal Python error", "terminate called", "FATAL", "Segmentation",
       "Traceback", "Sanitizer", "runtime error")


@pytest.mark.parametrize("ending", list(ENDINGS))
def test_ending_with_live_objects_is_clean(printer, ending):
    result = subprocess.run([sys.executable, "-c", BUSY + ENDINGS[ending], printer],
                            capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr[-2000:]
    assert not any(bad in result.stderr for bad in BAD), result.stderr[-2000:]


def library_threads():
    """The library's threads that have not begun to exit: a joined thread may be listed a moment
    longer, marked exiting (PF_EXITING in its stat flags) before the join returned."""
    names = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/comm") as comm:
                name = comm.read().strip()
            with open(f"/proc/self/task/{task}/stat") as stat:
                flags = int(stat.read().rsplit(")", 1)[1].split()[6])
        except (FileNotFoundError, ProcessLookupError):
            continue   # ended meanwhile
        if name.startswith("tarnkit-") and not flags & 0x4:
            names.append(name)
    return names


def test_no_library_thread_outlives_its_request_or_store(printer):
    from Quorvi.Json import Missive
    from Quorvi.Json.ProfileStore import ProfileStore
    store = ProfileStore(comm_descriptor=printer)
    assert store.get_config_with_number(0) is not None
    assert library_threads() == []
    link = Missive.TcpComm(printer, 3007)
    link.open()
    comm = Missive.JsonComm(link, Missive.CommType.TCP_COMM)
    comm.send_and_wait_for_response('{"Command": "Sys.Info"}', 300)
    store.dispose()
    del comm
    link.close()
    assert library_threads() == []
