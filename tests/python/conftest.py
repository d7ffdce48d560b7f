import ast
import glob
import importlib.util
import os
import platform
import shutil
import subprocess
import sys

import pytest

# numpy, Pillow and zxing-cpp are Debian's packages for its python3 only. Under an interpreter
# without them, the test modules that import them (themselves or through a module beside them)
# are left out, and the run says so: they run with Debian's python3.
LACKING = {name for name in ("numpy", "PIL", "zxingcpp") if importlib.util.find_spec(name) is None}
left_out = []


def _imports(path, seen):
    names = set()
    for node in ast.walk(ast.parse(path.read_text(), str(path))):
        if isinstance(node, ast.Import):
            names.update(alias.name.partition(".")[0] for alias in node.names)
        elif isinstance(node, ast.ImportFrom) and node.level == 0:
            names.add(node.module.partition(".")[0])
    for name in list(names):
        beside = path.parent / (name + ".py")
        if beside.is_file() and beside not in seen:
            seen.add(beside)
            names |= _imports(beside, seen)
    return names


def pytest_ignore_collect(collection_path):
    if LACKING and collection_path.suffix == ".py" and collection_path.name.startswith("test_"):
        lacking = _imports(collection_path, {collection_path}) & LACKING
        if lacking:
            left_out.append("%s (%s)" % (collection_path.name, ", ".join(sorted(lacking))))
            return True
    return None


def pytest_terminal_summary(terminalreporter):
    if left_out:
        terminalreporter.write_line("left out (Python %s here lacks what they import; Debian's python3 "
                                    "runs them): %s" % (platform.python_version(), "; ".join(left_out)))


@pytest.fixture
def installed_quorvi(tmp_path):
    """Installs the quorvi component of this build under tmp_path. Gives the site directory that
    holds Quorvi, and a runner of code in a fresh interpreter that sees only that package."""
    build = os.environ.get("QUORVI_BUILD_ROOT")
    if not build or not shutil.which("cmake"):
        pytest.skip("needs the build tree and cmake")
    subprocess.run(["cmake", "--install", build, "--component", "quorvi", "--prefix", str(tmp_path)],
                   check=True, capture_output=True, timeout=120)
    inits = glob.glob(str(tmp_path / "**" / "Quorvi" / "__init__.py"), recursive=True)
    assert len(inits) == 1
    site = os.path.dirname(os.path.dirname(inits[0]))
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = site

    def run(code):
        return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                              timeout=60)
    return site, run
