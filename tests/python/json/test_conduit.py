import threading
import time

import pytest

from Quorvi.Json import Conduit as module
from Quorvi.Json.Conduit import ChannelCompletedException, Conduit, QueueEmptyException


def test_module_names_and_classes():
    names = [n for n in vars(module) if not n.startswith("__")]
    assert names == ["threading", "ChannelCompletedException", "QueueEmptyException", "Conduit"]
    assert module.threading is threading
    for exc in (ChannelCompletedException, QueueEmptyException):
        assert exc.__bases__ == (Exception,)
        assert exc.__module__ == "Quorvi.Json.Conduit"
        assert exc.__doc__ is None
    assert Conduit.__bases__ == (object,)
    assert module.__doc__ is None and Conduit.__doc__ is None and Conduit.send.__doc__ is None
    methods = [n for n, v in vars(Conduit).items() if callable(v)]
    assert methods == ["__init__", "send", "receive", "complete", "reset", "is_empty", "front", "pop",
                       "wait_to_read", "wait_to_read_with_timeout", "try_read", "set_capacity",
                       "get_at", "size", "get_id", "set_empty"]


def test_initial_attributes_in_order():
    c = Conduit()
    assert list(vars(c)) == ["data_queue", "condition", "completed", "capacity", "channel_id"]
    assert c.data_queue == [] and c.completed is False and c.capacity == 0 and c.channel_id == ""
    assert isinstance(c.condition, threading.Condition)
    assert type(c.condition._lock) is type(threading.RLock())


def test_fifo_try_read_and_none_items():
    c = Conduit()
    c.send("a")
    c.send(msg="b")
    assert c.receive() == "a"
    assert c.try_read() == (True, "b")
    assert c.try_read() == (False, None)
    c.send(None)
    assert c.size() == 1 and not c.is_empty()
    assert c.try_read() == (True, None)
    assert c.is_empty()


def test_get_at_counts_negative_indices_from_the_newest():
    c = Conduit()
    with pytest.raises(IndexError, match="^Index out of range$"):
        c.get_at(0)
    with pytest.raises(IndexError) as empty_negative:
        c.get_at(-1)
    assert str(empty_negative.value) != "Index out of range"
    c.send("a")
    c.send("b")
    assert (c.get_at(1), c.get_at(-1), c.get_at(-2), c.get_at(index=0)) == ("b", "b", "a", "a")
    with pytest.raises(IndexError, match="^Index out of range$"):
        c.get_at(2)
    with pytest.raises(IndexError) as below:
        c.get_at(-3)
    assert str(below.value) == "list index out of range"
    with pytest.raises(TypeError):
        c.get_at("1")
    assert c.data_queue == ["a", "b"]


def test_front_pop_and_empty_queue_errors():
    c = Conduit()
    c.send("a")
    assert c.front() == "a" and c.size() == 1
    assert c.pop() is None
    assert c.is_empty()
    for op in (c.pop, c.front):
        with pytest.raises(QueueEmptyException) as err:
            op()
        assert err.value.args == ("Queue is empty",)


def test_complete_drains_then_raises_and_reset_reopens():
    c = Conduit()
    c.send("a")
    c.complete()
    c.send("b")
    assert c.receive() == "a"
    assert c.size() == 0
    assert c.wait_to_read() is True
    assert c.wait_to_read_with_timeout(5) is True
    with pytest.raises(ChannelCompletedException) as err:
        c.receive()
    assert str(err.value) == "Channel has been completed" and err.value.args == ("Channel has been completed",)
    c.reset()
    c.send("c")
    assert c.data_queue == ["c"]


def test_wait_to_read_returns_the_completed_attribute_itself():
    c = Conduit()
    c.completed = "yes"
    assert c.wait_to_read() == "yes"
    assert c.wait_to_read_with_timeout(1) is True


def test_timed_waits():
    c = Conduit()
    start = time.monotonic()
    assert c.wait_to_read_with_timeout(0.2) is False
    assert time.monotonic() - start >= 0.19
    for timeout in (0, -1):
        start = time.monotonic()
        assert c.wait_to_read_with_timeout(timeout) is False
        assert time.monotonic() - start < 1.0  # no wait at all; the bound only absorbs a busy machine


def _in_thread(target, *args):
    """Runs target(*args) in a thread; t.started is set as the thread is about to call it."""
    result = {}

    def run():
        t.started.set()
        try:
            result["value"] = target(*args)
        except BaseException as exc:  # handed back to the test
            result["error"] = exc

    t = threading.Thread(target=run)
    t.started = threading.Event()
    t.start()
    return t, result


def _until_waiting(c, count=1):
    deadline = time.monotonic() + 5
    while len(c.condition._waiters) < count:
        assert time.monotonic() < deadline, "the reader never started waiting"
        time.sleep(0.005)


@pytest.mark.parametrize("wake, expected", [
    (lambda c: c.send("x"), True),
    (lambda c: c.complete(), True),
    (lambda c: c.reset(), False),
    (lambda c: c.set_empty(), False),
])
def test_timed_wait_ends_on_the_first_wake_up(wake, expected):
    for timeout in (5, None):
        c = Conduit()
        t, result = _in_thread(c.wait_to_read_with_timeout, timeout)
        _until_waiting(c)
        start = time.monotonic()
        wake(c)
        t.join(5)
        assert not t.is_alive()
        assert result == {"value": expected}
        assert time.monotonic() - start < 2


def test_blocked_receive_gets_an_item_or_the_completion():
    c = Conduit()
    t, result = _in_thread(c.receive)
    _until_waiting(c)
    c.reset()  # wakes the reader only to wait again
    c.set_empty()
    time.sleep(0.05)
    assert t.is_alive()
    c.send("item")
    t.join(5)
    assert result == {"value": "item"}

    t, result = _in_thread(c.receive)
    _until_waiting(c)
    c.complete()
    t.join(5)
    assert isinstance(result["error"], ChannelCompletedException)


def test_many_producers_and_consumers_lose_nothing():
    c = Conduit()
    got = []
    lock = threading.Lock()

    def consume():
        while True:
            try:
                item = c.receive()
            except ChannelCompletedException:
                return
            with lock:
                got.append(item)

    consumers = [threading.Thread(target=consume) for _ in range(3)]
    producers = [threading.Thread(target=lambda k=k: [c.send((k, i)) for i in range(200)])
                 for k in range(3)]
    for t in consumers + producers:
        t.start()
    for t in producers:
        t.join()
    c.complete()
    for t in consumers:
        t.join(10)
    assert sorted(got) == sorted((k, i) for k in range(3) for i in range(200))


def test_condition_is_reentrant_for_the_holder_and_blocks_others():
    c = Conduit()
    with c.condition:
        c.send("x")
        assert c.size() == 1 and c.front() == "x"
        t, result = _in_thread(c.size)
        assert t.started.wait(5)
        time.sleep(0.05)
        assert t.is_alive() and result == {}
    t.join(5)
    assert result == {"value": 1}


def test_assigned_attributes_take_effect():
    c = Conduit()
    assert c.get_id() == ""
    c.channel_id = "7"
    assert c.get_id() == "7"
    c.set_capacity("ten")
    assert c.capacity == "ten"
    for item in "abc":
        c.send(item)
    assert c.size() == 3
    c.data_queue = ["z"]
    assert c.receive() == "z"


def test_exception_inside_the_body_releases_the_lock():
    c = Conduit()
    with pytest.raises(QueueEmptyException):
        c.front()
    t, result = _in_thread(c.send, "after")
    t.join(5)
    assert not t.is_alive() and c.size() == 1


@pytest.mark.parametrize("call, message", [
    (lambda c: c.send(), "send() takes exactly 2 positional arguments (1 given)"),
    (lambda c: c.send(1, 2), "send() takes exactly 2 positional arguments (3 given)"),
    (lambda c: c.send(1, message=2), "send() got an unexpected keyword argument 'message'"),
    (lambda c: c.receive(1), "receive() takes exactly 1 positional argument (2 given)"),
    (lambda c: Conduit(1), "__init__() takes exactly 1 positional argument (2 given)"),
    (lambda c: c.wait_to_read_with_timeout(), "wait_to_read_with_timeout() takes exactly 2 positional arguments (1 given)"),
])
def test_wrong_calls(call, message):
    c = Conduit()
    with pytest.raises(TypeError) as err:
        call(c)
    assert str(err.value) == message
    assert c.size() == 0
