"""Surface of Quorvi.LabelMaker.VORN.Stackwright: names, enumerations, constants, signatures,
messages, tracebacks, and the tables of StackwrightTables."""
import decimal
import enum
import inspect
import traceback

import pytest

import Quorvi.LabelMaker.VORN.Stackwright as module
from Quorvi.LabelMaker.VORN.Stackwright import (EncodingControl, EncodingMode, ErrorCorrectionLevel,
                                                Stackwright, StackwrightTables, TextEncodingMode)

MODULE = "Quorvi.LabelMaker.VORN.Stackwright"


def test_module_namespace_in_order():
    names = [n for n in vars(module) if not n.startswith("__")]
    assert names == ["math", "Enum", "List", "decimal", "lru_cache", "EncodingControl",
                     "ErrorCorrectionLevel", "EncodingMode", "TextEncodingMode", "Stackwright",
                     "StackwrightTables"]
    assert module.Enum is enum.Enum and module.decimal is decimal and module.__doc__ is None


@pytest.mark.parametrize("cls, members", [
    (EncodingControl, ["AUTO", "BYTE_ONLY", "TEXT_AND_BYTE"]),
    (ErrorCorrectionLevel, ["LEVEL_%d" % i for i in range(9)] + ["AUTO_LOW", "AUTO_NORMAL", "AUTO_MEDIUM", "AUTO_HIGH"]),
    (EncodingMode, ["BYTE", "TEXT", "NUMERIC"]),
    (TextEncodingMode, ["UPPER", "LOWER", "MIXED", "PUNCT", "SHIFT_UPPER", "SHIFT_PUNCT"]),
])
def test_enumerations(cls, members):
    assert cls.__bases__ == (enum.Enum,) and cls.__module__ == MODULE
    assert [m.name for m in cls] == members
    assert [m.value for m in cls] == list(range(len(members)))
    assert cls(0) is list(cls)[0] and list(cls)[0] != 0


CONSTANTS = [("VersionNumber", "Ver. 2.2 - 2020-09-08"), ("MaxCodewords", 929), ("MOD", 929),
             ("ModulesInCodeword", 17), ("DataRowsMin", 3), ("DataRowsMax", 90), ("DataColumnsMin", 1),
             ("DataColumnsMax", 30),
             ("StartCodeword", [True] * 8 + [False, True, False, True, False, True, False, False, False]),
             ("StopCodeword", [True] * 7 + [False, True, False, False, False, True, False, True, False, False, True]),
             ("SwitchToTextMode", 900), ("SwitchToByteMode", 901), ("SwitchToNumericMode", 902),
             ("ShiftToByteMode", 913), ("SwitchToByteModeForSix", 924), ("GliUserDefined", 925),
             ("GliGeneralPurpose", 926), ("GliCharacterSet", 927)]

METHODS = [("__init__", "instance", []), ("version_number", "static", []), ("total_length", "property", []),
           ("aspect1to2_column", "instance", []), ("set_encoding_control", "instance", ["encoding_control"]),
           ("set_error_correction", "instance", ["error_correction"]),
           ("set_narrow_bar_width", "instance", ["narrow_bar_width"]), ("set_row_height", "instance", ["row_height"]),
           ("set_quiet_zone", "instance", ["quiet_zone"]),
           ("set_default_data_columns", "instance", ["default_data_columns"]),
           ("set_global_label_id_character_set", "instance", ["global_label_id_character_set"]),
           ("set_global_label_id_user_defined", "instance", ["global_label_id_user_defined"]),
           ("set_global_label_id_general_purpose", "instance", ["global_label_id_general_purpose"]),
           ("encode_with_string_data", "instance", ["string_data"]),
           ("encode_with_binary_data", "instance", ["binary_data"]), ("width_to_height_ratio", "instance", ["ratio"]),
           ("set_data_columns", "instance", ["data_columns"]), ("set_data_rows", "instance", ["data_rows"]),
           ("set_data_rows_and_columns", "instance", ["data_rows", "data_columns"]),
           ("set_image_width_and_height", "instance", []), ("convert_barcode_matrix_to_pixels", "instance", []),
           ("create_barcode_matrix", "instance", []), ("calculate_error_correction", "instance", ["codewords"]),
           ("codeword_to_modules", "instance", ["row", "col", "codeword", "matrix"]),
           ("set_error_correction_level", "instance", []), ("data_encoding", "instance", []),
           ("encode_numeric_segment", "instance", ["total_count"]), ("count_digits", "instance", []),
           ("count_text", "instance", []),
           ("count_punctuation_with_current_text_count", "instance", ["current_text_count"]),
           ("count_bytes", "instance", []), ("encode_text_segment", "instance", ["total_count"]),
           ("encode_byte_segment", "instance", ["count"]), ("_iana_charset_to_encoding", "static", ["charset_name"])]


def test_stackwright_class_body_in_order():
    body = [n for n in vars(Stackwright) if not n.startswith("__") or n == "__init__"]
    assert body == [n for n, _ in CONSTANTS] + [n for n, _, _ in METHODS]
    assert Stackwright.__bases__ == (object,) and Stackwright.__doc__ is None
    assert Stackwright.__module__ == MODULE and StackwrightTables.__module__ == MODULE
    for name, value in CONSTANTS:
        assert getattr(Stackwright, name) == value and type(getattr(Stackwright, name)) is type(value)
    assert len(Stackwright.StartCodeword) == 17 and len(Stackwright.StopCodeword) == 18


@pytest.mark.parametrize("name, kind, params", METHODS, ids=lambda v: v if isinstance(v, str) else None)
def test_method_kinds_and_signatures(name, kind, params):
    raw = vars(Stackwright)[name]
    if kind == "property":
        assert isinstance(raw, property) and raw.fset is None
        return
    assert isinstance(raw, staticmethod) == (kind == "static")
    function = raw.__func__ if kind == "static" else raw
    assert function.__qualname__ == "Stackwright." + name and function.__doc__ is None
    expected = params if kind == "static" else ["self"] + params
    parameters = inspect.signature(function).parameters.values()
    assert [p.name for p in parameters] == expected
    assert all(p.kind is inspect.Parameter.POSITIONAL_OR_KEYWORD and p.default is inspect.Parameter.empty
               for p in parameters)


def test_tables_class_and_fresh_lists():
    names = ["fact_900", "fact_big_int_900", "text_to_upper", "text_to_lower", "text_to_mixed",
             "text_to_punct", "error_correction_tables", "codeword_table"]
    assert [n for n in vars(StackwrightTables) if not n.startswith("__")] == names
    for name in names:
        assert isinstance(vars(StackwrightTables)[name], staticmethod)
        accessor = getattr(StackwrightTables, name)
        assert accessor.__qualname__ == "StackwrightTables." + name
        first, second = accessor(), accessor()
        assert first == second and first is not second
        assert getattr(StackwrightTables(), name)() == first
        first.append(1)
        if isinstance(first[0], list):
            first[0].append(1)
        assert accessor() == second
        with pytest.raises(TypeError):
            accessor(1)


def test_calls_bind_as_python_functions():
    enc = Stackwright()
    assert Stackwright.version_number() == enc.version_number() == "Ver. 2.2 - 2020-09-08"
    with pytest.raises(TypeError):
        enc.set_encoding_control()
    enc.set_encoding_control(encoding_control=EncodingControl.BYTE_ONLY)
    assert enc.encoding_control is EncodingControl.BYTE_ONLY
    with pytest.raises(TypeError):
        enc.set_row_height(6, 7)
    with pytest.raises(TypeError):
        enc.set_row_height(height=6)
    with pytest.raises(AttributeError):
        enc.total_length = 3
    with pytest.raises(AttributeError):
        del enc.total_length


def test_traceback_names_the_module_source_path():
    with pytest.raises(ValueError) as raised:
        Stackwright().encode_with_string_data("")
    entries = traceback.extract_tb(raised.value.__traceback__)
    assert (entries[-1].filename, entries[-1].name) == ("LabelMaker/VORN/Stackwright", "encode_with_string_data")
    # An error inside a nested call names both methods.
    with pytest.raises(ValueError) as raised:
        Stackwright().encode_with_binary_data(b"")
    names = [e.name for e in traceback.extract_tb(raised.value.__traceback__)]
    assert names[-1] == "encode_with_binary_data"


# --- Tables ------------------------------------------------------------------------------------

def test_powers_of_900():
    assert StackwrightTables.fact_900() == [1, 900, 810000, 729000000, 656100000000]
    assert all(type(v) is int for v in StackwrightTables.fact_900())
    big = StackwrightTables.fact_big_int_900()
    assert len(big) == 15 and all(type(v) is decimal.Decimal for v in big)
    assert [int(v) for v in big] == [900 ** i for i in range(15)]


def test_powers_of_900_follow_the_callers_decimal_context():
    with decimal.localcontext() as ctx:
        ctx.prec = 10
        rounded = StackwrightTables.fact_big_int_900()
    assert int(rounded[13]) != 900 ** 13 and int(rounded[4]) == 900 ** 4
    with decimal.localcontext() as ctx:
        ctx.traps[decimal.Rounded] = True
        ctx.prec = 10
        with pytest.raises(decimal.Rounded):
            StackwrightTables.fact_big_int_900()


SUB_MODES = {
    "text_to_upper": "ABCDEFGHIJKLMNOPQRSTUVWXYZ ",
    "text_to_lower": "abcdefghijklmnopqrstuvwxyz ",
    "text_to_mixed": "0123456789&\r\t,:#-.$/+%*=^ ",
    "text_to_punct": ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'",
}


@pytest.mark.parametrize("name, characters", SUB_MODES.items())
def test_text_sub_mode_tables(name, characters):
    table = getattr(StackwrightTables, name)()
    assert len(table) == 128
    expected = [127] * 128
    for value, ch in enumerate(characters):
        if name == "text_to_mixed" and value >= 25:
            value += 1  # 25 is the latch to punctuation
        expected[ord(ch)] = value
    assert table == expected
    with pytest.raises(IndexError):
        table[128]


def test_sub_mode_tables_carry_exactly_the_text_bytes():
    tables = [getattr(StackwrightTables, n)() for n in SUB_MODES]
    present = {b for t in tables for b in range(128) if t[b] != 127}
    assert present == {9, 10, 13} | set(range(32, 127))


def generator(k):
    g = [1]
    for j in range(1, k + 1):
        root = pow(3, j, 929)
        g = [((g[i - 1] if i > 0 else 0) - root * (g[i] if i < len(g) else 0)) % 929 for i in range(len(g) + 1)]
    return g[:-1]


def test_error_correction_coefficients():
    tables = StackwrightTables.error_correction_tables()
    assert [len(t) for t in tables] == [2 ** (level + 1) for level in range(9)]
    assert tables[0] == [27, 917] and tables[1] == [522, 568, 723, 809]
    assert tables[2] == [237, 308, 436, 284, 646, 653, 428, 379]
    assert tables[8][:4] == [352, 77, 373, 504] and tables[8][-4:] == [31, 121, 303, 263]
    assert all(tables[level] == generator(2 ** (level + 1)) for level in range(9))


def widths(entry):
    bits = format((1 << 16) | (entry << 1), "017b")
    runs, count = [], 1
    for a, b in zip(bits, bits[1:]):
        if a == b:
            count += 1
        else:
            runs.append(count)
            count = 1
    return runs + [count]


def test_symbol_character_table():
    table = StackwrightTables.codeword_table()
    assert [len(t) for t in table] == [929, 929, 929]
    anchors = {(0, 0): 27360, (0, 1): 30072, (0, 2): 31422, (0, 900): 1586, (0, 928): 24442,
               (1, 0): 31408, (1, 1): 32092, (1, 2): 29984, (1, 900): 16216, (1, 928): 8083,
               (2, 0): 22000, (2, 1): 27388, (2, 2): 10720, (2, 900): 18377, (2, 928): 25589}
    assert {key: table[key[0]][key[1]] for key in anchors} == anchors
    assert widths(27360) == [3, 1, 1, 1, 1, 1, 3, 6]
    for k, patterns in enumerate(table):
        assert len(set(patterns)) == 929
        for entry in patterns:
            w = widths(entry)
            assert len(w) == 8 and sum(w) == 17 and all(1 <= x <= 6 for x in w)
            assert (w[0] - w[2] + w[4] - w[6] + 9) % 9 == 3 * k
    assert len({e for t in table for e in t}) == 2787
    with pytest.raises(IndexError):
        table[0][929]
