import threading
import time

import pytest

from Quorvi.Json import StopSignal as module
from Quorvi.Json.StopSignal import StopSignal


def test_module_and_new_instance():
    assert [n for n in vars(module) if not n.startswith("__")] == ["threading", "StopSignal"]
    assert StopSignal.__doc__ is None and StopSignal.cancel.__doc__ is None
    s = StopSignal()
    assert list(vars(s)) == ["condition", "is_cancelled", "_is_running"]
    assert s.is_cancellation_requested() is False
    assert s.is_running() is True


def test_cancel_is_one_shot():
    s = StopSignal()
    s.cancel()
    assert (s.is_cancellation_requested(), s.is_running()) == (True, False)
    s.cancel()
    assert (s.is_cancellation_requested(), s.is_running()) == (True, False)
    s.wait_for_cancellation()  # returns at once
    s.cancel_and_wait()


def _until_waiting(s, count):
    deadline = time.monotonic() + 5
    while len(s.condition._waiters) < count:
        assert time.monotonic() < deadline, "the waiter never started waiting"
        time.sleep(0.005)


def _waiter(s):
    """A thread inside wait_for_cancellation: returns once it waits on the condition."""
    done = threading.Event()

    def run():
        s.wait_for_cancellation()
        done.set()

    waiting = len(s.condition._waiters)
    t = threading.Thread(target=run)
    t.start()
    _until_waiting(s, waiting + 1)
    return t, done


def test_waiters_return_on_cancel_from_another_thread():
    s = StopSignal()
    waiters = [_waiter(s) for _ in range(3)]
    time.sleep(0.05)
    assert not any(done.is_set() for _, done in waiters)
    s.cancel()
    for t, done in waiters:
        t.join(5)
        assert done.is_set()


def test_reassigned_flag_waits_again():
    s = StopSignal()
    s.cancel()
    s.is_cancelled = False
    t, done = _waiter(s)
    time.sleep(0.05)
    assert not done.is_set()
    assert s.is_running() is False
    s.cancel()
    t.join(5)
    assert done.is_set()


def test_holder_of_the_condition_can_call_every_method():
    s = StopSignal()
    with s.condition:
        assert s.is_running()
        s.cancel_and_wait()
        assert s.is_cancellation_requested()


def test_wait_inside_a_with_block_releases_the_lock_completely():
    s = StopSignal()
    done = threading.Event()

    def run():
        with s.condition:
            with s.condition:
                s.wait_for_cancellation()
        done.set()

    t = threading.Thread(target=run)
    t.start()
    _until_waiting(s, 1)
    s.cancel()  # would block forever if the waiter kept the lock
    t.join(5)
    assert done.is_set()


def test_wrong_calls():
    with pytest.raises(TypeError) as err:
        StopSignal(1)
    assert str(err.value) == "__init__() takes exactly 1 positional argument (2 given)"
    with pytest.raises(TypeError) as err:
        StopSignal().cancel(now=True)
    assert str(err.value) == "cancel() got an unexpected keyword argument 'now'"
    assert StopSignal.is_running(self=StopSignal()) is True
