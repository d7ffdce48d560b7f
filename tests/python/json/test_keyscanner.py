import json

import pytest

from Quorvi.Json import KeyScanner as module
from Quorvi.Json.KeyScanner import KeyScanner as K


def test_module_and_class_surface():
    assert [n for n in vars(module) if not n.startswith("__")] == ["json", "KeyScanner"]
    assert module.json is json
    names = [n for n in vars(K) if not n.startswith("__") or n == "__init__"]
    assert names == ["__init__", "has_key", "has_key_at_path", "get_key_value", "get_key_value_at_path",
                     "get_key_value_pairs_from_element_list", "convert_dictionary_values_to_strings",
                     "is_solicited_message_in_json", "is_command_success_in_json",
                     "get_message_id_from_json", "get_expected_message_id_on_response_from_json"]
    assert all(isinstance(vars(K)[n], staticmethod) for n in names[1:])
    assert K().__dict__ == {}
    assert K.__doc__ is None and K.get_key_value.__doc__ is None


REPLY = json.dumps({"Command": "Success", "From": 123, "To": "77",
                    "Content": {"a": 1, "b": "x"}})
TOP = json.dumps({"Number": 3, "Flag": True, "N": None, "L": [1, 2], "O": {"k": "v"},
                  "F": 2.5, "G": 3.0, "U": "caf\u00e9"})


@pytest.mark.parametrize("key, text, expected", [
    ("Content", REPLY, '{\n    "a": 1,\n    "b": "x"\n}'),
    ("Content", '{"Content": {}}', ""),
    ("Content", '{"Content": "text"}', ""),
    ("Content", '{"Content": [1]}', ""),
    ("Content", "{}", ""),
    ("Content", '{"Content": {"n": {"m": []}, "e": {}}}',
     '{\n    "n": {\n        "m": []\n    },\n    "e": {}\n}'),
    ("Number", TOP, "3"),
    ("Flag", TOP, "True"),
    ("N", TOP, ""),
    ("L", TOP, "[1, 2]"),
    ("O", TOP, '{"k": "v"}'),
    ("F", TOP, "2.5"),
    ("G", TOP, "3.0"),
    ("U", TOP, "caf\u00e9"),
    ("O", '{"O": {"k": "caf\u00e9"}}', '{"k": "caf\\u00e9"}'),
    ("missing", TOP, ""),
    ("To", "", ""),
    ("To", "{} {}", ""),
    ("From", REPLY.encode("utf-16"), "123"),
])
def test_get_key_value(key, text, expected, capsys):
    assert K.get_key_value(key, text) == expected
    assert capsys.readouterr().out == ""


def test_get_key_value_on_a_top_level_array_raises_attribute_error():
    with pytest.raises(AttributeError):
        K.get_key_value("To", "[1, 2]")
    with pytest.raises(TypeError):
        K.get_key_value("To", None)


@pytest.mark.parametrize("key, text, expected", [
    ("x", '{"x": null}', True),
    ("y", '{"x": null}', False),
    ("b", '["a", "b"]', True),
    ("ell", '"hello"', True),
    ("x", "not json", False),
])
def test_has_key(key, text, expected):
    assert K.has_key(key, text) is expected


def test_has_key_on_a_bare_number_raises():
    with pytest.raises(TypeError):
        K.has_key("x", "5")


@pytest.mark.parametrize("key, text, expected", [
    ("Line3", '{"Content": {"Line3": ""}}', True),
    ("Content.Line1", '{"Content": {"Line1": "a"}}', False),
    ("a.b", '{"Content": {"a.b": 1}}', True),
    ("Line1", '{"Content": {}}', False),
    ("Line1", '{"Content": "Line1"}', False),
    ("Line1", "", False),
])
def test_has_key_at_path(key, text, expected):
    assert K.has_key_at_path(key, text) is expected


@pytest.mark.parametrize("path, text, expected", [
    ("Content.FaultNum", '{"Content": {"FaultNum": 2001}}', "2001"),
    ("Content.Missing", '{"Content": {"FaultNum": 2001}}', "None"),
    ("Content.Null", '{"Content": {"Null": null}}', "None"),
    ("Missing.FaultNum", '{"Content": {}}', None),
    ("Content", '{"Content": {"a": 1}}', '{"a": 1}'),
    ("Content.a.b", '{"Content": {"a": 1}}', None),
    ("Content.flag", '{"Content": {"flag": false}}', "False"),
    ("Content.t", '{"Content": {"t": "x"}}', "x"),
    ("", '{"": [1]}', "[1]"),
    ("a", "[1]", None),
    ("a", "junk", None),
])
def test_get_key_value_at_path(path, text, expected):
    assert K.get_key_value_at_path(path, text) == expected


def test_get_key_value_at_path_with_a_path_that_is_not_text():
    with pytest.raises(AttributeError):
        K.get_key_value_at_path(5, "{}")
    assert K.get_key_value_at_path(5, "junk") is None


def test_element_members_as_texts(capsys):
    text = '{"Content": {"A": "1", "B": 2, "C": true, "D": null, "E": {}, "F": 2.5, "G": [1]}}'
    result = K.get_key_value_pairs_from_element_list("Content", text)
    assert list(result.items()) == [("A", "1"), ("B", "2"), ("C", "True"), ("E", "{}"), ("F", "2.5")]
    assert capsys.readouterr().out == ("Unsupported type for conversion to string for key 'D'\n"
                                       "Unsupported type for conversion to string for key 'G'\n")


@pytest.mark.parametrize("name", ["", None])
def test_empty_element_name_converts_the_top_level(name, capsys):
    assert K.get_key_value_pairs_from_element_list(name, '{"a": 1, "b": "x"}') == {"a": "1", "b": "x"}
    assert K.get_key_value_pairs_from_element_list(name, "[1, 2]") == {}
    assert capsys.readouterr().out == ""


@pytest.mark.parametrize("value", ["0", '""', "false", "null", "[]", "{}", "0.0"])
def test_false_element_counts_as_missing(value, capsys):
    assert K.get_key_value_pairs_from_element_list("X", '{"X": %s}' % value) == {}
    assert capsys.readouterr().out == "Error: Element 'X' not found in JSON data.\n"


@pytest.mark.parametrize("value, expected", [("[1, 2]", "[1, 2]"), ("5", "5"), ("true", "true"),
                                             ('"t"', "t")])
def test_element_that_is_not_an_object(value, expected):
    assert K.get_key_value_pairs_from_element_list("X", '{"X": %s}' % value) == {"X": expected}


def test_element_lookup_on_unparsable_text(capsys):
    assert K.get_key_value_pairs_from_element_list("X", "{oops") == {}
    out = capsys.readouterr().out
    assert out.startswith("Error parsing JSON: Expecting property name enclosed in double quotes")
    assert out.count("\n") == 1


def test_convert_into_any_mapping(capsys):
    class Bag(dict):
        pass

    target = Bag(keep="k", a="old")
    assert K.convert_dictionary_values_to_strings({"a": 1, "s": {1, 2}, "d": {"x": {1}}}, target) is None
    assert target == {"keep": "k", "a": "1"}
    out = capsys.readouterr().out.splitlines()
    assert out[0] == "Unsupported type for conversion to string for key 's'"
    assert out[1] == ("Error converting dict to JSON string for key 'd': "
                      "Object of type set is not JSON serializable")
    with pytest.raises(AttributeError):
        K.convert_dictionary_values_to_strings(None, {})


def test_envelope_readers():
    assert K.is_command_success_in_json(REPLY) is True
    assert K.is_command_success_in_json('{"Command": "success"}') is False
    assert K.is_command_success_in_json("") is False
    assert K.get_message_id_from_json(REPLY) == "77"
    assert K.get_expected_message_id_on_response_from_json(REPLY) == "123"
    assert K.get_message_id_from_json('{"To": ""}') == ""
    assert K.get_message_id_from_json("junk") == ""
    assert K.is_solicited_message_in_json('{"To": "123", "Content": {"a": 1}}') is False
    assert K.is_solicited_message_in_json('{"Content": {"To": 1}}') is True


def test_lookups_reach_the_class_through_the_module_at_call_time(monkeypatch):
    class Stand:
        @staticmethod
        def get_key_value(key, text):
            return "Success"

    monkeypatch.setattr(module, "KeyScanner", Stand)
    assert K.is_command_success_in_json("junk") is True


@pytest.mark.parametrize("call, message", [
    (lambda: K.has_key("a"), "has_key() takes exactly 2 positional arguments (1 given)"),
    (lambda: K.get_key_value(key="a"), "get_key_value() takes exactly 2 positional arguments (1 given)"),
    (lambda: K.get_key_value("a", "{}", 3), "get_key_value() takes exactly 2 positional arguments (3 given)"),
    (lambda: K.get_key_value("a", "{}", json="{}"), "get_key_value() got an unexpected keyword argument 'json'"),
    (lambda: K.get_key_value("a", key="b"), "get_key_value() takes exactly 2 positional arguments (1 given)"),
    (lambda: K.get_key_value("a", "{}", key="b"), "get_key_value() got multiple values for keyword argument 'key'"),
    (lambda: K.is_command_success_in_json(), "is_command_success_in_json() takes exactly 1 positional argument (0 given)"),
    (lambda: K(1), "__init__() takes exactly 1 positional argument (2 given)"),
])
def test_wrong_calls(call, message):
    with pytest.raises(TypeError) as err:
        call()
    assert str(err.value) == message


def test_keywords_and_instances_work():
    assert K.get_key_value(json_str='{"a": 1}', key="a") == "1"
    assert K().get_key_value("a", '{"a": 1}') == "1"
