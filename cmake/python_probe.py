"""Prints four lines about the interpreter running it: its path; its version; why it cannot build
the Quorvi modules, empty when it can; and, given the argument "pytest", "pytest" when it
cannot import pytest (else an empty line)."""
import os
import platform
import sys
import sysconfig

cannot_build = ""
if sys.implementation.name != "cpython" or sys.version_info < (3, 11):
    cannot_build = "is not CPython 3.11 or newer"
elif not os.path.isfile(os.path.join(sysconfig.get_paths()["include"], "Python.h")):
    cannot_build = "has no C headers (Python.h)"
lacks_pytest = ""
if "pytest" in sys.argv[1:]:
    try:
        import pytest  # noqa: F401
    except ImportError:
        lacks_pytest = "pytest"
print(sys.executable)
print(platform.python_version())
print(cannot_build)
print(lacks_pytest)
