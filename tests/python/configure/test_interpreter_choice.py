"""Configure takes an interpreter that can build the Python modules and run their suites, and
says what the one it found lacks when there is none."""
import os
import platform
import re
import subprocess
import venv

import pytest

SOURCE = os.environ["TARNKIT_SOURCE_DIR"]


@pytest.fixture(scope="module")
def bare_python(tmp_path_factory):
    """A python3 with its headers and without pytest: a virtual environment of this interpreter,
    which sees none of its installed packages."""
    root = tmp_path_factory.mktemp("bare")
    venv.create(root, with_pip=False)
    return root / "bin" / "python3"


def configure(build, *options, path_first=None):
    """Configures the project into build; gives configure's output, the interpreter it took and
    the Python suites it registered."""
    env = {k: v for k, v in os.environ.items() if k not in ("PYTHONPATH", "LD_PRELOAD")}
    if path_first:
        env["PATH"] = os.pathsep.join([str(path_first), env["PATH"]])
    run = subprocess.run(["cmake", "-S", SOURCE, "-B", str(build), "-G", "Ninja", *options], env=env,
                         capture_output=True, text=True, timeout=300)
    assert run.returncode == 0, run.stderr
    cache = (build / "CMakeCache.txt").read_text()
    chosen = re.search(r"^Python3_EXECUTABLE:\w+=(.*)$", cache, re.M).group(1)
    listed = subprocess.run(["ctest", "--test-dir", str(build), "-N", "-L", "python"], capture_output=True,
                            text=True, timeout=60, check=True).stdout
    return run.stdout, chosen, re.findall(r"Test +#\d+: (\S+)", listed)


def test_a_python3_without_pytest_first_on_path_is_passed_over(tmp_path, bare_python):
    out, chosen, suites = configure(tmp_path, path_first=bare_python.parent)
    assert chosen != str(bare_python)
    assert subprocess.run([chosen, "-c", "import pytest"], capture_output=True, timeout=60).returncode == 0
    assert "quorvi_json" in suites
    assert "Python suites" not in out


def test_without_an_interpreter_with_pytest_the_suites_are_left_out_with_one_line(tmp_path, bare_python):
    out, chosen, suites = configure(tmp_path, "-DPython3_EXECUTABLE=%s" % bare_python)
    assert [line for line in out.splitlines() if "Python suites" in line] == [
        "-- Python suites left out: %s (Python %s, given as Python3_EXECUTABLE) lacks pytest; pass "
        "-DPython3_EXECUTABLE=<CPython 3.11 or newer with its headers and pytest> to run them"
        % (bare_python, platform.python_version())]
    assert chosen == str(bare_python)
    assert suites == []
