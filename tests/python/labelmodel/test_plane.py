"""The print plane: construction from the label defaults, every conversion, the composite calls
through self, rounding (also against the C++ PrintPlane::round), and the IPrintPlane stubs."""
import inspect
import os
import random
import struct
import subprocess

import pytest

from Quorvi.LabelMaker.Interfaces.Coordinate import Ruler
from Quorvi.LabelMaker.Interfaces.IPlacement import (IPrintPlane, Points, PrintPlane, PrintResolution, ScaleEnum)

DPI300 = PrintResolution(300, ScaleEnum.INCH)
DOTS, MM, INCH = Ruler(ScaleEnum.DOT), Ruler(ScaleEnum.MM), Ruler(ScaleEnum.INCH)


@pytest.fixture
def plane(restore_defaults):
    restore_defaults._printer_resolution = None
    restore_defaults._ruler = None
    return PrintPlane()


def test_default_plane(plane, restore_defaults):
    assert plane.printer_resolution.dots_per_inch == 300.0 and plane.ruler.scale is ScaleEnum.DOT
    other = PrintPlane()
    assert other.printer_resolution is plane.printer_resolution is restore_defaults.printer_resolution()
    assert other.ruler is plane.ruler is restore_defaults.ruler()
    plane.printer_resolution.set_dots_per_inch(600)
    assert other.inch_to_dots_with_inch_value(1) == 600.0
    assert list(vars(plane)) == ["printer_resolution", "ruler"]


def test_plane_keeps_what_it_is_given():
    r, p = Ruler(ScaleEnum.MM), PrintResolution(8, ScaleEnum.MM)
    plane = PrintPlane(ruler=r, print_resolution=p)
    assert plane.ruler is r and plane.printer_resolution is p
    assert PrintPlane(r).printer_resolution is not p


# (ruler of the plane, method, arguments, result repr), at 300 dots per inch.
CONVERSIONS = [
    (DOTS, "dots_per_unit_with_ruler", (), "1.0"),
    (DOTS, "to_dots_with_scaled_number", (12,), "12.0"),
    (DOTS, "to_points_with_scaled_number", (300,), "72.0"),
    (DOTS, "to_inch_with_scaled_number", (150,), "0.5"),
    (DOTS, "to_mm_with_scaled_number", (300,), "25.4"),
    (INCH, "dots_per_unit_with_ruler", (), "300.0"),
    (INCH, "to_dots_with_scaled_number", (1.5,), "450.0"),
    (INCH, "to_mm_with_scaled_number", (1.0,), "25.4"),
    (INCH, "to_points_with_scaled_number", (1,), "72.0"),
    (MM, "dots_per_unit_with_ruler", (), "11.811023622047244"),
    (MM, "to_dots_with_scaled_number", (25.4,), "300.0"),
    (MM, "to_inch_with_scaled_number", (25.4,), "1.0"),
    (Ruler(2), "dots_per_unit_with_ruler", (), "1.0"),
    (DOTS, "dots_to_points_with_dots", (300,), "72.0"),
    (DOTS, "inch_to_dots_with_inch_value", (0.5,), "150.0"),
    (DOTS, "mm_to_dots_with_mm_value", (10,), "118.11023622047244"),
    (DOTS, "inch_to_points_with_inch_value", (2,), "144.0"),
    (DOTS, "mm_to_points_with_mm_value", (25.4,), "72.0"),
    (DOTS, "inch_to_points_with_inch_value", (2, object()), "144.0"),  # resolution not used
    (DOTS, "mm_to_points_with_mm_value", (25.4, object()), "72.0"),
    (INCH, "to_dots_with_scaled_number", (True,), "300.0"),
]


@pytest.mark.parametrize("ruler, method, args, result", CONVERSIONS)
def test_conversions(ruler, method, args, result):
    value = getattr(PrintPlane(ruler, DPI300), method)(*args)
    assert type(value) is float and repr(value) == result


def test_arguments_in_effect():
    plane = PrintPlane(INCH, DPI300)
    assert plane.dots_per_unit_with_ruler(MM) == 300 / 25.4
    assert plane.dots_per_unit_with_ruler(None, PrintResolution(600, ScaleEnum.INCH)) == 600.0
    assert plane.to_dots_with_scaled_number(2, 0, 0) == 600.0  # falsy arguments: the plane's own
    assert plane.inch_to_dots_with_inch_value(1, resolution=PrintResolution(8, ScaleEnum.MM)) == 203.2
    p = plane.to_dots_with_scaled_position(Points(1, 2))
    assert type(p) is Points and (p.x, p.y) == (300.0, 600.0)
    p = plane.to_dots_with_scaled_position(Points(25.4, 0), ruler=MM)
    assert (p.x, p.y) == (300.0, 0.0)
    with pytest.raises(AttributeError):
        plane.to_dots_with_scaled_position(Ruler(0))


@pytest.mark.parametrize("call, error", [
    (lambda p: p.dots_per_unit_with_ruler(object()), AttributeError),  # truthy, no scale
    (lambda p: p.inch_to_dots_with_inch_value(1, object()), AttributeError),
    (lambda p: p.dots_to_points_with_dots(1, PrintResolution(0, ScaleEnum.INCH)), ZeroDivisionError),
    (lambda p: p.to_mm_with_scaled_number(1, None, PrintResolution(0, ScaleEnum.MM)), ZeroDivisionError),
    (lambda p: p.to_dots_with_scaled_number("1"), TypeError),
    (lambda p: p.to_dots_with_scaled_number(None), TypeError),
    (lambda p: p.to_dots_with_scaled_number(10 ** 400), OverflowError),
    (lambda p: p.to_dots_with_scaled_number(), TypeError),
    (lambda p: p.to_dots_with_scaled_number(1, units=2), TypeError),
])
def test_failures(call, error):
    with pytest.raises(error):
        call(PrintPlane(INCH, DPI300))


def test_composites_call_through_self():
    calls = []

    class Traced(PrintPlane):
        def dots_per_unit_with_ruler(self, ruler=None, resolution=None):
            calls.append(("dpu", ruler, resolution))
            return 2.0

        def dots_to_points_with_dots(self, dots, resolution=None):
            calls.append(("points", dots, resolution))
            return -1.0

    plane = Traced(INCH, DPI300)
    assert plane.to_points_with_scaled_number(3) == -1.0
    assert calls == [("dpu", INCH, DPI300), ("points", 6.0, DPI300)]
    p = plane.to_dots_with_scaled_position(Points(1, 2), MM)
    assert (p.x, p.y) == (2.0, 4.0) and calls[-2:] == [("dpu", MM, DPI300)] * 2
    assert plane.to_inch_with_scaled_number(150) == 1.0


# The Part's table, and the half-way cases on both sides of zero.
ROUND = [(2.5, 3), (-2.5, -3), (0.5, 1), (-0.5, -1), (0, 0), (-0.0, 0), (1.4999999999999998, 1),
         (0.49999999999999994, 1), (1.5, 2), (-1.5, -2), (2.4, 2), (-2.6, -3), (1e20, 100000000000000000000),
         (True, 1)]


@pytest.mark.parametrize("value, result", ROUND)
def test_round(value, result):
    rounded = PrintPlane.round(value)
    assert type(rounded) is int and rounded == result
    assert PrintPlane(INCH, DPI300).round(num_to_round=value) == result


@pytest.mark.parametrize("value, error", [(float("nan"), ValueError), (float("inf"), OverflowError),
                                          ("1", TypeError), (None, TypeError)])
def test_round_refuses(value, error):
    with pytest.raises(error):
        PrintPlane.round(value)


def cpp_round(values):
    out = subprocess.run([os.environ["QUORVI_PLANE_ROUND"], *("%.9g" % v for v in values)],
                         capture_output=True, text=True, check=True, timeout=60).stdout
    return [int(line) for line in out.split()]


def single(value):
    return struct.unpack("f", struct.pack("f", value))[0]


def test_round_agrees_with_cpp_for_the_same_inputs():
    rng = random.Random(15)
    values = [single(v) for v in [2.5, -2.5, 0.5, -0.5, 0.0, -0.0, 1.5, -1.5, 2.4, -2.6, 1e6 + 0.5, 4194303.5]]
    values += [k / 8 for k in range(-400, 401)]
    values += [single(rng.uniform(-1e5, 1e5)) for _ in range(2000)]
    assert [PrintPlane.round(v) for v in values] == cpp_round(values)


def test_round_where_the_single_precision_sum_rounds():
    # The C++ plane adds 0.5 in single precision: just below one half the sum rounds up to 1.
    below_half = single(0.49999997)
    assert (PrintPlane.round(below_half), cpp_round([below_half])) == (0, [1])


STUBS = ["dots_per_unit_with_ruler", "dots_to_points_with_dots", "inch_to_dots_with_inch_value",
         "inch_to_points_with_inch_value", "mm_to_dots_with_mm_value", "mm_to_points_with_mm_value",
         "to_points_with_scaled_number", "to_dots_with_scaled_number", "to_inch_with_scaled_number",
         "to_mm_with_scaled_number", "to_dots_with_scaled_position"]


def test_protocol_stubs():
    assert [n for n in vars(IPrintPlane) if n in STUBS] == STUBS
    for name in STUBS:
        stub, method = getattr(IPrintPlane, name), getattr(PrintPlane, name)
        assert stub.__annotations__ == method.__annotations__ and stub.__defaults__ is None
        assert str(inspect.signature(stub)) == str(inspect.signature(method)).replace(" = None", "")
        assert stub.__doc__ is None and method.__doc__ is None
    assert IPrintPlane.to_dots_with_scaled_number(object(), 1.0, None, None) is None
    with pytest.raises(TypeError):
        IPrintPlane.to_dots_with_scaled_number(object(), 1.0)
    with pytest.raises(TypeError):
        IPrintPlane.dots_to_points_with_dots(object(), "1", None)


def test_signatures():
    assert str(inspect.signature(PrintPlane)) == ("(ruler: 'Optional[IRuler]' = None, "
                                                  "print_resolution: 'Optional[IPrintResolution]' = None)")
    assert str(inspect.signature(PrintPlane.to_dots_with_scaled_position)) == (
        "(self, scaled_position: 'IPoint', ruler: 'Optional[IRuler]' = None, "
        "resolution: 'Optional[IPrintResolution]' = None) -> 'IPoint'")
    assert PrintPlane.round.__annotations__ == {"num_to_round": "float", "return": "int"}
    assert isinstance(PrintPlane.__dict__["round"], staticmethod)
    assert "__annotations__" not in PrintPlane.__dict__
