import os
import subprocess
import sys

import pytest

sys.path.insert(0, os.environ["PYRT_PROBE_PATH"])


@pytest.fixture
def run_fresh():
    """Runs code in a fresh interpreter that finds the probe package."""
    def run(code):
        env = dict(os.environ, PYTHONPATH=os.pathsep.join([os.environ["PYRT_PROBE_PATH"],
                                                           os.environ.get("PYTHONPATH", "")]))
        return subprocess.run([sys.executable, "-c", code], env=env, capture_output=True, text=True,
                              timeout=60)
    return run
