"""What the label-model interface modules do: constructors, clamps, summaries, abstract methods,
and imports in a fresh interpreter."""
import itertools
import pathlib
import re

import pytest

from Quorvi.LabelMaker.Interfaces import (IBullseyeCode, ILinearSymbol, IOutlines, IPrintSheet, IRadioTag,
                                          ISquareCode, IStackedCode)
from Quorvi.LabelMaker.Interfaces.Coordinate import Points
from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
from Quorvi.LabelMaker.Interfaces.IOrient import RotateEnum


class Text(str):
    pass


class Whole(int):
    pass


class Falsy:
    def __bool__(self):
        return False


class Pt:
    def __init__(self, x, y):
        self.x, self.y = x, y


# --- ILinearSymbol ------------------------------------------------------------------------------

class TestLinearSymbol:
    def test_items(self):
        p = Pt(1, 2)
        item = ILinearSymbol.ABarcodeItem(p, "123")
        assert vars(item) == {"start": p, "data": "123", "height": 0.0} and item.start is p
        assert list(vars(item)) == ["start", "data", "height"]
        item = ILinearSymbol.BarcodeItem(p, "123", 12.5)
        assert list(vars(item).items()) == [("start", p), ("data", "123"), ("height", 12.5)]
        assert ILinearSymbol.BarcodeItem(data="123", start=p).height == 0.0
        assert type(ILinearSymbol.BarcodeItem(p, "1").height) is float

    @pytest.mark.parametrize("args", [(None, "123", 12.5), (Pt(0, 0), None, 1.5), (), (None,)])
    def test_barcode_item_without_start_or_data_is_empty(self, args):
        item = ILinearSymbol.BarcodeItem(*args)
        assert vars(item) == {}
        with pytest.raises(AttributeError):
            item.start
        item.start, item.data = Pt(0, 0), "x"
        assert not hasattr(item, "height")

    @pytest.mark.parametrize("call", [
        lambda: ILinearSymbol.ABarcodeItem(Pt(0, 0), None),
        lambda: ILinearSymbol.ABarcodeItem(Pt(0, 0), 123),
        lambda: ILinearSymbol.ABarcodeItem(Pt(0, 0), Text("1")),
        lambda: ILinearSymbol.ABarcodeItem(Pt(0, 0)),
        lambda: ILinearSymbol.BarcodeItem(Pt(0, 0), "123", 12),
        lambda: ILinearSymbol.BarcodeItem(Pt(0, 0), "123", True),
        lambda: ILinearSymbol.BarcodeItem(Pt(0, 0), b"123"),
        lambda: ILinearSymbol.BarcodeItem(None, None, 12),
        lambda: ILinearSymbol.BarcodeItem(width=1),
        lambda: ILinearSymbol.BarcodeItem.from_coordinates("1", 2, "123"),
        lambda: ILinearSymbol.BarcodeItem.from_coordinates(1, None, "123"),
        lambda: ILinearSymbol.BarcodeItem.from_coordinates(1, 2, None),
        lambda: ILinearSymbol.BarcodeItem.from_coordinates(1, 2, "1", 3),
        lambda: ILinearSymbol.ABarWidths(2, "5"),
        lambda: ILinearSymbol.ABarWidths(2),
        lambda: ILinearSymbol.ABarcode1D(None, None),
    ])
    def test_argument_tests(self, call):
        with pytest.raises(TypeError):
            call()

    def test_overflowing_float(self):
        with pytest.raises(OverflowError):
            ILinearSymbol.ABarWidths(10 ** 400, 1)
        with pytest.raises(OverflowError):
            ILinearSymbol.BarcodeItem.from_coordinates(1, 10 ** 400, "1")

    def test_from_coordinates(self):
        item = ILinearSymbol.BarcodeItem.from_coordinates(1, True, "123")
        assert type(item) is ILinearSymbol.BarcodeItem
        assert type(item.start) is Points and (item.start.x, item.start.y) == (1.0, 1.0)
        assert type(item.start.x) is float and item.height == 0.0
        assert ILinearSymbol.BarcodeItem.from_coordinates(x_start=0.5, y_start=2, data="9", height=3.5).height == 3.5

    def test_from_coordinates_builds_the_subclass_it_is_called_on(self):
        seen = []

        class Tagged(ILinearSymbol.BarcodeItem):
            def __init__(self, start=None, data=None, height=None):
                seen.append((start, data, height))
                super().__init__(start, data, height)

        item = Tagged.from_coordinates(3, 4, "77", 9.0)
        assert type(item) is Tagged and item.height == 9.0 and item.data == "77"
        assert seen == [(item.start, "77", 9.0)]

    def test_from_coordinates_reads_points_when_called(self, monkeypatch):
        monkeypatch.setattr(ILinearSymbol, "Points", lambda x, y: ("pt", x, y))
        assert ILinearSymbol.BarcodeItem.from_coordinates(1, 2, "3").start == ("pt", 1.0, 2.0)

    def test_bar_widths(self):
        w = ILinearSymbol.ABarWidths(2, 5)
        assert list(vars(w).items()) == [("ruler", None), ("narrow_bar", 2.0), ("wide_bar", 5.0)]
        assert type(w.narrow_bar) is float and type(w.wide_bar) is float

    def test_barcode_1d(self):
        a, b = ILinearSymbol.ABarcode1D(), ILinearSymbol.ABarcode1D(None)
        assert a.barcodes == [] and a.barcodes is not b.barcodes
        assert list(vars(a).items()) == [
            ("barcodes", []), ("barcode_type", ILinearSymbol.BarcodeTypeEnum1D.NOT_DEFINED), ("ruler", None),
            ("bar_widths", None), ("print_human_readable", False), ("rotation", RotateEnum.NONE)]
        item = ILinearSymbol.BarcodeItem(Pt(0, 0), "1")
        assert ILinearSymbol.ABarcode1D(item).barcodes[0] is item
        for false in ("", Falsy(), 0):
            assert ILinearSymbol.ABarcode1D(false).barcodes == []

    def test_barcode_1d_reads_rotation_when_built(self, monkeypatch):
        class Rot:
            NONE = "none-now"
        monkeypatch.setattr(ILinearSymbol, "RotateEnum", Rot)
        assert ILinearSymbol.ABarcode1D().rotation == "none-now"

    def test_truth_test_errors_pass_through(self):
        class Bad:
            def __bool__(self):
                raise ZeroDivisionError
        with pytest.raises(ZeroDivisionError):
            ILinearSymbol.ABarcode1D(Bad())

    @pytest.mark.parametrize("items, kind, text", [
        (0, None, "Barcode Type: NOT_DEFINED, Count: 0"),
        (1, "EAN13", "Barcode Type: EAN13, Count: 1"),
        (3, "CODABAR", "Barcode Type: CODABAR, Count: 3"),
    ])
    def test_summary(self, items, kind, text):
        b = ILinearSymbol.ABarcode1D(ILinearSymbol.BarcodeItem(Pt(0, 0), "1") if items else None)
        b.barcodes += [object()] * (items - len(b.barcodes))
        if kind:
            b.barcode_type = ILinearSymbol.BarcodeTypeEnum1D[kind]
        assert str(b) == text

    def test_summary_of_odd_values(self):
        b = ILinearSymbol.ABarcode1D()

        class Named:
            name = 7
        b.barcode_type = Named()
        assert str(b) == "Barcode Type: 7, Count: 0"
        b.barcode_type = 4
        with pytest.raises(AttributeError):
            str(b)
        b.barcode_type, b.barcodes = Named(), None
        with pytest.raises(TypeError):
            str(b)

    def test_protocol_text_is_none(self):
        class Bare(ILinearSymbol.ILinearSymbol):
            pass
        assert ILinearSymbol.ILinearSymbol.__str__(Bare()) is None
        with pytest.raises(TypeError):
            str(Bare())


# --- IBullseyeCode ------------------------------------------------------------------------------

Aztec = IBullseyeCode.AztecCodeTypeEnum


class TestAztec:
    def test_new_object(self):
        a = IBullseyeCode.AAztecBarcode()
        assert list(vars(a).items()) == [
            ("start", None), ("data", None), ("ruler", Defaults.ruler()), ("rotation", RotateEnum.NONE),
            ("cell_size", None), ("type", Aztec.DEFAULT), ("layers", 1), ("fixed_err_correction", 23)]
        assert a.ruler is Defaults.ruler()
        p = Pt(1, 1)
        a = IBullseyeCode.AAztecBarcode(p, "")
        assert a.start is p and a.data == ""
        assert IBullseyeCode.AAztecBarcode(data="x").data == "x"

    @pytest.mark.parametrize("data", [b"x", Text("x"), 5])
    def test_data_must_be_a_str(self, data):
        with pytest.raises(TypeError):
            IBullseyeCode.AAztecBarcode(None, data)

    @pytest.mark.parametrize("kind, layers, expected", [
        (Aztec.DEFAULT, 0, 1), (Aztec.DEFAULT, -5, 1), (Aztec.COMPACT, 4, 4), (Aztec.COMPACT, 5, 4),
        (Aztec.COMPACT, 40, 4), (Aztec.FULL, 40, 32), (Aztec.FULL, 32, 32), (Aztec.DEFAULT, 33, 32),
        (Aztec.RUNE, 7, 7), (Aztec.DEFAULT, 0.5, 1), (2, 40, 32), (Aztec.FULL, 10 ** 30, 32),
    ])
    def test_layers_within_range(self, kind, layers, expected):
        a = IBullseyeCode.AAztecBarcode()
        a.type, a.layers = kind, layers
        result = a.get_layers_within_range()
        assert type(result) is int and result == expected
        assert a.layers == layers

    @pytest.mark.parametrize("layers, error", [(2.5, TypeError), (True, TypeError), (Whole(3), TypeError),
                                               (None, TypeError), ("3", TypeError)])
    def test_layers_that_are_no_int(self, layers, error):
        a = IBullseyeCode.AAztecBarcode()
        a.layers = layers
        with pytest.raises(error):
            a.get_layers_within_range()

    @pytest.mark.parametrize("value, expected", [(0, 1), (1, 1), (23, 23), (99, 99), (150, 99), (-3, 1)])
    def test_err_correction_percent(self, value, expected):
        a = IBullseyeCode.AAztecBarcode()
        a.fixed_err_correction = value
        assert a.get_err_correction_percent() == expected

    @pytest.mark.parametrize("value", [50.0, True, None, "5"])
    def test_err_correction_percent_that_is_no_int(self, value):
        a = IBullseyeCode.AAztecBarcode()
        a.fixed_err_correction = value
        with pytest.raises(TypeError):
            a.get_err_correction_percent()

    @pytest.mark.parametrize("kind, expected", [(Aztec.COMPACT, True), (Aztec.FULL, True), (Aztec.DEFAULT, False),
                                                (Aztec.RUNE, False), (2, False), (None, False)])
    def test_has_layers(self, kind, expected):
        a = IBullseyeCode.AAztecBarcode()
        a.type = kind
        assert a.has_layers() is expected

    def test_no_text_form(self):
        with pytest.raises(NotImplementedError, match="^Subclasses should implement this method$"):
            str(IBullseyeCode.AAztecBarcode())


# --- ISquareCode --------------------------------------------------------------------------------

class TestQR:
    def test_new_object(self):
        p = Pt(0, 0)
        q = ISquareCode.AQRBarcode(p)
        assert list(vars(q).items()) == [
            ("start", p), ("data", ""), ("ruler", Defaults.ruler()), ("rotation", RotateEnum.NONE),
            ("data_manually_encoded", None), ("mask", ISquareCode.QRCodeMaskEnum.MASK0),
            ("model", ISquareCode.QRCodeModelEnum.MODEL2),
            ("error_correction", ISquareCode.QRCodeErrorCorrectionEnum.CORRECTION15),
            ("cell_size", Defaults.cell_size())]
        assert q.start is p and q.cell_size is Defaults.cell_size()

    def test_data(self):
        assert ISquareCode.AQRBarcode(None, "").data == ""
        assert ISquareCode.AQRBarcode(None, None).data == ""
        assert ISquareCode.AQRBarcode(start=None, data="HELLO").data == "HELLO"
        segments = []
        q = ISquareCode.AQRBarcode(None, "A", segments)
        assert q.data_manually_encoded is segments and q.data == "A"
        assert ISquareCode.AQRBarcode(None, manually_encoded_data=[1, "x"]).data_manually_encoded == [1, "x"]

    @pytest.mark.parametrize("call", [
        lambda: ISquareCode.AQRBarcode(),
        lambda: ISquareCode.AQRBarcode(None, b"x"),
        lambda: ISquareCode.AQRBarcode(None, Text("x")),
        lambda: ISquareCode.AQRBarcode(None, "x", ()),
        lambda: ISquareCode.AQRBarcode(None, "x", type("L", (list,), {})()),
        lambda: ISquareCode.AQRBarcode(None, "x", None, None),
    ])
    def test_argument_tests(self, call):
        with pytest.raises(TypeError):
            call()

    def test_cell_size_is_the_default_at_construction(self, restore_defaults):
        first = ISquareCode.AQRBarcode(None)
        assert ISquareCode.AQRBarcode(None).cell_size is first.cell_size
        cell = object()
        Defaults.set_cell_size(cell)
        assert ISquareCode.AQRBarcode(None).cell_size is cell
        assert first.cell_size is not cell

    def test_no_text_form(self):
        with pytest.raises(NotImplementedError, match="^Subclasses should implement this method$"):
            str(ISquareCode.AQRBarcode(None))


# --- IStackedCode -------------------------------------------------------------------------------

class TestPdf417:
    def test_new_object(self):
        p = Pt(0, 0)
        s = IStackedCode.APdf417(p, "")
        assert list(vars(s).items()) == [
            ("start", p), ("data", ""), ("ruler", Defaults.ruler()), ("rotation", RotateEnum.NONE),
            ("cell_size", None), ("error_correction", IStackedCode.Pdf417ErrCorrectionEnum.LEVEL2),
            ("rows", 0), ("columns", 0)]
        assert s.start is p and s.error_correction != 2 and s.error_correction.value == 2
        assert IStackedCode.APdf417(data="d", start=None).data == "d"

    @pytest.mark.parametrize("args", [(), (None,), (None, None), (None, b"x"), (None, Text("x")),
                                      (None, "x", 1)])
    def test_argument_tests(self, args):
        with pytest.raises(TypeError):
            IStackedCode.APdf417(*args)

    @pytest.mark.parametrize("value, minimum, maximum, expected", [
        (5, 1, 10, 5), (0, 1, 10, 1), (11, 1, 10, 10), (1, 1, 10, 1), (10, 1, 10, 10), (-7, -5, 5, -5),
        (5, 10, 3, 10), (10, 10, 3, 3), (12, 10, 3, 3), (10 ** 40, 0, 10 ** 41, 10 ** 40),
    ])
    def test_limit_range(self, value, minimum, maximum, expected):
        s = IStackedCode.APdf417(None, "")
        assert s.limit_range(value, minimum, maximum) == expected
        assert s.limit_range(maximum=maximum, value=value, minimum=minimum) == expected

    def test_limit_range_returns_the_argument_itself(self):
        s = IStackedCode.APdf417(None, "")
        big, low, high = 10 ** 30, 10 ** 29, 10 ** 31
        assert s.limit_range(big, low, high) is big
        assert s.limit_range(1, low, high) is low
        assert s.limit_range(10 ** 32, low, high) is high

    @pytest.mark.parametrize("args", [(True, 1, 10), (5.0, 1, 10), (5, None, 10), (5, 1, Whole(10)), (5, 1),
                                      (5, 1, 10, 11)])
    def test_limit_range_takes_exactly_ints(self, args):
        with pytest.raises(TypeError):
            IStackedCode.APdf417(None, "").limit_range(*args)

    def test_no_text_form(self):
        with pytest.raises(NotImplementedError, match="^Subclasses should implement this method$"):
            str(IStackedCode.APdf417(None, ""))


# --- IRadioTag ----------------------------------------------------------------------------------

class TestRfid:
    def test_new_object(self):
        w = IRadioTag.ARfidWrite()
        assert list(vars(w).items()) == [
            ("memory", IRadioTag.RfidMemBlockEnum.EPC), ("password_type", IRadioTag.RfidPasswordTypeEnum.NONE),
            ("password", ""), ("data", ""), ("offset_from_start", 0)]
        text = "0011AABB"
        w = IRadioTag.ARfidWrite(IRadioTag.RfidMemBlockEnum.USER, text)
        assert w.memory is IRadioTag.RfidMemBlockEnum.USER and w.data is text
        assert IRadioTag.ARfidWrite(3).memory == 3 and IRadioTag.ARfidWrite(None).memory is None
        assert IRadioTag.ARfidWrite(data="x", mem_block=1).memory == 1

    @pytest.mark.parametrize("args", [(IRadioTag.RfidMemBlockEnum.EPC, None), (IRadioTag.RfidMemBlockEnum.EPC, b"x"),
                                      (IRadioTag.RfidMemBlockEnum.EPC, Text("x")), (1, "x", 2)])
    def test_argument_tests(self, args):
        with pytest.raises(TypeError):
            IRadioTag.ARfidWrite(*args)

    def test_default_member_is_kept_from_import(self, monkeypatch):
        epc = IRadioTag.RfidMemBlockEnum.EPC
        monkeypatch.setattr(IRadioTag, "RfidMemBlockEnum", None)
        assert IRadioTag.ARfidWrite().memory is epc

    def test_no_text_form(self):
        with pytest.raises(NotImplementedError) as err:
            str(IRadioTag.ARfidWrite())
        assert err.value.args == ("Subclasses should implement this method",)


# --- IOutlines ----------------------------------------------------------------------------------

class TestLine:
    def test_new_object(self):
        p, q = Pt(0, 0), Pt(1, 1)
        line = IOutlines.ALine(p, q, 2)
        assert list(vars(line).items()) == [("start", p), ("end", q), ("line_thickness", 2.0), ("ruler", None)]
        assert type(line.line_thickness) is float
        assert IOutlines.ALine(p, q, True).line_thickness == 1.0
        assert IOutlines.ALine(line_thickness=0.5, end=q, start=p).end is q

    @pytest.mark.parametrize("thickness, error", [("2", TypeError), (None, TypeError), (10 ** 400, OverflowError)])
    def test_thickness_must_be_a_number(self, thickness, error):
        with pytest.raises(error):
            IOutlines.ALine(Pt(0, 0), Pt(1, 1), thickness)

    @pytest.mark.parametrize("start, end, thickness, text", [
        ((1.5, 2.0), (3.0, 4.25), 0.5, "ALine. start: (1.5,2.0), end: (3.0,4.25), LT: 0.5"),
        ((1, 2), (3, 4), 1, "ALine. start: (1,2), end: (3,4), LT: 1.0"),
        ((0.00001, -0.0), (1e22, 1 / 3), 2.5e-07,
         "ALine. start: (1e-05,-0.0), end: (1e+22,0.3333333333333333), LT: 2.5e-07"),
        (("a", "b"), ("c", "d"), 0, "ALine. start: (a,b), end: (c,d), LT: 0.0"),
    ])
    def test_summary(self, start, end, thickness, text):
        assert str(IOutlines.ALine(Pt(*start), Pt(*end), thickness)) == text

    def test_summary_of_a_reassigned_thickness_and_missing_points(self):
        line = IOutlines.ALine(Pt(1.0, 2.0), Pt(3.0, 4.0), 1)
        line.line_thickness = "thick"
        assert str(line).endswith("LT: thick")
        with pytest.raises(AttributeError):
            str(IOutlines.ALine(None, None, 1))

    def test_summary_reads_each_coordinate_anew(self):
        class Counting:
            reads = 0

            @property
            def x(self):
                Counting.reads += 1
                return Counting.reads

            y = x
        p = Counting()
        assert str(IOutlines.ALine(p, p, 1)) == "ALine. start: (1,2), end: (3,4), LT: 1.0"


# --- IPrintSheet --------------------------------------------------------------------------------

class TestPrintSheet:
    def make(self, *names):
        body = {"add_object": lambda self, o: super(cls, self).add_object(o),
                "add_raw_content": lambda self, r: super(cls, self).add_raw_content(r),
                "__str__": lambda self: "label"}
        cls = type("Sheet", (IPrintSheet.IPrintSheet,), {n: body[n] for n in names})
        return cls

    @pytest.mark.parametrize("names", [(), ("add_object",), ("add_object", "add_raw_content"),
                                       ("add_raw_content", "__str__")])
    def test_partial_subclasses_cannot_be_built(self, names):
        with pytest.raises(TypeError):
            self.make(*names)()

    def test_full_subclass_calls_the_bodies(self):
        sheet = self.make("add_object", "add_raw_content", "__str__")()
        assert str(sheet) == "label"
        for obj in (None, 1, object()):
            assert sheet.add_object(obj) is None
        assert sheet.add_raw_content("^XA") is None
        for bad in (None, b"^XA", Text("^XA")):
            with pytest.raises(TypeError):
                sheet.add_raw_content(bad)
        assert IPrintSheet.IPrintSheet.__str__(sheet) is None
        assert IPrintSheet.IPrintSheet.add_object(sheet, add_object=3) is None
        with pytest.raises(TypeError):
            IPrintSheet.IPrintSheet.add_object(sheet, obj=3)

    def test_protocol_itself(self):
        with pytest.raises(TypeError):
            IPrintSheet.IPrintSheet()
        with pytest.raises(TypeError):
            isinstance(object(), IPrintSheet.IPrintSheet)
        with pytest.raises(TypeError):
            issubclass(object, IPrintSheet.IPrintSheet)


# --- Imports ------------------------------------------------------------------------------------

ALL = ["IPlacement", "Coordinate", "IOrient", "IMatrixSymbol", "Defaults", "ILinearSymbol", "IBullseyeCode",
       "ISquareCode", "IStackedCode", "IRadioTag", "IOutlines", "IPrintSheet", "IJustify"]
MINE = ALL[5:]


@pytest.mark.parametrize("first", MINE)
def test_each_module_imports_first_in_a_fresh_interpreter(first, run_fresh):
    rest = [m for m in ALL if m != first]
    code = "import importlib\n" + "".join(
        f"importlib.import_module('Quorvi.LabelMaker.Interfaces.{m}')\n" for m in [first] + rest[::-1])
    run = run_fresh(code)
    assert run.returncode == 0, run.stderr


@pytest.mark.parametrize("order", list(itertools.islice(itertools.permutations(MINE), 0, None, 5000)))
def test_import_orders(order, run_fresh):
    run = run_fresh("; ".join(f"import Quorvi.LabelMaker.Interfaces.{m}" for m in order))
    assert run.returncode == 0, run.stderr


def test_readme_example(capsys):
    readme = pathlib.Path(__file__).resolve().parents[3] / "README.md"
    blocks = re.findall(r"```python\n(.*?)```", readme.read_text(), re.S)
    example = next(b for b in blocks if "APdf417" in b)
    exec(compile(example, str(readme), "exec"), {})
    assert capsys.readouterr().out == "PDF417 LEVEL5 Lot 4711 30\n"
