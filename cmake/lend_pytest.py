"""Links this interpreter's pytest, and the packages it imports, into the folder given, so that
another interpreter can run pytest from there. Only pure-Python packages are lent: it fails when
one of them holds a compiled module (built for this interpreter only)."""
import importlib.machinery
import os
import sys
import sysconfig

dest = sys.argv[1]
before = set(sys.modules)
import pytest  # noqa: E402,F401
try:
    import packaging.version  # noqa: E402,F401  (pytest imports it on demand)
except ImportError:
    pass

stdlib = tuple(os.path.join(sysconfig.get_paths()[key], "") for key in ("stdlib", "platstdlib"))
compiled = tuple(importlib.machinery.EXTENSION_SUFFIXES)
for name in sorted({name.partition(".")[0] for name in set(sys.modules) - before}):
    path = getattr(sys.modules[name], "__file__", None)
    if not path or path.startswith(stdlib):
        continue
    root = os.path.dirname(path) if os.path.basename(path) == "__init__.py" else path
    for folder, _, files in os.walk(root):
        for file in files:
            if file.endswith(compiled):
                sys.exit(f"{name} is not pure Python: {os.path.join(folder, file)}")
    os.symlink(root, os.path.join(dest, os.path.basename(root)))
