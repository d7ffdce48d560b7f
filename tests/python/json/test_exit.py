"""Programs that end while the package's objects are alive and busy end cleanly: threads inside
the package's calls (requests under way, channel and stop-signal waits, Python code that the
package called), stores never disposed."""

import os
import subprocess
import sys

import pytest

pytestmark = pytest.mark.skipif(not os.environ.get("QUORVI_CONFIG_PRINTER"),
                                reason="QUORVI_CONFIG_PRINTER names no simulator program")

# Each daemon thread gets inside a call of the package and stays there, giving the GIL up and
# taking it back, so that the shutting-down interpreter ends it there. Where the package handed
# control to Python code, that code notes the objects that the native frames above it hold (one
# reference each) and says it is inside. finish(n) waits for n threads to say so; a checker that
# only the shutting-down interpreter's collection reaches then finds every noted thread parked and
# every noted object still held, and writes "checked <threads> threads".
PRELUDE = r"""
import gc, os, sys, threading, time

held = []        # objects that native frames above the Python code hold
blocked = []     # native ids of the threads inside their calls
inside = threading.Semaphore(0)


def note(*objects):
    held.extend(objects)
    blocked.append(threading.get_native_id())
    inside.release()


def hold_and_block(*objects):
    note(*objects)
    while True:
        time.sleep(0.001)


def start(target, *args):
    threading.Thread(target=target, args=args, daemon=True).start()


def references(objects, count=sys.getrefcount):
    return [count(o) for o in objects]


def parked(tid, os=os):
    # In pause(2) (system call 34), where the package parks a thread the interpreter ends.
    try:
        fd = os.open(f"/proc/self/task/{tid}/syscall", os.O_RDONLY)
    except FileNotFoundError:
        return True   # gone: the check below sees what it let go
    try:
        return os.read(fd, 64).split()[0] == b"34"
    finally:
        os.close(fd)


class Checker:
    # Goes while the interpreter shuts down: gives the GIL up until each blocked thread has been
    # ended by the interpreter and parked, then checks that no native frame released anything.
    def __init__(self):
        self.blocked = list(blocked)
        self.before = references(held)

    def __del__(self, held=held, references=references, parked=parked, sleep=time.sleep,
                monotonic=time.monotonic, write=os.write, exists=os.path.exists,
                finalizing=sys.is_finalizing):
        if not finalizing():
            write(2, b"EARLY: checked before the interpreter shut down\n")
        deadline = monotonic() + 60
        while not all(parked(tid) for tid in self.blocked):
            if monotonic() > deadline:
                write(2, b"NOT PARKED: a blocked thread was never ended\n")
                return
            sleep(0.01)
        for tid in self.blocked:
            if not exists(f"/proc/self/task/{tid}"):
                write(2, b"ENDED: a thread was unwound to its end\n")
        if references(held) != self.before:
            write(2, b"UNWOUND: native frames released what they held\n")
        write(2, b"checked %d threads\n" % len(self.blocked))


def finish(threads_inside, before_check=lambda: None):
    for _ in range(threads_inside):
        if not inside.acquire(timeout=60):
            sys.exit("a thread did not get inside its call")
    before_check()
    # Garbage from here on, collected only by the collection the shutting-down interpreter makes.
    checker = Checker()
    checker.cycle = checker
    gc.disable()
"""

BUSY = PRELUDE + r"""
from Quorvi.Json import Missive
from Quorvi.Json.Conduit import Conduit
from Quorvi.Json.KeyScanner import KeyScanner
from Quorvi.Json.ProfileStore import ProfileStore
from Quorvi.Json.StopSignal import StopSignal
from Quorvi.LabelMaker.VORN.Stackwright import ErrorCorrectionLevel, Stackwright
from Quorvi.LabelMaker.VornLib.VornForm import VornForm

host = sys.argv[1]


class Token:
    pass


class Condition(threading.Condition):
    # What __enter__ gives is kept by the native with-block until it ends.
    def __enter__(self):
        super().__enter__()
        self.token = Token()
        return self.token


class WaitingCondition(Condition):
    def wait(self, timeout=None):
        note(self.token)
        while True:
            super().wait(0.001)


class ClosingCondition(Condition):
    # The with-block's __exit__ for an exception its body raised.
    def __exit__(self, exc_type, exc, traceback):
        if exc_type is not None:
            hold_and_block(self.token)
        return super().__exit__(exc_type, exc, traceback)


class Item:
    def __init__(self, channel):
        self.channel = channel

    def __del__(self):
        hold_and_block(self.channel.condition.token)


class SlowComm(Missive.JsonComm):
    def send_and_wait_for_response(self, msg, timeout):
        hold_and_block(msg)


class SlowStore(ProfileStore):
    @property
    def mgmt_comm(self):
        hold_and_block(self.cmd_read)


class SlowEncoder(Stackwright):
    # A step the encoder calls through the instance, in the middle of encoding.
    def count_text(self):
        hold_and_block(self.data_codewords)


class SlowObjects:
    # What a form renders, read one object at a time.
    def __iter__(self):
        return self

    def __next__(self):
        hold_and_block(self)


def poll(channel):
    while True:
        channel.wait_to_read_with_timeout(0.01)


class Marker:
    # The last reference is a local of a frame of a traceback: it goes when the error is cleared.
    def __init__(self, *objects):
        self.objects = objects

    def __del__(self):
        hold_and_block(*self.objects)


class Count(int):
    pass


class Codewords:
    # A first codeword, then no len(): the encoder clears the TypeError and reads on by index.
    def __init__(self):
        self.first = Count(1)

    def __getitem__(self, index):
        return self.first

    def __len__(self):
        marker = Marker(self.first)
        raise TypeError("no len()")


class LockWithoutExit(type):
    # The with-block's lookup of __exit__ on the class fails, and its AttributeError is cleared.
    def __getattr__(cls, name):
        marker = Marker(unlockable.condition)
        raise AttributeError(name)


class Unlockable(metaclass=LockWithoutExit):
    def __enter__(self):
        return self


def requesting(call, *args):
    blocked.append(threading.get_native_id())
    while True:
        call(*args)


# The Conduit wait, as a program polls it.
channel = Conduit()
channel.condition = WaitingCondition()
start(poll, channel)
signal = StopSignal()
signal.condition = WaitingCondition()
start(signal.wait_for_cancellation)
# A decref that runs __del__.
popped = Conduit()
popped.condition = Condition()
popped.send(Item(popped))
start(popped.pop)
# The end of a with-block whose body raised (a completed channel's receive).
closed = Conduit()
closed.condition = ClosingCondition()
closed.complete()
start(closed.receive)
# A cleared error whose traceback held the last reference to an object with __del__: in a
# module's step, and in the runtime's with-block.
encoder = Stackwright()
encoder.error_correction_level = ErrorCorrectionLevel.LEVEL_0
encoder.error_correction_length = 2
start(encoder.calculate_error_correction, Codewords())
unlockable = Conduit()
unlockable.condition = Unlockable()
start(unlockable.send, 1)
# A method call.
start(ProfileStore(mgmt_comm=SlowComm(None, Missive.CommType.TCP_COMM)).get_config_with_number, 1)
# An attribute read that runs Python code.
start(SlowStore().get_config_with_number, 1)
# A call.
sys.modules["Quorvi.Json.KeyScanner"].print = hold_and_block
start(KeyScanner.get_key_value_pairs_from_element_list, "Name", "not JSON")
# A step of the encoder overridden in a subclass.
start(SlowEncoder().encode_with_binary_data, b"ABCDEF")
# The next object of a form being rendered.
form = VornForm("A1")
form.vorn_objects = SlowObjects()
start(form.get_as_string)
# Requests under way, the GIL given up while they wait.
store = ProfileStore(comm_descriptor=host)
start(requesting, store.get_all_config)
link = Missive.TcpComm(host, 3007)
link.open()
comm = Missive.JsonComm(link, Missive.CommType.TCP_COMM)
start(requesting, comm.send_and_wait_for_response, '{"Command": "Sys.Info"}', 3000)
kept = ProfileStore(comm_descriptor=host)   # never disposed


def request_threads():
    names = []
    for task in os.listdir("/proc/self/task"):
        try:
            with open(f"/proc/self/task/{task}/comm") as comm_file:
                names.append(comm_file.read().strip())
        except FileNotFoundError:
            pass
    return names.count("tarnkit-request")


def requests_under_way():
    deadline = time.monotonic() + 60
    while request_threads() < 2:
        if time.monotonic() > deadline:
            sys.exit("no requests under way")
        time.sleep(0.01)


finish(11, requests_under_way)
"""

# A thread inside the release of a buffer that the encoder read its data through (a class's
# __release_buffer__).
BUFFER = PRELUDE + r"""
from Quorvi.LabelMaker.VORN.Stackwright import Stackwright


class Data:
    def __len__(self):
        return 6

    def __buffer__(self, flags):
        return memoryview(b"ABCDEF")

    def __release_buffer__(self, view):
        hold_and_block(self)


start(Stackwright().encode_with_binary_data, Data())
finish(1)
"""

ENDINGS = {
    "return": "",
    "sys.exit": "sys.exit(0)\n",
    # The interpreter waits for this one, then ends the others inside their calls.
    "a request of a thread that is waited for": (
        "threading.Thread(target=store.get_config_with_number, args=(0,)).start()\n"),
}

# What a crash, an abort or a messy shutdown write (the library's own lines go there too).
BAD = ("Exception ignored", "Fatal Python error", "terminate called", "FATAL", "Segmentation",
       "Traceback", "Sanitizer", "runtime error", "EARLY", "NOT PARKED", "ENDED", "UNWOUND")


@pytest.mark.parametrize("ending", list(ENDINGS))
def test_ending_with_threads_inside_calls_is_clean(printer, ending):
    result = subprocess.run([sys.executable, "-c", BUSY + ENDINGS[ending], printer],
                            capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
    assert not any(bad in result.stderr for bad in BAD), result.stderr[-2000:]
    assert "checked 13 threads" in result.stderr, result.stderr[-2000:]


@pytest.mark.skipif(sys.version_info < (3, 12),
                    reason="Python 3.11 has no __release_buffer__: no Python code runs when a buffer is released")
def test_ending_inside_a_buffer_release_is_clean():
    result = subprocess.run([sys.executable, "-c", BUFFER], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
    assert not any(bad in result.stderr for bad in BAD), result.stderr[-2000:]
    assert "checked 1 threads" in result.stderr, result.stderr[-2000:]


# A thread inside a failing call of the C API, held there by a __del__ that the collector runs: on
# 3.11 an error set while another is handled makes its exception object at once, and with the
# threshold at 1 that allocation collects. The thread leaves cyclic garbage, then allocates
# nothing while no error is set (which keeps the collector off) but inside the call, so the
# garbage is collected there. A thread that never ends its collection keeps the interpreter from
# collecting at exit: the checker goes when the shutting-down interpreter flushes sys.stdout.
FAILING = PRELUDE + r"""
class Token:
    pass


class Parked:
    def __init__(self, owner, objects):
        self.owner = owner
        self.objects = objects
        self.cycle = self

    def __del__(self):
        if threading.get_ident() == self.owner:
            hold_and_block(*self.objects)
        else:
            Parked(self.owner, self.objects)   # collected by another thread: left for the next


def failing(call, *objects):
    try:
        raise LookupError
    except LookupError:
        gc.collect()   # the count starts anew: the garbage's own allocation does not collect
        Parked(threading.get_ident(), objects)
        while True:
            try:
                call()
            except Exception:
                pass


class CheckedAtFlush:
    closed = False

    def __init__(self):
        self.checker = Checker()

    def flush(self):
        self.checker = None


gc.set_threshold(1)
"""

FAILING_CALLS = {
    # held() reads a capsule that is none.
    "capsule": r"""
from Quorvi.Json import Missive
link = Missive.TcpComm("127.0.0.1", 9)
link._link = Token()
start(failing, lambda: link.open(), link._link)
""",
    # ctrl_char concatenates the delimiter and what the module's chr gave.
    "concatenation": r"""
from Quorvi.LabelMaker.Interfaces import IMatrixSymbol
matrix = IMatrixSymbol.ADataMatrix()
no_str = Token()
IMatrixSymbol.chr = lambda code: no_str
start(failing, lambda: matrix.ctrl_char(1), no_str)
""",
    # A character-set name whose UTF-8 form has a lone surrogate (no handled error needed: the
    # exception is made by the codec); its own strip, so looking it up makes no bound method.
    "UTF-8 form": r"""
from Quorvi.LabelMaker.VORN.Stackwright import Stackwright
encoder = Stackwright()


class Name(str):
    pass


name = Name("ISO-8859-1\udc80")
name.strip = lambda: name
start(failing, lambda: encoder.set_global_label_id_character_set(name), name)
""",
}

FAILING_END = r"""
if not inside.acquire(timeout=60):
    sys.exit("the thread did not get inside its call")
sys.stdout = CheckedAtFlush()
"""


@pytest.mark.skipif(sys.version_info >= (3, 12),
                    reason="Python 3.12 runs the collector only between bytecodes, never inside a call of the C API")
@pytest.mark.parametrize("failing", list(FAILING_CALLS))
def test_ending_inside_a_failing_call_is_clean(failing):
    program = FAILING + FAILING_CALLS[failing] + FAILING_END
    result = subprocess.run([sys.executable, "-c", program], capture_output=True, text=True, timeout=120)
    assert result.returncode == 0, result.stderr[-2000:]
    assert not any(bad in result.stderr for bad in BAD), result.stderr[-2000:]
    assert "checked 1 threads" in result.stderr, result.stderr[-2000:]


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
