"""Traceback entries of native functions made with pyrt::traced."""
import traceback

import pytest

import pyrtprobe.Traced as T


def entries(raised):
    return [(e.filename, e.name) for e in traceback.extract_tb(raised.value.__traceback__)]


def test_an_exception_leaving_a_traced_function_names_it_and_its_path():
    with pytest.raises(ValueError, match="^bad value$") as raised:
        T.fails("bad value")
    assert entries(raised)[-1] == ("probe/Traced", "fails")
    with pytest.raises(RuntimeError, match="from C\\+\\+") as raised:
        T.throws_cpp()
    assert entries(raised)[-1] == ("probe/Traced", "throws_cpp")


def test_the_entry_sits_between_the_callers_and_the_callees_frames():
    def callback():
        raise KeyError("inner")

    with pytest.raises(KeyError) as raised:
        T.calls_back(callback)
    names = [name for _, name in entries(raised)]
    assert names[-2:] == ["calls_back", "callback"]


def test_untraced_functions_add_no_entry():
    with pytest.raises(ValueError) as raised:
        T.untraced("x")
    assert all(path != "probe/Traced" for path, _ in entries(raised))
