"""No reference growth: 1e5 calls of every constructor and conversion leave no objects behind and
no extra references on the shared ones."""
import gc
import os
import sys

import pytest

from Quorvi.LabelMaker.Interfaces import Coordinate as C
from Quorvi.LabelMaker.Interfaces import IMatrixSymbol as M
from Quorvi.LabelMaker.Interfaces import IPlacement as P
from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
from Quorvi.LabelMaker.Interfaces.IOrient import RotateEnum

CALLS = 100_000
INCH = C.Ruler(P.ScaleEnum.INCH)
DPI = P.PrintResolution(300, P.ScaleEnum.INCH)
PLANE = P.PrintPlane(INCH, DPI)
POINT = P.Points(1, 2)
MATRIX = M.ADataMatrix()

CASES = {
    "IPlacement.Points": lambda: P.Points(1, 2.5),
    "IPlacement.PrintResolution": lambda: P.PrintResolution(8, P.ScaleEnum.MM),
    "Coordinate.PrintResolution": lambda: C.PrintResolution(300, P.ScaleEnum.INCH),
    "Coordinate.Points": lambda: C.Points(3, 4),
    "Coordinate.APair": lambda: C.APair(True, 0),
    "Coordinate.Ruler": lambda: C.Ruler(P.ScaleEnum.DOT),
    "PrintPlane()": lambda: P.PrintPlane(),
    "CellSquare": lambda: M.CellSquare(0.015, INCH),
    "CellRect": lambda: M.CellRect(1, 2, INCH),
    "ABarcode2D": lambda: M.ABarcode2D(POINT, "data", None, RotateEnum.CLOCKWISE),
    "ADataMatrix": lambda: M.ADataMatrix(POINT, "data"),
    "ctrl_char": lambda: (MATRIX.ctrl_char(29), MATRIX.ctrl_char(65), MATRIX.fnc1),
    "dots_per_unit_with_ruler": lambda: PLANE.dots_per_unit_with_ruler(),
    "dots_to_points_with_dots": lambda: PLANE.dots_to_points_with_dots(300),
    "inch_to_dots_with_inch_value": lambda: PLANE.inch_to_dots_with_inch_value(1, DPI),
    "inch_to_points_with_inch_value": lambda: PLANE.inch_to_points_with_inch_value(2),
    "mm_to_dots_with_mm_value": lambda: PLANE.mm_to_dots_with_mm_value(10),
    "mm_to_points_with_mm_value": lambda: PLANE.mm_to_points_with_mm_value(25.4),
    "to_points_with_scaled_number": lambda: PLANE.to_points_with_scaled_number(3, INCH),
    "to_dots_with_scaled_number": lambda: PLANE.to_dots_with_scaled_number(1.5),
    "to_inch_with_scaled_number": lambda: PLANE.to_inch_with_scaled_number(150),
    "to_mm_with_scaled_number": lambda: PLANE.to_mm_with_scaled_number(1.0),
    "to_dots_with_scaled_position": lambda: PLANE.to_dots_with_scaled_position(POINT),
    "round": lambda: P.PrintPlane.round(2.5),
    "Defaults getters": lambda: (Defaults.ruler(), Defaults.cell_size_rect(), Defaults.alignment()),
    "TypeError": lambda: P.Points("1", 2),
    "ValueError": lambda: P.PrintResolution(300, P.ScaleEnum.DOT),
}

SHARED = [None, True, False, P.ScaleEnum.INCH, P.ScaleEnum.MM, RotateEnum.NONE, INCH, DPI, POINT, Defaults]


def counts():
    gc.collect()
    return sys.getallocatedblocks(), [sys.getrefcount(o) for o in SHARED]


@pytest.mark.parametrize("name", list(CASES))
def test_no_reference_growth(name):
    call = CASES[name]
    Defaults.ruler()
    for _ in range(100):  # warm caches (method lookups, interned texts)
        try:
            call()
        except (TypeError, ValueError):
            pass
    blocks, refs = counts()
    for _ in range(CALLS):
        try:
            call()
        except (TypeError, ValueError):
            pass
    after_blocks, after_refs = counts()
    report = os.environ.get("QUORVI_REFERENCE_REPORT")
    if report:
        with open(report, "a") as out:
            out.write(f"{name}: blocks {after_blocks - blocks:+d}, shared references "
                      f"{[a - b for a, b in zip(after_refs, refs)]}\n")
    # A leak of one object or reference per call would be 100000; the interpreter's caches and
    # free lists move by a few dozen, now and then by some hundreds.
    assert [abs(a - b) < 1000 for a, b in zip(after_refs, refs)] == [True] * len(SHARED)
    assert after_blocks - blocks < 1000
