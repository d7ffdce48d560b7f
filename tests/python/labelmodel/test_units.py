"""IPlacement's and Coordinate's units: constants, ScaleEnum, protocols, Points, PrintResolution, Ruler;
IOrient's enumerations and protocol."""
import enum
import typing

import pytest

import Quorvi.LabelMaker.Interfaces.IPlacement as P
import Quorvi.LabelMaker.Interfaces.Coordinate as C
import Quorvi.LabelMaker.Interfaces.IOrient as O


def test_constants():
    assert [(type(v), repr(v)) for v in (P.DEFAULT_DPI, P.MM_PER_INCH, P.POINTS_PER_INCH)] == [
        (int, "300"), (float, "25.4"), (float, "72.0")]
    assert "MM_PER_INCH" not in vars(C) and C.PrintResolution.MM_PER_INCH == 25.4


@pytest.mark.parametrize("enumeration, members", [
    (P.ScaleEnum, [("DOT", 0), ("MM", 1), ("INCH", 2)]),
    (O.RotateEnum, [("NONE", 0), ("CLOCKWISE", 1), ("COUNTER_CLOCKWISE", 2), ("INVERTED", 3)]),
    (O.AlignEnum, [("LEFT", 1), ("CENTER", 2), ("RIGHT", 3)]),
])
def test_enumerations_are_plain(enumeration, members):
    assert enumeration.__bases__ == (enum.Enum,) and not issubclass(enumeration, int)
    assert [(m.name, m.value) for m in enumeration] == members
    for name, value in members:
        assert enumeration(value) is getattr(enumeration, name)
        assert getattr(enumeration, name) != value


@pytest.mark.parametrize("protocol, bases, annotations", [
    (P.IRuler, (typing.Protocol,), {"scale": "ScaleEnum"}),
    (P.IPair, (typing.Protocol,), {"x": "float", "y": "float"}),
    (P.IPoint, (P.IPair, typing.Protocol), {}),
    (P.IPrintResolution, (typing.Protocol,), {"dots_per_inch": "float", "dots_per_mm": "float"}),
    (P.IPrintPlane, (typing.Protocol,), {"printer_resolution": "IPrintResolution", "ruler": "IRuler"}),
    (O.IRotation, (typing.Protocol,), {"rotation": "RotateEnum"}),
])
def test_protocols(protocol, bases, annotations):
    assert protocol.__bases__ == bases and protocol._is_protocol
    assert protocol.__dict__.get("__annotations__", {}) == annotations
    assert not any(n in protocol.__dict__ for n in annotations)  # annotations only, no values
    with pytest.raises(TypeError):
        protocol()
    with pytest.raises(TypeError):
        isinstance(object(), protocol)


BRIEFS = [
    (P.ScaleEnum, "Scale types for object placement within a plane."),
    (P.IRuler, "The units and resolution used for object placement within a plane."),
    (P.IPair, "Pair that can be for any 2D plane relationship or other use."),
    (P.IPoint, "Coordinate pair within a 2D plane."),
    (P.IPrintResolution, "The print resolution can be set in either inch or MM scale. Setting/Updating either "
                         "scale results in updates to both."),
    (P.IPrintPlane, "A protocol defining the interface for PrintPlane classes."),
    (P.Points, "A class for Points, inheriting from IPoint."),
    (P.PrintResolution, "A class for PrintResolution, inheriting from IPrintResolution."),
    (P.PrintPlane, "A class for PrintPlane, inheriting from IPrintPlane."),
]


@pytest.mark.parametrize("cls, brief", BRIEFS)
def test_placement_docstrings(cls, brief):
    lines = cls.__doc__.split("\n")
    assert lines[:3] == ["!", "@~English", "@brief " + brief]
    sections = [i for i, line in enumerate(lines) if line.startswith("@~")]
    assert [lines[i] for i in sections] == ["@~English", "@~Chinese", "@~Chinese-Traditional"]
    assert [lines[i + 1].startswith("@brief ") and len(lines[i + 1]) > 8 for i in sections] == [True] * 3
    assert lines[-1] == "@ingroup Interface"


def test_scale_enum_docstring_lists_the_members():
    assert P.ScaleEnum.__doc__.startswith("!\n@~English\n@brief Scale types for object placement within a plane.\n"
                                          "- DOT: Dot scale.\n- MM: Millimeter scale.\n- INCH: Inch scale.\n@~Chinese\n")
    assert P.ScaleEnum.__doc__.count("- INCH: ") == 3


def test_functions_carry_no_docstrings_but_coordinates_constructors():
    for cls in (P.Points, P.PrintResolution, P.PrintPlane, C.Ruler, C.APair):
        for name, f in vars(cls).items():
            if callable(f):
                assert f.__doc__ is None, name
    assert C.PrintResolution.__init__.__doc__.startswith(
        "!\n@~English\n@brief Define the printer resolution in dots per inch or dots per mm.")
    assert C.Points.__init__.__doc__.startswith(
        "!\n@~English\n@brief Initializes a new instance with the given x and y.\n@param x ")
    assert "\n@return The initialized point.\n@~Chinese\n" in C.Points.__init__.__doc__
    for cls in (C.Ruler, C.APair, C.PrintResolution, C.Points):
        assert cls.__doc__ is None


@pytest.mark.parametrize("cls, mro", [
    (P.Points, [P.Points, C.APair, P.IPoint, P.IPair, typing.Protocol, typing.Generic, object]),
    (C.Points, [C.Points, C.APair, P.IPoint, P.IPair, typing.Protocol, typing.Generic, object]),
    (P.PrintResolution, [P.PrintResolution, P.IPrintResolution, typing.Protocol, typing.Generic, object]),
    (C.PrintResolution, [C.PrintResolution, P.IPrintResolution, typing.Protocol, typing.Generic, object]),
    (C.Ruler, [C.Ruler, P.IRuler, typing.Protocol, typing.Generic, object]),
    (P.PrintPlane, [P.PrintPlane, P.IPrintPlane, typing.Protocol, typing.Generic, object]),
])
def test_class_mro(cls, mro):
    assert list(cls.__mro__) == mro


@pytest.mark.parametrize("cls", [P.Points, C.Points, C.APair])
@pytest.mark.parametrize("args, kwargs, expected", [
    ((3, 4), {}, (3.0, 4.0)),
    ((True, 0), {}, (1.0, 0.0)),
    ((), {"y": 2.5, "x": -1}, (-1.0, 2.5)),
])
def test_pairs_convert_to_floats(cls, args, kwargs, expected):
    p = cls(*args, **kwargs)
    assert (type(p.x), type(p.y)) == (float, float) and (p.x, p.y) == expected
    assert list(vars(p)) == ["x", "y"] and isinstance(p, C.APair)


@pytest.mark.parametrize("cls", [P.Points, C.Points, C.APair])
@pytest.mark.parametrize("args, error", [(("3", 4), TypeError), ((None, 2), TypeError), ((1,), TypeError),
                                         ((1, 2, 3), TypeError), ((10 ** 400, 1), OverflowError)])
def test_pairs_refuse(cls, args, error):
    with pytest.raises(error):
        cls(*args)


def test_the_two_points_classes_are_distinct():
    assert not isinstance(P.Points(1, 2), C.Points) and not isinstance(C.Points(1, 2), P.Points)
    assert P.PrintResolution is not C.PrintResolution
    assert not isinstance(C.PrintResolution(1, P.ScaleEnum.MM), P.PrintResolution)


RESOLUTION = [P.PrintResolution, C.PrintResolution]


@pytest.mark.parametrize("cls", RESOLUTION)
@pytest.mark.parametrize("args, inch, mm", [
    ((300, P.ScaleEnum.INCH), "300.0", "11.811023622047244"),
    ((8, P.ScaleEnum.MM), "203.2", "8.0"),
    ((203.2, P.ScaleEnum.INCH), "203.2", "8.0"),
    ((True, P.ScaleEnum.MM), "25.4", "1.0"),
])
def test_resolution(cls, args, inch, mm):
    r = cls(*args)
    assert (repr(r.dots_per_inch), repr(r.dots_per_mm)) == (inch, mm)
    assert vars(r) == vars(cls(dots_per_unit=args[0], unit=args[1]))
    r.set_dots_per_mm(12)
    assert (repr(r.dots_per_inch), repr(r.dots_per_mm)) == ("304.79999999999995", "12.0")
    r.set_dots_per_inch(600)
    assert (r.dots_per_inch, r.dots_per_mm) == (600.0, 600 / 25.4)
    r.dots_per_inch = 1
    assert r.dots_per_mm == 600 / 25.4  # direct assignment leaves the other as it is


@pytest.mark.parametrize("cls", RESOLUTION)
@pytest.mark.parametrize("args, error, message", [
    ((300, P.ScaleEnum.DOT), ValueError, "Invalid unit for resolution"),
    ((300, 2), ValueError, "Invalid unit for resolution"),
    ((300, "INCH"), ValueError, "Invalid unit for resolution"),
    (("300", P.ScaleEnum.INCH), TypeError, None),
    ((None, "not looked at"), TypeError, None),
    ((300,), TypeError, None),
])
def test_resolution_refuses(cls, args, error, message):
    with pytest.raises(error) as caught:
        cls(*args)
    if message:
        assert str(caught.value) == message


@pytest.mark.parametrize("cls", RESOLUTION)
def test_resolution_setters_are_looked_up_on_the_instance(cls):
    class Tracing(cls):
        def set_dots_per_inch(self, dots_per_inch):
            self.seen = dots_per_inch
            super().set_dots_per_inch(dots_per_inch)

    r = Tracing(150, P.ScaleEnum.INCH)
    assert type(r.seen) is float and r.seen == 150.0 and r.dots_per_mm == 150 / 25.4
    assert "unit" not in vars(r)


def test_resolution_factor_is_read_at_call_time(monkeypatch):
    monkeypatch.setattr(P, "MM_PER_INCH", 10)
    assert P.PrintResolution(5, P.ScaleEnum.MM).dots_per_inch == 50.0
    assert C.PrintResolution(5, P.ScaleEnum.MM).dots_per_inch == 127.0
    r = C.PrintResolution(5, P.ScaleEnum.MM)
    r.MM_PER_INCH = 2
    r.set_dots_per_inch(8)
    assert r.dots_per_mm == 4.0

    class Metric(C.PrintResolution):
        MM_PER_INCH = 0

    with pytest.raises(ZeroDivisionError):
        Metric(300, P.ScaleEnum.INCH)


def test_ruler_stores_what_it_is_given():
    assert C.Ruler(2).scale == 2 and C.Ruler(scale=P.ScaleEnum.MM).scale is P.ScaleEnum.MM
    with pytest.raises(TypeError):
        C.Ruler()


@pytest.mark.parametrize("function, annotations", [
    (P.Points.__init__, {"x": "float", "y": "float"}),
    (P.PrintResolution.__init__, {"dots_per_unit": "float", "unit": "ScaleEnum"}),
    (P.PrintResolution.set_dots_per_inch, {"dots_per_inch": "float"}),
    (C.PrintResolution.set_dots_per_mm, {"dots_per_mm": "float"}),
    (C.Ruler.__init__, {"scale": "ScaleEnum"}),
    (C.APair.__init__, {"x": "float", "y": "float"}),
])
def test_annotations_are_texts(function, annotations):
    assert function.__annotations__ == annotations and function.__defaults__ is None
