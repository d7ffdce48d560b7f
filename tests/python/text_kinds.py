"""The str subclasses a caller may hand over as text, for tables of the suites."""
import enum
import importlib

import pytest


class Sub(str):
    pass


def str_enum_member(value):
    return enum.StrEnum("Text", [("MEMBER", value)]).MEMBER


try:
    numpy = importlib.import_module("numpy")
except ImportError:
    numpy = None

TEXT_KINDS = [
    pytest.param(Sub, id="subclass"),
    pytest.param(str_enum_member, id="StrEnum"),
    pytest.param(lambda value: numpy.str_(value), id="numpy.str_",
                 marks=pytest.mark.skipif(numpy is None, reason="numpy is Debian's, for its python3 only")),
]
