"""The package loads its modules in any order; each module binds its names in source order."""

import pytest

MODULES = ["IPlacement", "Coordinate", "IOrient", "IMatrixSymbol", "Defaults"]


@pytest.mark.parametrize("first", MODULES)
def test_any_module_imports_first_in_a_fresh_interpreter(run_fresh, first):
    others = " ".join(m for m in MODULES if m != first)
    done = run_fresh(f"import importlib\n"
                     f"importlib.import_module('Quorvi.LabelMaker.Interfaces.{first}')\n"
                     f"for m in '{others}'.split():\n"
                     f"    importlib.import_module('Quorvi.LabelMaker.Interfaces.' + m)\n"
                     f"from Quorvi.LabelMaker.Interfaces import Coordinate, IPlacement\n"
                     f"assert IPlacement.APair is Coordinate.APair\n"
                     f"print('ok')")
    assert done.returncode == 0, done.stderr
    assert done.stdout == "ok\n"


@pytest.mark.parametrize("statement", [
    "import Quorvi.LabelMaker.Interfaces.Coordinate",
    "from Quorvi.LabelMaker.Interfaces.Coordinate import Points",
    "from Quorvi.LabelMaker.Interfaces import Coordinate",
])
def test_coordinate_before_placement(run_fresh, statement):
    done = run_fresh(f"{statement}\nimport sys\n"
                     f"print(sorted(m.rsplit('.', 1)[1] for m in sys.modules if m.startswith('Quorvi.LabelMaker.Interfaces.')))")
    assert done.returncode == 0, done.stderr
    assert done.stdout == "['Coordinate', 'IPlacement']\n"


NAMES = {
    "IPlacement": ["Enum", "Protocol", "Optional", "DEFAULT_DPI", "MM_PER_INCH", "POINTS_PER_INCH", "ScaleEnum",
                   "IRuler", "IPair", "IPoint", "IPrintResolution", "IPrintPlane", "APair", "Points",
                   "PrintResolution", "PrintPlane"],
    "Coordinate": ["Protocol", "ScaleEnum", "IPair", "IPoint", "IRuler", "IPrintResolution", "Ruler", "APair",
                   "PrintResolution", "Points"],
    "IOrient": ["Enum", "Protocol", "RotateEnum", "AlignEnum", "IRotation"],
    "IMatrixSymbol": ["Enum", "Protocol", "List", "Tuple", "Optional", "IPoint", "IRuler", "RotateEnum", "IRotation",
                      "IBarcodeItem2D", "ICellSquare", "ICellRect", "IStartPoint", "IPositionRuler", "ISquareCell",
                      "IRectangleCell", "IMatrixSymbol", "ACellSquare", "CellSquare", "CellRect", "ABarcode2D",
                      "ADataMatrix"],
    "Defaults": ["Optional", "IPrintResolution", "IRuler", "ScaleEnum", "PrintResolution", "DEFAULT_DPI", "AlignEnum",
                 "RotateEnum", "ICellSquare", "ICellRect", "CellSquare", "CellRect", "Ruler", "Defaults"],
}


# The classes each module defines itself (the rest of its names are imported).
OWN = {
    "IPlacement": {"ScaleEnum", "IRuler", "IPair", "IPoint", "IPrintResolution", "IPrintPlane", "Points",
                   "PrintResolution", "PrintPlane"},
    "Coordinate": {"Ruler", "APair", "PrintResolution", "Points"},
    "IOrient": {"RotateEnum", "AlignEnum", "IRotation"},
    "IMatrixSymbol": set(NAMES["IMatrixSymbol"][9:]),
    "Defaults": {"Defaults"},
}


@pytest.mark.parametrize("module", MODULES)
def test_module_names_in_source_order(module):
    import importlib
    m = importlib.import_module("Quorvi.LabelMaker.Interfaces." + module)
    assert [n for n in vars(m) if not n.startswith("__")] == NAMES[module]
    assert m.__doc__ is None
    own = {n for n in NAMES[module]
           if isinstance(getattr(m, n), type) and getattr(m, n).__module__ == m.__name__}
    assert own == OWN[module]


def test_installed_package_loads_coordinate_first(installed_quorvi):
    site, run = installed_quorvi
    done = run("from Quorvi.LabelMaker.Interfaces.Coordinate import Points\n"
               "import Quorvi.LabelMaker.Interfaces.IPlacement as P\nprint(P.__file__)")
    assert done.returncode == 0, done.stderr
    assert done.stdout.startswith(site)


def test_defaults_load_late(run_fresh):
    done = run_fresh("import sys\n"
                     "from Quorvi.LabelMaker.Interfaces import IMatrixSymbol, IPlacement\n"
                     "name = 'Quorvi.LabelMaker.Interfaces.Defaults'\n"
                     "print(name in sys.modules)\n"
                     "IPlacement.PrintPlane()\n"
                     "print(name in sys.modules)\n"
                     "sys.modules[name] = None\n"  # hidden: the constructors' import fails
                     "for make in (IPlacement.PrintPlane, IMatrixSymbol.ABarcode2D, IMatrixSymbol.ADataMatrix):\n"
                     "    try:\n"
                     "        make()\n"
                     "    except ImportError as e:\n"
                     "        print('ImportError')\n")
    assert done.returncode == 0, done.stderr
    assert done.stdout.split() == ["False", "True", "ImportError", "ImportError", "ImportError"]
