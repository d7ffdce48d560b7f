"""Prints three lines about the interpreter running it: its path, its version, and what it lacks
to build the Quorvi modules (and, given the argument "pytest", to run their pytest suites), as
one phrase, empty when it lacks nothing."""
import os
import platform
import sys
import sysconfig

lacks = []
if sys.implementation.name != "cpython" or sys.version_info < (3, 11):
    lacks.append("CPython 3.11 or newer")
elif not os.path.isfile(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
    lacks.append("its C headers (Python.h)")
if "pytest" in sys.argv[1:]:
    try:
        import pytest  # noqa: F401
    except ImportError:
        lacks.append("pytest")
print(sys.executable)
print(platform.python_version())
print(" and ".join(lacks))
