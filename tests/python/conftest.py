import glob
import os
import shutil
import subprocess
import sys

import pytest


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
