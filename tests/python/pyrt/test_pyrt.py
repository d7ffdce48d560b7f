import abc
import dataclasses
import enum
import inspect
import typing

import pytest

import pyrtprobe.Shapes as S


class TestBinder:
    @pytest.mark.parametrize("call, message", [
        (lambda: S.Box(), "__init__() takes at least 2 positional arguments (1 given)"),
        (lambda: S.Box(1.0, "n", None, None, None, 7), "__init__() takes at most 6 positional arguments (7 given)"),
        (lambda: S.Box(name="n"), "__init__() takes at least 2 positional arguments (1 given)"),
        (lambda: S.Box(1.0, size=2), "__init__() got an unexpected keyword argument 'size'"),
        (lambda: S.Box(1.0, width=2), "__init__() got multiple values for keyword argument 'width'"),
        (lambda: S.Box.half(), "half() takes exactly 1 positional argument (0 given)"),
        (lambda: S.Box.half(1, 2), "half() takes exactly 1 positional argument (2 given)"),
        (lambda: S.Box(1.0).count_(1), "count_() takes exactly 1 positional argument (2 given)"),
        (lambda: S.Box(1.0, **{"name": "n", "weight": 1}), "__init__() got an unexpected keyword argument 'weight'"),
    ])
    def test_count_and_keyword_errors(self, call, message):
        with pytest.raises(TypeError) as err:
            call()
        assert str(err.value) == message

    def test_every_argument_by_position_or_keyword_with_defaults(self):
        b = S.Box(tags=[1], width=2.0)
        assert (b.width, b.name, b.color, b.tags, b.count) == (2.0, "box", S.Color.RED, [1], None)
        b = S.Box(3.0, "n", S.Color.GREEN, None, 4)
        assert (b.name, b.color, b.count) == ("n", S.Color.GREEN, 4)

    class Text(str):
        pass

    class Whole(int):
        pass

    @pytest.mark.parametrize("kwargs, name, got", [
        ({"name": Text("x")}, "name", "Text"),
        ({"name": None}, "name", "NoneType"),
        ({"name": 5}, "name", "int"),
        ({"tags": (1,)}, "tags", "tuple"),
        ({"count": True}, "count", "bool"),
        ({"count": Whole(3)}, "count", "Whole"),
        ({"count": 1.0}, "count", "float"),
    ])
    def test_exact_type_tests(self, kwargs, name, got):
        with pytest.raises(TypeError) as err:
            S.Box(1.0, **kwargs)
        assert str(err.value).startswith(f"Argument '{name}' has incorrect type (expected ")
        assert str(err.value).endswith(f", got {got})")

    class Real:
        def __float__(self):
            return 2.5

    class Index:
        def __index__(self):
            return 7

    @pytest.mark.parametrize("value, expected", [(3, 3.0), (True, 1.0), (2.5, 2.5), (Real(), 2.5),
                                                 (Index(), 7.0)])
    def test_float_arguments_are_converted(self, value, expected):
        b = S.Box(value)
        assert type(b.width) is float and b.width == expected
        assert S.Box.half(value) == expected / 2

    @pytest.mark.parametrize("value, error", [("1", TypeError), (None, TypeError), (10 ** 400, OverflowError)])
    def test_float_arguments_refused(self, value, error):
        with pytest.raises(error):
            S.Box(value)

    def test_optional_float_accepts_only_none_or_a_float(self):
        b = S.Box(2.0)
        assert b.scale(1.5) == 3.0
        with pytest.raises(TypeError):
            b.scale(2)

    def test_int_result_is_checked(self):
        b = S.Box(1.0)
        b.width = 3
        assert b.count_() == 3
        b.width = 3.0
        with pytest.raises(TypeError, match="^Expected int, got float$"):
            b.count_()
        b.width = True
        with pytest.raises(TypeError, match="^Expected int, got bool$"):
            b.count_()


class TestFunctionType:
    def test_metadata(self):
        init = S.Box.__init__
        assert init.__name__ == "__init__" and init.__qualname__ == "Box.__init__"
        assert init.__module__ == "pyrtprobe.Shapes" and init.__doc__ == "Makes a box."
        assert init.__defaults__ == ("box", S.Color.RED, None, None)
        assert init.__defaults__[1] is S.Color.RED
        assert init.__kwdefaults__ is None
        assert init.__annotations__ == {"width": "float", "name": "str", "color": "Color",
                                        "tags": "Optional[list]", "count": "Optional[int]"}
        assert S.Box.count_.__annotations__ == {"return": "int"}
        assert S.Box.count_.__doc__ is None
        assert init.__globals__ is vars(S)
        assert repr(S.Box.scale).startswith("<function Box.scale at 0x")

    def test_signature(self):
        sig = inspect.signature(S.Box.__init__)
        assert str(sig) == ("(self, width: 'float', name: 'str' = 'box', color: 'Color' = <Color.RED: 0>, "
                            "tags: 'Optional[list]' = None, count: 'Optional[int]' = None)")
        assert str(inspect.signature(S.Box)) == str(sig).replace("self, ", "")
        assert str(inspect.signature(S.Box(1.0).scale)) == "(factor: 'Optional[float]') -> 'float'"
        assert str(inspect.signature(S.Box.unit)) == "() -> \"'Box'\""

    def test_binding_static_and_class_methods(self):
        b = S.Box(2.0)
        bound = b.scale
        assert bound.__self__ is b and bound.__func__ is S.Box.__dict__["scale"]
        assert S.Box.scale(b, 2.0) == 4.0
        assert isinstance(S.Box.__dict__["half"], staticmethod)
        for wrapper in (S.Box.__dict__["half"], S.Box.__dict__["unit"]):
            assert wrapper.__doc__ is None and wrapper.__wrapped__.__qualname__ == wrapper.__qualname__
        assert b.half(3) == 1.5 and S.Box.half(value=3) == 1.5

        class Sub(S.Box):
            pass

        assert type(Sub.unit()) is Sub and Sub.unit().width == 1.0

    def test_dict_and_defaults_are_writable(self):
        f = S.Box.__dict__["scale"]
        f.note = "kept"
        assert f.__dict__ == {"note": "kept"}
        init = S.Box.__dict__["__init__"]
        saved = init.__defaults__
        try:
            init.__defaults__ = ("other", S.Color.GREEN, None, None)
            assert S.Box(1.0).name == "other"
            init.__defaults__ = None
            with pytest.raises(TypeError, match=r"takes exactly 6 positional arguments \(2 given\)"):
                S.Box(1.0)
            with pytest.raises(TypeError):
                init.__defaults__ = ["x"]
        finally:
            init.__defaults__ = saved

    def test_not_instantiable(self):
        with pytest.raises(TypeError):
            type(S.late_marker)()


class TestClassBuilders:
    def test_enumeration(self):
        assert isinstance(S.Color, enum.EnumMeta) and issubclass(S.Color, enum.Enum)
        assert [m.name for m in S.Color] == ["RED", "GREEN"]
        assert S.Color(1) is S.Color.GREEN and S.Color.RED != 0
        assert S.Color.__doc__ == "Colours." and S.Color.__module__ == "pyrtprobe.Shapes"
        assert S.is_color(S.Color.RED) is True and S.is_color(0) is False

    def test_protocol(self):
        assert typing.Protocol in S.IShape.__mro__ and S.IShape._is_protocol
        assert S.IShape.__annotations__ == {"width": "float"}
        assert S.IShape.__doc__ == "A shape."
        with pytest.raises(TypeError):
            S.IShape()
        with pytest.raises(TypeError):
            isinstance(object(), S.IShape)

        class Square(S.IShape):
            width = 2.0

        assert Square().area() is None

    def test_abstract_base(self):
        assert S.AShape.__abstractmethods__ == frozenset({"describe"})
        assert S.AShape.__dict__["describe"].__isabstractmethod__ is True
        assert isinstance(S.AShape, abc.ABCMeta)
        with pytest.raises(TypeError):
            S.AShape()

        class Done(S.AShape):
            def describe(self):
                return "done"

        assert Done().describe() == "done"

    def test_dataclass(self):
        assert dataclasses.is_dataclass(S.Setup)
        assert [(f.name, f.type, f.default) for f in dataclasses.fields(S.Setup)] == [
            ("x", "int", 0), ("label", "str", "")]
        s = S.Setup(3, label="a")
        assert s == S.Setup(x=3, label="a") and repr(s) == "Setup(x=3, label='a')"
        assert s.describe() == "Setup 3"
        assert S.Setup.__doc__ == "Setup(x: 'int' = 0, label: 'str' = '')"

    def test_plain_instance_dict(self):
        b = S.Box(1.0)
        assert list(vars(b)) == ["width", "name", "color", "tags", "count"]
        b.extra = 1
        assert vars(b)["extra"] == 1


class TestModules:
    def test_module_level_names_and_spec(self):
        assert S.__spec__.name == "pyrtprobe.Shapes" and S.__package__ == "pyrtprobe"
        assert S.enum is enum and S.dataclasses is dataclasses
        import pyrtprobe.Late as L
        assert L.Color is S.Color and S.Marker is L.Marker

    def test_call_time_import_and_lookup(self, monkeypatch):
        import pyrtprobe.Late as L
        assert S.late_marker() is L.Marker
        monkeypatch.setattr(L, "Marker", "replaced")
        assert S.late_marker() == "replaced"
        monkeypatch.setattr(S, "Color", "rebound")
        assert S.current_color() == "rebound"

    def test_unknown_global_is_a_name_error(self, monkeypatch):
        monkeypatch.delattr(S, "Color")
        with pytest.raises(NameError, match="^name 'Color' is not defined$"):
            S.current_color()

    def test_import_cycle_loads_from_its_first_half_only(self, run_fresh):
        ok = run_fresh("import pyrtprobe.Shapes as S; print(S.Marker.__module__)")
        assert ok.returncode == 0 and ok.stdout.strip() == "pyrtprobe.Late"
        bad = run_fresh("import pyrtprobe.Late")
        assert bad.returncode != 0
        assert ("ImportError: cannot import name 'Marker' from partially initialized module "
                "'pyrtprobe.Late' (most likely due to a circular import)") in bad.stderr


class Manager:
    def __init__(self, suppress=False):
        self.suppress = suppress
        self.calls = []

    def __enter__(self):
        self.calls.append("enter")
        return self

    def __exit__(self, *exc):
        self.calls.append(exc[0])
        return self.suppress


def test_with_block_helper():
    m = Manager()
    assert S.guarded(m, lambda: 5) == 5
    assert m.calls == ["enter", None]
    m = Manager()
    with pytest.raises(KeyError):
        S.guarded(m, lambda: {}["x"])
    assert m.calls == ["enter", KeyError]
    m = Manager(suppress=True)
    assert S.guarded(m, lambda: {}["x"]) is None
    with pytest.raises(AttributeError):
        S.guarded(object(), lambda: 1)


@pytest.mark.parametrize("value, text", [(2.5, "value=2.5"), (0.1 + 0.2, "value=0.30000000000000004"),
                                         (300, "value=300"), ("x", "value=x"), (S.Color.RED, "value=Color.RED")])
def test_values_formatted_as_an_f_string_does(value, text):
    assert S.summary(value) == text == f"value={value}"
