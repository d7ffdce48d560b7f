"""The package installs with cmake --install and imports from the installed tree alone."""

import glob
import os
import shutil
import subprocess
import sys

import pytest

BUILD = os.environ.get("QUORVI_BUILD_ROOT")
MODULES = ["Conduit", "StopSignal", "KeyScanner", "Missive", "ProfileStore"]


@pytest.mark.skipif(not BUILD or not shutil.which("cmake"), reason="needs the build tree and cmake")
def test_install_component_imports_from_site_packages(tmp_path):
    subprocess.run(["cmake", "--install", BUILD, "--component", "quorvi", "--prefix", str(tmp_path)],
                   check=True, capture_output=True, timeout=120)
    inits = glob.glob(str(tmp_path / "**" / "Quorvi" / "__init__.py"), recursive=True)
    assert len(inits) == 1
    site = os.path.dirname(os.path.dirname(inits[0]))
    assert site.endswith("site-packages")
    assert os.path.isfile(os.path.join(site, "Quorvi", "Json", "__init__.py"))
    code = ("import importlib, sys\n"
            f"for name in {MODULES!r}:\n"
            "    m = importlib.import_module('Quorvi.Json.' + name)\n"
            f"    assert m.__file__.startswith({site!r}), m.__file__\n"
            "print('ok')\n")
    env = {k: v for k, v in os.environ.items() if k != "PYTHONPATH"}
    env["PYTHONPATH"] = site
    result = subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True, timeout=60)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "ok\n"
