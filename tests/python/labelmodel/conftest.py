import os
import subprocess
import sys

import pytest


@pytest.fixture
def run_fresh():
    """Runs code in a fresh interpreter (the label defaults and the import order are per process)."""
    def run(code):
        return subprocess.run([sys.executable, "-c", code], env=dict(os.environ), capture_output=True,
                              text=True, timeout=120)
    return run


@pytest.fixture
def restore_defaults():
    """Puts the class attributes of Defaults back as they were after the test."""
    from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
    names = ["_printer_resolution", "_ruler", "_alignment", "_rotation", "_cell_size", "_cell_size_rect"]
    saved = {n: Defaults.__dict__[n] for n in names}
    yield Defaults
    for n, value in saved.items():
        setattr(Defaults, n, value)
