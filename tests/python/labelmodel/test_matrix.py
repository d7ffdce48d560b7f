"""IMatrixSymbol: protocols, cell sizes, the 2D-barcode bases and the DataMatrix control characters."""
import typing

import pytest

import Quorvi.LabelMaker.Interfaces.IMatrixSymbol as M
from Quorvi.LabelMaker.Interfaces.Coordinate import Ruler
from Quorvi.LabelMaker.Interfaces.IOrient import IRotation, RotateEnum
from Quorvi.LabelMaker.Interfaces.IPlacement import ScaleEnum


@pytest.mark.parametrize("protocol, bases, annotations, brief", [
    (M.IBarcodeItem2D, (typing.Protocol,), {"start": "IPoint", "data": "str"},
     "Specify barcode content and position on plane where barcode starts."),
    (M.ICellSquare, (typing.Protocol,), {"ruler": "IRuler", "xdim": "float"},
     "Sets the size of the single cell square of a 2D barcode."),
    (M.ICellRect, (M.ICellSquare, typing.Protocol), {"ydim": "float"},
     "Sets the size of the single cell rectangle of a 2D barcode."),
    (M.IStartPoint, (typing.Protocol,), {"start": "IPoint"}, "A protocol defining the interface for StartPoint classes."),
    (M.IPositionRuler, (typing.Protocol,), {"ruler": "IRuler"},
     "A protocol defining the interface for PositionRuler classes."),
    (M.ISquareCell, (typing.Protocol,), {"cell_size": "ICellSquare"},
     "A protocol defining the interface for SquareCell classes."),
    (M.IRectangleCell, (typing.Protocol,), {"cell_size": "ICellRect"},
     "A protocol defining the interface for RectangleCell classes."),
    (M.IMatrixSymbol, (M.IBarcodeItem2D, M.IPositionRuler, IRotation, typing.Protocol), {},
     "A protocol defining the interface for Barcode2D classes."),
])
def test_protocols(protocol, bases, annotations, brief):
    assert protocol.__bases__ == bases and protocol._is_protocol
    assert protocol.__dict__.get("__annotations__", {}) == annotations
    assert protocol.__doc__.startswith(f"!\n@~English\n@brief {brief}\n@~Chinese\n@brief ")
    assert protocol.__doc__.endswith("\n@ingroup Interface") and "@~Chinese-Traditional\n@brief " in protocol.__doc__
    with pytest.raises(TypeError):
        protocol()
    with pytest.raises(TypeError):
        isinstance(1, protocol)


def test_matrix_symbol_stub():
    assert M.IMatrixSymbol.__str__(object()) is None
    assert M.IMatrixSymbol.__str__.__annotations__ == {"return": "str"}


@pytest.mark.parametrize("cls, bases, brief", [
    (M.ACellSquare, (M.ICellSquare,), "Base class for ACellSquare."),
    (M.CellSquare, (M.ACellSquare,), "A class for CellSquare, inheriting from ACellSquare class."),
    (M.CellRect, (M.ACellSquare, M.ICellRect), "A class for CellRect, conforming to the ICellRect protocol."),
    (M.ABarcode2D, (M.IMatrixSymbol,), "Base class for ABarcode2D barcode."),
    (M.ADataMatrix, (M.ABarcode2D, M.ISquareCell), "Base class for ADataMatrix."),
])
def test_classes(cls, bases, brief):
    assert cls.__bases__ == bases and cls.__module__ == "Quorvi.LabelMaker.Interfaces.IMatrixSymbol"
    assert cls.__doc__.startswith(f"!\n@~English\n@brief {brief}\n") and cls.__doc__.endswith("@ingroup Interface")
    assert cls.__init__.__doc__ is None


@pytest.mark.parametrize("cls, args, kwargs, attributes", [
    (M.CellSquare, (), {}, {"ruler": None, "xdim": 0.0}),
    (M.CellSquare, (2,), {}, {"ruler": None, "xdim": 2.0}),
    (M.ACellSquare, (), {"ruler": "r", "xdim": True}, {"ruler": "r", "xdim": 1.0}),
    (M.CellRect, (0.015, 0.03), {}, {"ruler": None, "xdim": 0.015, "ydim": 0.03}),
    (M.CellRect, (), {"ydim": 1}, {"ruler": None, "xdim": 0.0, "ydim": 1.0}),
])
def test_cells(cls, args, kwargs, attributes):
    cell = cls(*args, **kwargs)
    assert vars(cell) == attributes and list(vars(cell)) == list(attributes)
    assert all(type(cell.__dict__[k]) is float for k in ("xdim", "ydim") if k in attributes)


@pytest.mark.parametrize("call", [lambda: M.CellSquare("2"), lambda: M.CellSquare(None),
                                  lambda: M.CellRect(1, "2"), lambda: M.CellRect(1, 2, None, 4),
                                  lambda: M.ACellSquare(size=1)])
def test_cells_refuse(call):
    with pytest.raises(TypeError):
        call()


def test_cells_never_take_the_default_ruler(restore_defaults):
    assert M.CellSquare(1, None).ruler is None and M.CellRect(ruler=None).ruler is None


@pytest.mark.parametrize("function, defaults, annotations", [
    (M.ACellSquare.__init__, (0.0, None), {"xdim": "float", "ruler": "Optional[IRuler]"}),
    (M.CellSquare.__init__, (0.0, None), {"xdim": "float", "ruler": "Optional[IRuler]"}),
    (M.CellRect.__init__, (0.0, 0.0, None), {"xdim": "float", "ydim": "float", "ruler": "Optional[IRuler]"}),
    (M.ABarcode2D.__init__, (None, "", None, RotateEnum.NONE),
     {"start": "Optional[IPoint]", "data": "str", "ruler": "Optional[IRuler]", "rotation": "RotateEnum"}),
    (M.ADataMatrix.__init__, (None, "", None),
     {"start": "Optional[IPoint]", "data": "str", "cell_size": "Optional[ICellSquare]"}),
    (M.ADataMatrix.ctrl_char, None, {"decimal_char_value": "int", "return": "str"}),
    (M.ABarcode2D.__str__, None, {"return": "str"}),
])
def test_defaults_and_annotations(function, defaults, annotations):
    assert function.__defaults__ == defaults and function.__annotations__ == annotations
    if defaults and len(defaults) == 4:
        assert defaults[3] is RotateEnum.NONE


def test_barcode_takes_the_defaults(restore_defaults):
    b = M.ABarcode2D()
    assert list(vars(b)) == ["start", "data", "ruler", "rotation"]
    assert (b.start, b.data, b.ruler, b.rotation) == (None, "", restore_defaults.ruler(), RotateEnum.NONE)
    r = Ruler(ScaleEnum.MM)
    assert M.ABarcode2D(ruler=r).ruler is r
    assert M.ABarcode2D(ruler=False).ruler is restore_defaults.ruler()
    restore_defaults.set_ruler(r)
    assert M.ABarcode2D(data="x", rotation=5).ruler is r and M.ABarcode2D(rotation=5).rotation == 5


class Text(str):
    pass


@pytest.mark.parametrize("cls", [M.ABarcode2D, M.ADataMatrix])
@pytest.mark.parametrize("data", [None, b"x", Text("x"), 1])
def test_data_must_be_exactly_a_str(cls, data):
    with pytest.raises(TypeError):
        cls(data=data)


@pytest.mark.parametrize("cls", [M.ABarcode2D, M.ADataMatrix])
def test_turning_a_base_into_text_is_not_implemented(cls):
    with pytest.raises(NotImplementedError, match="^Subclasses should implement this method$"):
        str(cls())


def test_data_matrix(restore_defaults):
    d = M.ADataMatrix(start="s", data="d")
    assert vars(d) == {"start": "s", "data": "d", "ruler": restore_defaults.ruler(), "rotation": RotateEnum.NONE,
                       "ctrl_char_delimiter": "~", "rows_cols": (0, 0), "cell_size": restore_defaults.cell_size(),
                       "rectangle": False}
    assert list(vars(d))[-4:] == ["ctrl_char_delimiter", "rows_cols", "cell_size", "rectangle"]
    cell = M.CellSquare(0.02)
    assert M.ADataMatrix(cell_size=cell).cell_size is cell


@pytest.mark.parametrize("delimiter, value, text", [
    ("~", 1, "~A"), ("~", 29, "~]"), ("~", 31, "~_"), ("~", 32, " "), ("~", 65, "A"), ("~", -1, "~?"),
    ("~", -64, "~\x00"), ("~", 256, "\u0100"), ("^", 29, "^]"), (126, 0, "126@"), (1.5, 2, "1.5B"),
])
def test_ctrl_char(delimiter, value, text):
    d = M.ADataMatrix()
    d.ctrl_char_delimiter = delimiter
    assert d.ctrl_char(value) == text
    assert d.ctrl_char(decimal_char_value=value) == text


@pytest.mark.parametrize("value, error", [(True, TypeError), (5.0, TypeError), (None, TypeError),
                                          (-65, ValueError), (0x110000, ValueError)])
def test_ctrl_char_refuses(value, error):
    with pytest.raises(error):
        M.ADataMatrix().ctrl_char(value)


@pytest.mark.parametrize("delimiter, text", [("~", "~1"), ("^", "^1"), (126, "1261")])
def test_fnc1(delimiter, text):
    d = M.ADataMatrix()
    d.ctrl_char_delimiter = delimiter
    assert d.fnc1 == text
    with pytest.raises(AttributeError):
        d.fnc1 = "x"
    assert M.ADataMatrix.fnc1.fget.__annotations__ == {"return": "str"}


def test_default_getter_failures_pass_out(restore_defaults, monkeypatch):
    def broken(cls):
        raise LookupError("no ruler")

    monkeypatch.setattr(restore_defaults, "ruler", classmethod(broken))
    for make in (M.ABarcode2D, M.ADataMatrix):
        with pytest.raises(LookupError, match="^no ruler$"):
            make()
    assert M.ABarcode2D(ruler=Ruler(ScaleEnum.MM)).data == ""
