"""Modules built for another interpreter: importing the package says so, and which one they are
built for, instead of "No module named ..." or the Interfaces initialiser's circular import."""
import os
import pathlib
import shutil
import subprocess
import sys
import sysconfig

import pytest

import Quorvi

OURS = sysconfig.get_config_var("EXT_SUFFIX")
# How the same modules are named when built for CPython 3.10.
OTHER = OURS.replace("-%d%d-" % sys.version_info[:2], "-310-")


def copy_package(dest, keep_ours):
    """Copies this build's Quorvi under dest with its modules renamed as built for CPython 3.10,
    and with the modules as built here beside them when keep_ours is set."""
    package = dest / "Quorvi"
    shutil.copytree(pathlib.Path(Quorvi.__file__).parent, package)
    for module in list(package.rglob("*" + OURS)):
        other = module.with_name(module.name[:-len(OURS)] + OTHER)
        (shutil.copy if keep_ours else os.rename)(module, other)
    return dest


def run_in(site, code):
    return subprocess.run([sys.executable, "-c", code], env=dict(os.environ, PYTHONPATH=str(site)),
                          capture_output=True, text=True, timeout=60)


@pytest.mark.parametrize("statement", [
    "import Quorvi.LabelMaker.Interfaces",
    "from Quorvi.LabelMaker.Interfaces.Coordinate import Points",
    "from Quorvi.Json.Conduit import Conduit",
])
def test_modules_of_another_interpreter_are_named_as_such(tmp_path, statement):
    run = run_in(copy_package(tmp_path, keep_ours=False), statement)
    assert run.returncode == 1
    last = run.stderr.strip().splitlines()[-1]
    assert last.startswith("ImportError: Quorvi is built for CPython 3.10 (its modules end in %s), not "
                           "for this interpreter, CPython %s at %s"
                           % (OTHER, sys.version.split()[0], sys.executable))
    assert last.endswith("(cmake -DPython3_EXECUTABLE=%s)" % sys.executable)


def test_modules_of_both_interpreters_side_by_side_load(tmp_path):
    site = copy_package(tmp_path, keep_ours=True)
    run = run_in(site, "from Quorvi.LabelMaker.Interfaces.Coordinate import Points\n"
                       "import Quorvi\nprint(Quorvi.__file__)")
    assert run.returncode == 0, run.stderr
    assert run.stdout == "%s\n" % (site / "Quorvi" / "__init__.py")


def package_modules():
    root = pathlib.Path(Quorvi.__file__).parent
    return sorted(".".join(("Quorvi",) + path.relative_to(root).parts)[:-len(OURS)]
                  for path in root.rglob("*" + OURS))


# Records, while the import runs, whether the package folder is walked and whether `platform`
# and `re` are imported with a frame of the package's initialiser on the stack.
PROBE = """
import os, sys
folder = os.path.join(sys.argv[1], "Quorvi")
seen = set()

def hook(event, args):
    if event == "os.scandir" and str(args[0]).startswith(folder):
        seen.add("walk")
    elif event == "import" and args[0] in ("platform", "re"):
        frame = sys._getframe()
        while frame is not None:
            if frame.f_code.co_filename == os.path.join(folder, "__init__.py"):
                seen.add(args[0])
            frame = frame.f_back

sys.addaudithook(hook)
try:
    import %s
except ImportError as error:
    seen.add(type(error).__name__)
print(" ".join(sorted(seen)))
"""


def probe(site, module):
    # -S: no site initialisation, whose .pth files may load re before the probe starts.
    run = subprocess.run([sys.executable, "-S", "-c", PROBE % module, str(site)], capture_output=True, text=True,
                         env=dict(os.environ, PYTHONPATH=str(site)), timeout=60)
    assert run.returncode == 0, run.stderr
    return run.stdout.split()


@pytest.mark.parametrize("module", ["Quorvi"] + package_modules())
def test_loading_a_module_looks_for_no_other_interpreter(module):
    assert probe(pathlib.Path(Quorvi.__file__).parent.parent, module) == []


# The same probe sees the look when a module is missing for this interpreter.
@pytest.mark.parametrize("module", ["Quorvi.Json.Conduit", "Quorvi.LabelMaker.Interfaces"])
def test_a_module_missing_for_this_interpreter_is_looked_for(tmp_path, module):
    assert probe(copy_package(tmp_path, keep_ours=False), module) == ["ImportError", "platform", "re", "walk"]
