import sys
import types

import pytest

import Quorvi.LabelMaker.VornLib as vornlib
from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
from Quorvi.LabelMaker.VornLib import VornForm as form_module

INTERFACES = "Quorvi.LabelMaker.VornLib.VornInterfaces"


@pytest.fixture
def resolution():
    """Restores the default printer resolution a test changes."""
    saved = Defaults.printer_resolution()
    saved_dpi = saved.dots_per_inch
    yield Defaults
    saved.set_dots_per_inch(saved_dpi)
    Defaults.set_printer_resolution(saved)


@pytest.fixture
def recording_interfaces(monkeypatch):
    """Puts a VornInterfaces module in place whose classes record the keywords they are built
    with, in order, as (class name, [(keyword, value), ...])."""
    built = []
    fake = types.ModuleType(INTERFACES)

    def recorder(name):
        class Recorded:
            def __init__(self, **kwargs):
                self.kwargs = list(kwargs.items())
                built.append((name, self.kwargs))

            def __str__(self):
                return name + "\r\n"
        Recorded.__name__ = name
        return Recorded

    for name in ("Scale", "Box", "Line", "Alphanumeric", "Barcode1D", "Barcode2D", "RfidWrite",
                 "RfidRead", "Verify"):
        setattr(fake, name, recorder(name))
    monkeypatch.setitem(sys.modules, INTERFACES, fake)
    monkeypatch.setattr(vornlib, "VornInterfaces", fake, raising=False)
    return fake, built


@pytest.fixture
def hidden_interfaces(monkeypatch):
    """Makes `from .VornInterfaces import X` fail as if the module were absent."""
    monkeypatch.setitem(sys.modules, INTERFACES, None)
    monkeypatch.delattr(vornlib, "VornInterfaces", raising=False)


@pytest.fixture
def fm():
    return form_module
