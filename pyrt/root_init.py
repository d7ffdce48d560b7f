# The top-level initialiser of a package of extension modules. When none of the package's modules
# can load in this interpreter and some are built for another, importing the package says so
# (instead of "No module named ..." or a circular-import error for a module that is there).


def _refuse_other_interpreter():
    import importlib.machinery
    import os
    import platform
    import re
    import sys

    suffixes = importlib.machinery.EXTENSION_SUFFIXES
    endings = tuple({suffix[suffix.rindex("."):] for suffix in suffixes})
    others = set()
    for _, _, files in os.walk(os.path.dirname(__file__)):
        for name in files:
            stem = name.partition(".")[0]
            if not name.endswith(endings):
                continue
            if any(name == stem + suffix for suffix in suffixes):
                return
            others.add(name[len(stem):])
    if not others:
        return
    built = sorted(others)
    versions = [re.match(r"\.cpython-(\d)(\d+)-", suffix) for suffix in built]
    if all(versions):
        built_for = " and ".join(sorted({"CPython %s.%s" % v.groups() for v in versions}))
    else:
        built_for = "another interpreter"
    raise ImportError(
        "%s is built for %s (its modules end in %s), not for this interpreter, %s %s at %s: import "
        "it with that interpreter, or build it for this one (cmake -DPython3_EXECUTABLE=%s)"
        % (__name__, built_for, ", ".join(built), platform.python_implementation(),
           platform.python_version(), sys.executable, sys.executable), name=__name__)


_refuse_other_interpreter()
del _refuse_other_interpreter
