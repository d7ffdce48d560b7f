"""Defaults: class attributes built on demand, getters that initialize first, setters that store."""
import pytest

from Quorvi.LabelMaker.Interfaces.Coordinate import Ruler
from Quorvi.LabelMaker.Interfaces.IMatrixSymbol import CellRect, CellSquare
from Quorvi.LabelMaker.Interfaces.IOrient import AlignEnum, RotateEnum
from Quorvi.LabelMaker.Interfaces.IPlacement import PrintResolution, ScaleEnum

FRESH = """
from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
from Quorvi.LabelMaker.Interfaces.Coordinate import Ruler
from Quorvi.LabelMaker.Interfaces import IPlacement
state = lambda: [getattr(Defaults, n) is None for n in
                 ("_printer_resolution", "_ruler", "_cell_size", "_cell_size_rect")]
print(state(), Defaults.alignment(), Defaults.rotation())
print(state())
r = Ruler(IPlacement.ScaleEnum.MM)
Defaults.set_ruler(r)
Defaults._printer_resolution = None
print(Defaults.ruler() is r, state())
p = Defaults.printer_resolution()
print(type(p) is IPlacement.PrintResolution, repr(p.dots_per_inch), repr(p.dots_per_mm))
"""


def test_fresh_import(run_fresh):
    done = run_fresh(FRESH)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == [
        "[True, True, True, True] AlignEnum.LEFT RotateEnum.NONE",
        "[False, False, False, False]",
        "True [False, False, False, False]",
        "True 300.0 11.811023622047244",
    ]


def test_class(restore_defaults):
    D = restore_defaults
    assert D.__bases__ == (object,) and D.__doc__ is None and D.__module__ == "Quorvi.LabelMaker.Interfaces.Defaults"
    assert D.__annotations__ == {"_printer_resolution": "Optional[IPrintResolution]", "_ruler": "Optional[IRuler]",
                                 "_alignment": "AlignEnum", "_rotation": "RotateEnum",
                                 "_cell_size": "Optional[ICellSquare]", "_cell_size_rect": "Optional[ICellRect]"}
    assert D.__dict__["_alignment"] is AlignEnum.LEFT and D.__dict__["_rotation"] is RotateEnum.NONE
    methods = [n for n, v in vars(D).items() if isinstance(v, classmethod)]
    assert methods == ["initialize", "printer_resolution", "set_printer_resolution", "ruler", "set_ruler",
                       "alignment", "set_alignment", "rotation", "set_rotation", "cell_size", "set_cell_size",
                       "cell_size_rect", "set_cell_size_rect"]
    assert D.ruler.__annotations__ == {"return": "IRuler"} and D.set_ruler.__annotations__ == {"ruler": "IRuler"}
    assert D.initialize.__annotations__ == {} and D.ruler.__doc__ is None and D.initialize.__doc__ is None


@pytest.mark.parametrize("setter, brief", [
    ("set_printer_resolution", "The printer resolution used for all objects created unless a different resolution "
                               "is set."),
    ("set_ruler", "Sets the default ruler for scaling and positioning."),
    ("set_alignment", "Sets the default alignment for objects."),
    ("set_rotation", "Sets the default rotation for objects."),
    ("set_cell_size", "The cell/module size for 2D barcodes if no size is specified."),
    ("set_cell_size_rect", "The cell/module size for 2D barcodes if no size is specified."),
])
def test_setter_docstrings(restore_defaults, setter, brief):
    doc = getattr(restore_defaults, setter).__doc__
    param = setter[4:]
    assert doc.startswith(f"!\n@~English\n@brief {brief}\n") and f"\n@param {param} " in doc
    assert doc.count(f"@param {param} ") == 3 and "@~Chinese-Traditional\n@brief " in doc


def test_built_defaults(restore_defaults):
    D = restore_defaults
    for name in ("_printer_resolution", "_ruler", "_cell_size", "_cell_size_rect"):
        setattr(D, name, None)
    cell, rect, ruler = D.cell_size(), D.cell_size_rect(), D.ruler()
    assert type(cell) is CellSquare and cell.xdim == 0.015 and cell.ruler.scale is ScaleEnum.INCH
    assert type(rect) is CellRect and (rect.xdim, rect.ydim) == (0.015, 0.03) and rect.ruler.scale is ScaleEnum.INCH
    assert type(ruler) is Ruler and ruler.scale is ScaleEnum.DOT
    assert len({id(cell.ruler), id(rect.ruler), id(ruler)}) == 3
    assert D.printer_resolution() is D.printer_resolution()


def test_setters_store_and_none_is_rebuilt(restore_defaults):
    D = restore_defaults
    old = D.cell_size()
    D.set_cell_size(None)
    new = D.cell_size()
    assert type(new) is CellSquare and new is not old
    D.set_alignment(None)
    assert D.alignment() is None
    D.set_rotation(5)
    assert D.rotation() == 5
    D.set_printer_resolution(printer_resolution=0)  # a false value that is not None stays
    assert D.printer_resolution() == 0
    D.set_printer_resolution(None)
    D.printer_resolution().set_dots_per_inch(203)
    assert D.printer_resolution().dots_per_mm == 203 / 25.4


@pytest.mark.parametrize("call", [
    lambda D: D.ruler(1), lambda D: D.initialize(None), lambda D: D.set_ruler(),
    lambda D: D.set_ruler(1, 2), lambda D: D.set_ruler(scale=1),
])
def test_call_errors(restore_defaults, call):
    with pytest.raises(TypeError):
        call(restore_defaults)


def test_subclass_has_its_own_attributes(restore_defaults):
    D = restore_defaults
    for name in ("_printer_resolution", "_ruler", "_cell_size", "_cell_size_rect"):
        setattr(D, name, None)
    calls = []

    class Mine(D):
        @classmethod
        def initialize(cls):
            calls.append(cls)
            super().initialize()

    r = Ruler(ScaleEnum.MM)
    Mine.set_ruler(r)
    assert Mine.ruler() is r and calls == [Mine]
    assert {"_ruler", "_printer_resolution", "_cell_size", "_cell_size_rect"} <= set(vars(Mine))
    assert (D._printer_resolution, D._ruler, D._cell_size, D._cell_size_rect) == (None,) * 4


def test_failed_build_leaves_earlier_defaults(restore_defaults, monkeypatch):
    import Quorvi.LabelMaker.Interfaces.Defaults as module
    D = restore_defaults
    for name in ("_printer_resolution", "_ruler", "_cell_size", "_cell_size_rect"):
        setattr(D, name, None)
    monkeypatch.setattr(module, "CellSquare", None)
    with pytest.raises(TypeError):
        D.alignment()
    assert isinstance(D._printer_resolution, PrintResolution) and isinstance(D._ruler, Ruler)
    assert D._cell_size is None and D._cell_size_rect is None
