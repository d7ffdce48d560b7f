# The top-level initialiser of a package of extension modules. When none of the package's modules
# can load in this interpreter and some are built for another, importing one of them says so
# (instead of "No module named ..." or a circular-import error for a module that is there).
# The package folder is looked at only when a module of the package is not found, so importing
# modules that load costs nothing more.


class _OtherInterpreterCheck:
    """Last on sys.meta_path, so asked only about modules that no other finder has."""

    def __init__(self, package, folder):
        self.package = package
        self.folder = folder

    def find_spec(self, fullname, path=None, target=None):
        if fullname.startswith(self.package + "."):
            self.refuse_other_interpreter()
        return None

    def refuse_other_interpreter(self):
        import importlib.machinery
        import os
        import platform
        import re
        import sys

        suffixes = importlib.machinery.EXTENSION_SUFFIXES
        endings = tuple({suffix[suffix.rindex("."):] for suffix in suffixes})
        others = set()
        for _, _, files in os.walk(self.folder):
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
            % (self.package, built_for, ", ".join(built), platform.python_implementation(),
               platform.python_version(), sys.executable, sys.executable), name=self.package)


def _install_check(check):
    import sys

    # Once per package, also when the package is reloaded.
    if not any(type(finder).__name__ == check.__name__ and getattr(finder, "package", None) == __name__
               for finder in sys.meta_path):
        sys.meta_path.append(check(__name__, __path__[0]))


_install_check(_OtherInterpreterCheck)
del _install_check, _OtherInterpreterCheck
