import pytest

import pyrtprobe.kit.Tables as T


def test_constructor_table_sets_in_order_after_the_base():
    t = T.Tag("x", 2)
    assert list(vars(t).items()) == [("trail", "base"), ("fail", False), ("name", "x"), ("kind", T.Kind.PLAIN),
                                     ("count", 0), ("size", 2.0)]
    assert type(t.size) is float
    assert T.Tag(size=3, label="y").size == 3.0


def test_global_source_is_read_at_each_call(monkeypatch):
    class Other:
        PLAIN = "other"
    monkeypatch.setattr(T, "Kind", Other)
    assert T.Tag("x").kind == "other"


def test_a_failing_step_stops_the_chain():
    with pytest.raises(ValueError, match="step failed"):
        T.Tag("x", 1, True)
    t = T.Tag.__new__(T.Tag)
    with pytest.raises(ValueError):
        t.__init__("x", 1, True)
    assert vars(t) == {"trail": "base", "fail": True, "name": "x", "kind": T.Kind.PLAIN, "count": 0}


def test_arguments_are_tested_before_any_step():
    t = T.Tag.__new__(T.Tag)
    with pytest.raises(TypeError):
        t.__init__(None)
    assert vars(t) == {}


def test_sections_without_a_brief():
    assert T.DOC_PARAMS_ONLY == ("!\nBrief.\n@~English\n@param a The a.\n@~Chinese\n@param a 甲。\n"
                                 "@~Chinese-Traditional\n@param a 甲。")


@pytest.mark.parametrize("a, b, result", [(1, 2, True), (2, 1, False), (1.5, 2, True), (2, 2, False)])
def test_compare(a, b, result):
    assert T.less(a, b) is result


def test_compare_errors_pass_through():
    with pytest.raises(TypeError):
        T.less("a", 1)
