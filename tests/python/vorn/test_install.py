"""The installed package renders a Vorn form from its own tree, without the Tarnkit library."""

import glob
import os
import shutil
import subprocess
import sys

import pytest

SCRIPT = """
import Quorvi.LabelMaker.VornLib.VornForm as m
form = m.VornForm("A1")
form.box_with_line_thickness(2, 10, 20, 110, 220)
print(m.__file__)
print(repr(str(form)))
print(any("libTarnkit" in line for line in open("/proc/self/maps")))
"""


@pytest.mark.skipif(not os.environ.get("QUORVI_BUILD_ROOT") or not shutil.which("cmake"),
                    reason="needs the build tree and cmake")
def test_installed_vorn_form(tmp_path):
    subprocess.run(["cmake", "--install", os.environ["QUORVI_BUILD_ROOT"], "--component", "quorvi", "--prefix",
                    str(tmp_path)], check=True, capture_output=True, timeout=120)
    init = glob.glob(str(tmp_path / "**" / "Quorvi" / "LabelMaker" / "VornLib" / "__init__.py"), recursive=True)
    assert len(init) == 1
    site = init[0][:-len("/Quorvi/LabelMaker/VornLib/__init__.py")]
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = site
    done = subprocess.run([sys.executable, "-c", SCRIPT], env=env, capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    path, text, tarnkit_loaded = done.stdout.splitlines()
    assert path.startswith(site)
    assert text == repr('REM A1 FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = "1"\r\nFH = 8\r\nFV = 12\r\n'
                        "BOX 20,10,220,110,2\r\n\r\nPRINT 1\r\nREM A1 FORM END\r\n")
    assert tarnkit_loaded == "False"
