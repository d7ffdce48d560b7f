import enum
import typing

import pytest

import pyrtprobe.kit.Helpers as H
import pyrtprobe.kit.Raises as R


class TestSuper:
    def test_cooperative_constructors_follow_the_mro(self):
        # Python classes of the same shape give the same trail.
        class Root:
            def __init__(self):
                self.trail = []

        class Left(Root):
            def __init__(self):
                super().__init__()
                self.trail.append("Left")

        class Right(Root):
            def __init__(self):
                super().__init__()
                self.trail.append("Right")

        class Bottom(Left, Right):
            def __init__(self):
                super().__init__()
                self.trail.append("Bottom")

        assert H.Bottom().trail == Bottom().trail == ["Right", "Left", "Bottom"]
        assert H.Left().trail == ["Left"]

    def test_class_methods_and_python_subclasses(self):
        assert H.Bottom.made_by() == "Bottom<Bottom<Root"
        assert H.Right.made_by() == "Right<Root"

        class Leaf(H.Bottom):
            def __init__(self):
                super().__init__()
                self.trail.append("Leaf")

        assert Leaf().trail == ["Right", "Left", "Bottom", "Leaf"]
        assert Leaf.made_by() == "Leaf<Leaf<Root"

    def test_super_needs_a_defining_class(self):
        with pytest.raises(RuntimeError, match=r"^super\(\): __class__ cell not found$"):
            H.super_outside_class(1)

    def test_forwarding_constructor(self):
        p = H.Point(True, 2)
        assert (p.x, p.y) == (1.0, 2.0) and type(p.x) is float
        assert list(vars(p)) == ["y", "x"]  # the order store() was given
        with pytest.raises(TypeError):
            H.Point("1", 2)


class TestGenericBodies:
    def test_stub_and_not_implemented(self):
        assert H.IPoint.moved(object(), 3) is None
        with pytest.raises(TypeError):
            H.IPoint.moved(object(), "3")
        with pytest.raises(NotImplementedError, match="^Subclasses should implement this method$"):
            str(H.Pair())

    def test_class_attribute_getter_initializes_first(self):
        assert H.Settings._value is None
        try:
            assert H.Settings.value() == "made"
            H.Settings.set_value("set")
            assert H.Settings.value() == "set"
            H.Settings.set_value(value=None)
            assert H.Settings.value() == "made"

            class Sub(H.Settings):
                pass

            Sub.set_value("own")
            assert Sub.value() == "own" and H.Settings.value() == "made"
        finally:
            H.Settings._value = None

    def test_properties(self):
        p = H.Point(1.5, 0)
        p._value = 4
        assert p.doubled == 8
        with pytest.raises(AttributeError):
            p.doubled = 1
        p.label = "a"
        assert p.label == "a" and p._label == "a"
        with pytest.raises(TypeError):
            p.label = 5
        prop = H.Point.__dict__["label"]
        assert prop.fget.__qualname__ == "Point.label" and prop.fset.__annotations__ == {"value": "str"}


class TestDeclarations:
    def test_enumeration(self):
        assert issubclass(H.Mode, enum.Enum) and not issubclass(H.Mode, int)
        assert [(m.name, m.value) for m in H.Mode] == [("OFF", 0), ("ON", 1), ("AUTO", 7)]
        assert H.Mode(7) is H.Mode.AUTO and H.Mode.ON != 1
        assert H.Mode.__module__ == "pyrtprobe.kit.Helpers"

    def test_protocols(self):
        assert H.IPair.__annotations__ == {"x": "float", "y": "float"} and H.IPair.__doc__ == "A pair."
        assert H.IPoint.__mro__ == (H.IPoint, H.IPair, typing.Protocol, typing.Generic, object)
        for p in (H.IPair, H.IPoint):
            with pytest.raises(TypeError):
                p()
            with pytest.raises(TypeError):
                isinstance(1, p)

    def test_call_time_import_of_several_names(self, monkeypatch):
        assert H.two_names() == (R.Fault, 3)
        monkeypatch.setattr(R, "LEVEL", 4)
        assert H.two_names() == (R.Fault, 4)
        monkeypatch.delattr(R, "LEVEL")
        with pytest.raises(ImportError, match="^cannot import name 'LEVEL' from 'pyrtprobe.kit.Raises'"):
            H.two_names()


def test_documentation_layout():
    assert H.DOC_PLAIN == ("!\n@~English\n@brief Brief.\nDetail.\n@param a The a.\n@return The result."
                           "\n@~Chinese\n@brief 简介。\n@~Chinese-Traditional\n@brief 簡介。")
    assert H.DOC_VARIANT == ("!\nBrief.\n@brief Brief.\n@~Chinese\n@brief 简介。\n@~Chinese-Traditional"
                             "\n@brief 簡介。\n@~English\n@brief More.\n@~Chinese\n@brief 更多。"
                             "\n@~Chinese-Traditional\n@brief 更多。\n@ingroup Interface")
    assert H.Mode.__doc__.endswith("@brief Modes.\n- OFF: Off.\n- ON: On.\n@~Chinese\n@brief 模式。"
                                   "\n@~Chinese-Traditional\n@brief 模式。\n@ingroup Interface")


@pytest.mark.parametrize("kind, name, reason, error, message", [
    ("tarnkit", "InvalidArgument", "One or more required arguments is null or empty.", ValueError,
     "One or more required arguments is null or empty."),
    ("tarnkit", "NSInvalidArgumentException", "bad", ValueError, "bad"),
    ("tarnkit", "IndexOutOfRangeException", "Index out of range", IndexError, "Index out of range"),
    ("tarnkit", "NSInternalInconsistencyException", "state", RuntimeError, "state"),
    # the module's own rules: by name and reason, by name alone, to a class of the module
    ("tarnkit", "ApplicationException", "data overflow", OverflowError, "data overflow"),
    ("tarnkit", "ApplicationException", "anything else", RuntimeError, "Program error."),
    ("tarnkit", "FaultException", "faulty", R.Fault, "faulty"),
    ("unrecognised", "AComm", "open", NotImplementedError, "unrecognised operation AComm::open"),
    ("invalid_argument", "", "arg", ValueError, "arg"),
    ("out_of_range", "", "range", IndexError, "range"),
    ("overflow_error", "", "big", OverflowError, "big"),
    ("runtime_error", "", "odd", RuntimeError, "odd"),
    ("bad_alloc", "", "", MemoryError, ""),
    ("unknown", "", "", RuntimeError, "unknown C++ exception"),
])
@pytest.mark.parametrize("raise_cpp", [R.raise_cpp, R.raise_cpp_without_gil])
def test_cpp_exceptions_are_translated(raise_cpp, kind, name, reason, error, message):
    with pytest.raises(error) as caught:
        raise_cpp(kind, name, reason)
    assert type(caught.value) is error and str(caught.value) == message


def test_a_result_made_without_the_gil():
    assert R.twice_without_gil(21) == 42


def test_package_initialiser_loads_its_first_module(run_fresh):
    done = run_fresh("import pyrtprobe.kit.Raises, sys, pyrtprobe.kit as k;"
                     "print(k.FIRST, 'pyrtprobe.kit.Helpers' in sys.modules)")
    assert done.returncode == 0 and done.stdout.split() == ["Helpers", "True"]


def test_second_interpreter_gets_import_error(run_fresh):
    code = ("import pyrtprobe.kit.Helpers, _testcapi\n"
            "_testcapi.run_in_subinterp('''\n"
            "try:\n"
            "    import pyrtprobe.kit.Helpers\n"
            "except ImportError as e:\n"
            "    print('ImportError:', e.name, '|', e)\n"
            "''')\n"
            "print('main', pyrtprobe.kit.Helpers.Point(1, 2).x)\n")
    done = run_fresh(code)
    assert done.returncode == 0, done.stderr
    lines = done.stdout.splitlines()
    assert lines[0] == ("ImportError: pyrtprobe.kit.Helpers | pyrtprobe.kit.Helpers cannot be loaded in a "
                        "second interpreter: the Quorvi modules run in one interpreter per process, and it "
                        "is loaded in interpreter 0")
    assert lines[1] == "main 1.0"
