"""The encoder reached through its steps, assigned attributes and subclasses: hostile sizes,
buffers, class constants read at each call, partial states after a failure, and the messages."""
import array
import os
import resource
import subprocess
import sys
import types

import pytest

import cases
from Quorvi.LabelMaker.VORN.Stackwright import (EncodingControl, EncodingMode, ErrorCorrectionLevel, Stackwright,
                                                TextEncodingMode)

L, M, T = ErrorCorrectionLevel, EncodingMode, TextEncodingMode
WIDTH_REFUSED = "PDF417 Bar columns must be ModulesInCodeword x (data columns + 4) + 1."
LENGTH_REFUSED = "PDF417 Error correction length does not match the error correction level."
QUIET_ZONE_REFUSED = "PDF417 Quiet zone must not be negative."


def encoded(text="HELLO world", cls=Stackwright):
    enc = cls()
    enc.encode_with_string_data(text)
    return enc


def cached(enc):
    enc.create_barcode_matrix()
    return enc


def at(data, mode=M.BYTE, text=T.UPPER, cls=Stackwright):
    enc = cls()
    enc.barcode_binary_data, enc.barcode_data_length = data, len(data)
    enc.encoding_mode, enc.text_encoding_mode = mode, text
    return enc


def assign(enc, **attributes):
    for name, value in attributes.items():
        setattr(enc, name, value)
    return enc


def at_level(level, codewords):
    enc = assign(Stackwright(), error_correction_level=level, error_correction_length=2 << level.value)
    enc.calculate_error_correction(codewords)


class Passing(Stackwright):
    """Overrides the steps the matrix draws through, so it takes the path through the instance."""

    def codeword_to_modules(self, row, col, codeword, matrix):
        super().codeword_to_modules(row, col, codeword, matrix)


# --- Hostile sizes: refused at once, before anything of their size is made ----------------------

# (name, call, exception, message)
SIZES = [
    ("bar columns 10**8", lambda: assign(encoded(), bar_columns=10 ** 8).convert_barcode_matrix_to_pixels(),
     IndexError, WIDTH_REFUSED),
    ("bar columns 2**31-1", lambda: assign(encoded(), bar_columns=2 ** 31 - 1).convert_barcode_matrix_to_pixels(),
     IndexError, WIDTH_REFUSED),
    ("bar columns 10**8, matrix kept",
     lambda: assign(cached(encoded()), bar_columns=10 ** 8).convert_barcode_matrix_to_pixels(),
     IndexError, "list index out of range"),
    ("data rows 10**7, matrix kept",
     lambda: assign(cached(encoded()), data_rows=10 ** 7).convert_barcode_matrix_to_pixels(),
     IndexError, "list index out of range"),
    ("data rows 10**7", lambda: assign(encoded(), data_rows=10 ** 7).convert_barcode_matrix_to_pixels(),
     IndexError, "list index out of range"),
    ("matrix of 10**9 rows", lambda: assign(encoded(), data_rows=10 ** 9).create_barcode_matrix(),
     IndexError, "list index out of range"),
    ("matrix of 10**9 rows through the instance",
     lambda: assign(encoded(cls=Passing), data_rows=10 ** 9).create_barcode_matrix(),
     IndexError, "list index out of range"),
    ("codeword count 10**8", lambda: at_level(L.LEVEL_0, [10 ** 8]), IndexError, "list index out of range"),
    ("codeword count 10**30", lambda: at_level(L.LEVEL_8, [10 ** 30, 0]), IndexError, "list index out of range"),
    ("image of 10**12 pixels",
     lambda: assign(encoded(), image_width=10 ** 6, image_height=10 ** 6).convert_barcode_matrix_to_pixels(),
     MemoryError, "PDF417 Image is larger than 2^31 pixels."),
    ("numeric count 10**12", lambda: at(b"123").encode_numeric_segment(10 ** 12), IndexError, "index out of range"),
    ("text count 10**12", lambda: at(b"ABC").encode_text_segment(10 ** 12), IndexError, "index out of range"),
    ("byte count 10**12", lambda: at(b"ABC").encode_byte_segment(10 ** 12), IndexError, "index out of range"),
    ("position 2**40", lambda: assign(at(b"ABC"), barcode_data_pos=2 ** 40).encode_byte_segment(1),
     IndexError, "index out of range"),
]


@pytest.mark.parametrize("name, call, error, message", SIZES, ids=[c[0] for c in SIZES])
def test_hostile_sizes_are_refused(name, call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message


def test_hostile_sizes_allocate_nothing_of_their_size():
    # Under a 1 GB address-space cap an allocation of the hostile size fails or kills the process.
    if "asan" in os.environ.get("LD_PRELOAD", ""):
        pytest.skip("the address sanitizer reserves more address space than the cap")
    script = """
import resource, sys
sys.path.insert(0, sys.argv[1])
import test_python_corners as t
resource.setrlimit(resource.RLIMIT_AS, (1 << 30, 1 << 30))
for name, call, error, message in t.SIZES:
    try:
        call()
    except error as e:
        assert str(e) == message, (name, str(e))
    else:
        raise AssertionError(name)
print(len(t.SIZES))
"""
    run = subprocess.run([sys.executable, "-c", script, os.path.dirname(__file__)], capture_output=True, text=True,
                         timeout=60)
    assert run.returncode == 0, run.stderr
    assert run.stdout.split() == [str(len(SIZES))]


# --- Buffers: items wider than a byte are read as items ------------------------------------------

BUFFERS = [
    (array.array("H", [65, 66, 67, 68, 69, 70]), b"ABCDEF"),
    (array.array("I", [0x80, 0xFF, 49]), b"\x80\xff1"),
    (array.array("b", [65, 66, 67]), b"ABC"),
    (memoryview(b"ABCDEFGHIJ")[::2], b"ACEGI"),
    (bytearray(b"HELLO world"), b"HELLO world"),
    ([72, 105, 255], b"Hi\xff"),
]


@pytest.mark.parametrize("data, same_as", BUFFERS)
def test_buffers_are_read_item_by_item(data, same_as):
    enc, reference = Stackwright(), Stackwright()
    enc.encode_with_binary_data(data)
    reference.encode_with_binary_data(same_as)
    assert enc.data_codewords == reference.data_codewords
    assert (enc.data_rows, enc.data_columns) == (reference.data_rows, reference.data_columns)


@pytest.mark.parametrize("data, error, message", [
    (array.array("H", [65, 300]), ValueError, "bytes must be in range(0, 256)"),
    (array.array("i", [65, -1]), ValueError, "bytes must be in range(0, 256)"),
    (array.array("d", [65.0]), TypeError, "'float' object cannot be interpreted as an integer"),
    (5, TypeError, "object of type 'int' has no len()"),
])
def test_buffers_and_objects_without_byte_values_are_refused(data, error, message):
    with pytest.raises(error) as raised:
        Stackwright().encode_with_binary_data(data)
    assert str(raised.value) == message


# --- Class constants, read from the instance's class at each call --------------------------------

def subclass(**constants):
    return type("Sub", (Stackwright,), constants)


def rows_and_columns(enc):
    return enc.data_rows, enc.data_columns


def outcome(action, enc):
    try:
        return action(enc)
    except ValueError as e:
        return str(e)


DEFAULT_COLUMNS = "PDF417 Default data columns must be 1 to 30. Default is three."
# 60 letters: 31 data codewords and 8 of error correction, 13 rows of 3 columns by default.
CONSTANTS = [
    # (constants, what is done, what the Part gives with them, what it gives without)
    ({"DataColumnsMax": 5}, lambda e: e.set_default_data_columns(20), DEFAULT_COLUMNS, None),
    ({"DataColumnsMin": 4}, lambda e: e.set_default_data_columns(3), DEFAULT_COLUMNS, None),
    ({"DataColumnsMax": 40}, lambda e: (e.set_default_data_columns(35), e.default_data_columns)[1], 35,
     DEFAULT_COLUMNS),
    ({"DataRowsMax": 10}, lambda e: (e.encode_with_binary_data(b"A" * 60), rows_and_columns(e))[1], (10, 4), (13, 3)),
    ({"DataRowsMin": 20}, lambda e: (e.encode_with_binary_data(b"A" * 60), e.set_data_columns(4),
                                     rows_and_columns(e))[2], (13, 3), (10, 4)),
    ({"DataColumnsMax": 3}, lambda e: (e.encode_with_binary_data(b"A" * 60), e.width_to_height_ratio(4),
                                       rows_and_columns(e))[2], (13, 3), (10, 4)),
    ({"ModulesInCodeword": 18}, lambda e: (e.set_data_rows_and_columns(5, 3), e.bar_columns)[1], 127, 120),
    ({"SwitchToTextMode": 899}, lambda e: (e.encode_with_binary_data(b"\x80\x81ABCDE"), e.data_codewords[:5])[1],
     [0, 901, 128, 129, 899], [0, 901, 128, 129, 900]),
]


@pytest.mark.parametrize("constants, action, expected, without", CONSTANTS)
def test_class_constants_are_read_at_each_call(constants, action, expected, without):
    assert outcome(action, subclass(**constants)()) == expected
    # The class's own values, given again by a subclass, keep the class's behaviour.
    own = {name: getattr(Stackwright, name) for name in constants}
    assert outcome(action, Stackwright()) == outcome(action, subclass(**own)()) == without


def test_matrix_uses_the_class_patterns_width_and_pad():
    start, stop = [True, False] * 8 + [False], [True] * 17 + [False]

    def padded(cls):
        enc = assign(cls(), data_codewords=[0, 55], error_correction_level=L.LEVEL_2, error_correction_length=8)
        enc.set_data_rows_and_columns(4, 3)  # two pads
        return enc.create_barcode_matrix()

    matrix = padded(subclass(StartCodeword=start, StopCodeword=stop))
    assert all(row[:17] == start and row[-18:] == stop for row in matrix)
    assert [row[17:-18] for row in matrix] == [row[17:-18] for row in padded(Stackwright)]
    assert padded(subclass(SwitchToTextMode=899))[0][17 * 4:17 * 5] != padded(Stackwright)[0][17 * 4:17 * 5]
    narrow = encoded(cls=subclass(ModulesInCodeword=10))
    cells = [False] * 30
    narrow.codeword_to_modules(0, 0, 0, [cells])
    assert "".join("1" if c else "0" for c in cells[:17]) == "1110101011" + "0" * 7  # modules 1 to 9 only
    # A pattern changed in place is the class's value no longer.
    original = list(Stackwright.StartCodeword)
    try:
        Stackwright.StartCodeword[8] = True
        assert encoded().create_barcode_matrix()[0][8] is True
    finally:
        Stackwright.StartCodeword[:] = original


# --- The steps as the Part gives them ------------------------------------------------------------

def test_punctuation_look_ahead_reads_past_a_short_segment():
    class PassThrough(Stackwright):
        def count_punctuation_with_current_text_count(self, current_text_count):
            return super().count_punctuation_with_current_text_count(current_text_count)

    for cls in (Stackwright, PassThrough):
        enc = at(b"A;<>@", cls=cls)
        enc.encode_text_segment(3)
        assert enc.data_codewords == [900, 28, 750, 59]


@pytest.mark.parametrize("charset, general, user, header", [
    ("ISO-8859-99", 0, 0, [0, 927, 101]),
    ("ISO-8859- 7", 0, 0, [0, 927, 9]),
    (None, 5, 0, [0, 926, -1, 5]),
    (None, 0, 5, [0, 925, -810895]),
])
def test_header_codewords_from_the_attributes_as_they_are(charset, general, user, header):
    enc = assign(Stackwright(), global_label_id_character_set=charset, global_label_id_general_purpose=general,
                 global_label_id_user_defined=user)
    enc.encode_with_binary_data(b"ABCDE")
    assert enc.data_codewords[:len(header)] == header
    if header[-2:] != [927, 101] and header[-2:] != [927, 9]:
        with pytest.raises(IndexError):  # a header codeword without a symbol character
            enc.create_barcode_matrix()


def test_error_correction_over_any_value_modulo_929():
    reference = [2, 71, 0, 0]
    at_level(L.LEVEL_0, reference)
    for value in [1000, 71 - 929, 71 + 929 * 10 ** 20]:
        codewords = [2, value, 0, 0]
        at_level(L.LEVEL_0, codewords)
        assert codewords == [2, value, 772, 707] == [2, value] + reference[2:]
    # A count beyond a symbol's 928 codewords is computed too; a negative count protects nothing.
    long = [1200] + [5] * 1199 + [0, 0]
    at_level(L.LEVEL_0, long)
    assert long[-2:] != [0, 0]
    codewords = [-1, 7, 7]
    at_level(L.LEVEL_0, codewords)
    assert codewords == [0, 7, 0]  # zeros written at -1 and 0, as list indices take them


def test_zero_row_height_or_bar_width_draws_a_light_image():
    for attribute in ("row_height", "narrow_bar_width"):
        enc = assign(encoded(), **{attribute: 0})
        image = enc.convert_barcode_matrix_to_pixels()
        assert (len(image), len(image[0])) == (enc.image_height, enc.image_width)
        assert not any(any(row) for row in image)


def test_setters_read_only_what_their_rule_reads():
    enc = assign(Stackwright(), row_height=2.5)
    for setter, value in [("set_default_data_columns", 5), ("set_global_label_id_user_defined", 810900),
                          ("set_global_label_id_general_purpose", 900), ("set_quiet_zone", 4)]:
        getattr(enc, setter)(value)
    assert enc.image_height == 2.5 * 0 + 8
    enc.set_narrow_bar_width(3)
    assert (enc.row_height, enc.quiet_zone) == (9, 6)  # lifted as the width asks
    enc = assign(Stackwright(), narrow_bar_width="x")
    enc.set_default_data_columns(4)
    with pytest.raises(TypeError):
        enc.set_row_height(9)


def test_data_is_not_kept_after_a_direct_step():
    data = bytes(range(256)) * 4
    before = sys.getrefcount(data)
    enc = assign(Stackwright(), barcode_binary_data=data, barcode_data_length=len(data))
    enc.count_text()
    enc.count_bytes()
    enc.encode_byte_segment(3)
    del enc
    assert sys.getrefcount(data) == before


# --- Partial states after a failed step ----------------------------------------------------------

# (encoder, step and count, exception, message, codewords, position, mode, sub-mode)
PARTIAL = [
    (lambda: at(b"a;<>@@\x80"), ("encode_text_segment", 7), IndexError, "list index out of range",
     [900], 7, M.TEXT, T.PUNCT),
    (lambda: at(b"ab\x01"), ("encode_text_segment", 3), RuntimeError, "Program error: Text lower submode.",
     [900], 3, M.TEXT, T.LOWER),
    (lambda: at(b"12a4"), ("encode_numeric_segment", 4), ValueError,
     "invalid literal for int() with base 10: '112a4'", [902], 4, M.NUMERIC, T.UPPER),
    (lambda: at(b"1" * 44 + b"1x"), ("encode_numeric_segment", 46), ValueError,
     "invalid literal for int() with base 10: '11x'",
     [902, 485, 624, 195, 647, 193, 431, 299, 2, 752, 141, 640, 160, 581, 556, 711], 46, M.NUMERIC, T.UPPER),
    (lambda: at(b"12 "), ("encode_numeric_segment", 3), None, None, [902, 112], 3, M.NUMERIC, T.UPPER),
    (lambda: at(b"1_2"), ("encode_numeric_segment", 3), None, None, [902, 112], 3, M.NUMERIC, T.UPPER),
    (lambda: assign(Stackwright(), barcode_binary_data=b"ABCDE", global_label_id_character_set="ISO-8859-1X"),
     ("data_encoding",), ValueError, "invalid literal for int() with base 10: '1X'", [0], 0, M.TEXT, T.UPPER),
    (lambda: assign(Stackwright(), barcode_binary_data=5, global_label_id_general_purpose=900),
     ("data_encoding",), TypeError, "object of type 'int' has no len()", [0, 926, 0, 0], 0, M.TEXT, T.UPPER),
]


@pytest.mark.parametrize("make, step, error, message, codewords, pos, mode, text", PARTIAL)
def test_partial_state_after_a_failed_step(make, step, error, message, codewords, pos, mode, text):
    enc = make()
    if error is None:
        getattr(enc, step[0])(*step[1:])
    else:
        with pytest.raises(error) as raised:
            getattr(enc, step[0])(*step[1:])
        assert str(raised.value) == message
    assert enc.data_codewords == codewords
    assert (enc.barcode_data_pos, enc.encoding_mode, enc.text_encoding_mode) == (pos, mode, text)


def test_symbol_character_step_sets_its_first_module_before_the_lookup():
    cells = [False] * 20
    with pytest.raises(IndexError):
        Stackwright().codeword_to_modules(0, 3, 929, [cells])
    assert cells.index(True) == 3 and cells.count(True) == 1


# --- Messages: the list operations' own where the steps would fail there -------------------------

def negative_width(cls):
    enc = encoded(cls=cls)
    enc.bar_columns = -5
    return enc


# (call, exception, message)
MESSAGES = [
    (lambda: Stackwright().create_barcode_matrix(), IndexError, "list assignment index out of range"),
    (lambda: assign(encoded(), error_correction_level=L.AUTO_NORMAL).create_barcode_matrix(),
     IndexError, "list index out of range"),
    (lambda: assign(encoded(), error_correction_length=16).create_barcode_matrix(), IndexError,
     "list index out of range"),
    (lambda: assign(encoded(), error_correction_length=4).create_barcode_matrix(), IndexError, LENGTH_REFUSED),
    (lambda: assign(encoded(), data_rows=2).create_barcode_matrix(), IndexError,
     "list assignment index out of range"),
    (lambda: assign(encoded(), data_codewords=[0, 1000]).create_barcode_matrix(), IndexError,
     "list index out of range"),
    (lambda: assign(encoded(), data_codewords=[0, -1]).create_barcode_matrix(), IndexError,
     "list index out of range"),
    (lambda: negative_width(Stackwright).create_barcode_matrix(), IndexError, WIDTH_REFUSED),
    (lambda: negative_width(Passing).create_barcode_matrix(), IndexError, WIDTH_REFUSED),
    (lambda: assign(encoded(cls=Passing), bar_columns=200).create_barcode_matrix(), IndexError, WIDTH_REFUSED),
    (lambda: assign(encoded(), image_width=100).convert_barcode_matrix_to_pixels(), IndexError,
     "list assignment index out of range"),
    (lambda: assign(encoded(), image_height=20).convert_barcode_matrix_to_pixels(), IndexError,
     "list index out of range"),
    (lambda: assign(encoded(), quiet_zone=-1).convert_barcode_matrix_to_pixels(), IndexError, QUIET_ZONE_REFUSED),
    (lambda: at_level(L.LEVEL_0, 5), TypeError, "'int' object is not subscriptable"),
    (lambda: at_level(L.LEVEL_0, (1, 0, 0)), TypeError, "'tuple' object does not support item assignment"),
    (lambda: at_level(L.LEVEL_0, []), IndexError, "list index out of range"),
    (lambda: at_level(L.LEVEL_0, [3, 1, 2, 0]), IndexError, "list assignment index out of range"),
]


@pytest.mark.parametrize("call, error, message", MESSAGES)
def test_messages(call, error, message):
    with pytest.raises(error) as raised:
        call()
    assert str(raised.value) == message


def test_no_data_codewords_draw_a_symbol_of_pads():
    enc = assign(encoded(), data_codewords=[])
    matrix = enc.create_barcode_matrix()
    assert len(matrix) == enc.data_rows and all(len(row) == enc.bar_columns for row in matrix)
    assert matrix == assign(encoded(), data_codewords=[0]).create_barcode_matrix()


# --- One rule for the class and a pass-through subclass of any step ------------------------------

STEPS = ["count_digits", "count_text", "count_bytes", "count_punctuation_with_current_text_count",
         "encode_numeric_segment", "encode_text_segment", "encode_byte_segment", "calculate_error_correction",
         "codeword_to_modules", "set_image_width_and_height", "set_data_rows_and_columns", "data_encoding",
         "set_error_correction_level", "encode_with_binary_data", "create_barcode_matrix",
         "convert_barcode_matrix_to_pixels"]


def pass_through(name, base=Stackwright):
    def step(self, *args):
        return getattr(super(cls, self), name)(*args)

    cls = type(f"Through_{name}", (base,), {name: step})
    return cls


def through_every_step(base=Stackwright):
    return [base] + [pass_through(name, base) for name in STEPS]


SIZE_REFUSED = "PDF417 Symbol size must be 3 to 90 rows of 1 to 30 columns, hold every codeword and no more than 928."
NEGATIVE_POSITION = "PDF417 Data position must not be negative."
LIST_INDEX = (IndexError, "list index out of range")


def result(action, enc):
    try:
        return action(enc)
    except Exception as e:  # the outcome is compared
        return type(e), str(e)


def run(step, *args):
    """Calls the step, then gives what it raised or returned, the codewords, position and modes."""
    def action(enc):
        outcome = result(lambda e: getattr(e, step)(*args), enc)
        return outcome, enc.data_codewords, enc.barcode_data_pos, enc.encoding_mode, enc.text_encoding_mode
    return action


def ec(level, length, codewords):
    def action(enc):
        assign(enc, error_correction_level=level, error_correction_length=length)
        return result(lambda e: e.calculate_error_correction(codewords), enc), codewords
    return action


def drawn(**attributes):
    def action(enc):
        enc.encode_with_string_data("HELLO world")
        if "size" in attributes:
            enc.set_data_rows_and_columns(*attributes["size"])
        assign(enc, **{name: value for name, value in attributes.items() if name != "size"})
        matrix = result(lambda e: e.create_barcode_matrix(), enc)
        return matrix if isinstance(matrix, tuple) else (len(matrix), len(matrix[0]))
    return action


def reads(data, length=None, pos=0, mode=M.BYTE):
    """An encoder at `pos` of the data, barcode_data_length `length` (the data's by default)."""
    def prepare(action):
        def prepared(enc):
            assign(enc, barcode_binary_data=data, barcode_data_length=len(data) if length is None else length,
                   barcode_data_pos=pos, encoding_mode=mode)
            return action(enc)
        return prepared
    return prepare


def counters(enc):
    return tuple(result(lambda e: getattr(e, name)(), enc) for name in ("count_digits", "count_text", "count_bytes"))


def image(**attributes):
    def action(enc):
        enc.encode_with_binary_data(b"HELLO")
        assign(enc, **attributes)
        pixels = result(lambda e: e.convert_barcode_matrix_to_pixels(), enc)
        stored = enc.pdf417_barcode_matrix is not None
        return (pixels, stored) if isinstance(pixels, tuple) else (len(pixels), len(pixels[0]), stored)
    return action


F = "'float' object cannot be interpreted as an integer"
# A level whose value a list index would take from the end: the tables' last, level 8.
LEVEL_MINUS_1 = types.SimpleNamespace(value=-1)


class NoCluster(int):
    """A row whose remainder by 3 a list index would take from the end."""

    def __mod__(self, other):
        return -1


# (case, action on a new encoder, what the class and every pass-through subclass give)
SAME = [
    # The error-correction count is error_correction_length; one that does not match the level is refused.
    ("count of the level", ec(L.LEVEL_0, 2, [1, 0, 0]), (None, [1, 917, 27])),
    ("count below the level", ec(L.LEVEL_0, 1, [1, 0, 0]), ((IndexError, LENGTH_REFUSED), [1, 0, 0])),
    ("count above the level", ec(L.LEVEL_0, 3, [1, 0, 0, 0]), (LIST_INDEX, [1, 0, 0, 0])),
    ("no count", ec(L.LEVEL_2, 0, [1] + [0] * 8), ((IndexError, LENGTH_REFUSED), [1] + [0] * 8)),
    ("automatic level", ec(L.AUTO_NORMAL, 8, [1, 0]), (LIST_INDEX, [1, 0])),
    ("int level", ec(2, 8, [1, 0]), ((AttributeError, "'int' object has no attribute 'value'"), [1, 0])),
    ("negative level value", ec(LEVEL_MINUS_1, 512, [1] + [0] * 512), (LIST_INDEX, [1] + [0] * 512)),
    ("other member's value", ec(M.NUMERIC, 8, [1] + [0] * 8), (None, [1, 379, 428, 653, 646, 284, 436, 308, 237])),
    ("matrix with a longer count", drawn(error_correction_length=30), LIST_INDEX),
    ("matrix with a shorter count", drawn(error_correction_length=4), (IndexError, LENGTH_REFUSED)),
    ("matrix with an int level", drawn(error_correction_level=2),
     (AttributeError, "'int' object has no attribute 'value'")),
    ("matrix with a negative level value", drawn(error_correction_level=LEVEL_MINUS_1, error_correction_length=512),
     LIST_INDEX),
    # Sizes no reader takes; more than 90 rows have row indicators without a symbol character.
    ("2 rows", drawn(size=(2, 10)), (IndexError, SIZE_REFUSED)),
    ("31 columns", drawn(size=(3, 31)), (IndexError, SIZE_REFUSED)),
    ("930 slots", drawn(size=(31, 30)), (IndexError, SIZE_REFUSED)),
    ("91 rows", drawn(size=(91, 3)), LIST_INDEX),
    ("1200 slots", drawn(size=(40, 30)), LIST_INDEX),
    ("3 rows", drawn(size=(3, 5)), (3, 154)),
    # Reads past the data raise the data's own IndexError; nothing is read at or past the length.
    ("counters past bytes", reads(b"ABC", 10)(counters), (0,) + ((IndexError, "index out of range"),) * 2),
    ("counters past digits", reads(b"123", 10)(counters), ((IndexError, "index out of range"),) * 3),
    ("counters past a bytearray", reads(bytearray(b"\x80\x81"), 10)(counters),
     (0, 0, (IndexError, "bytearray index out of range"))),
    ("counters past a tuple", reads((65, 66), 10, pos=5)(counters), ((IndexError, "tuple index out of range"),) * 3),
    ("counters stopping before the end", reads(b"AB\x80", 10)(counters), (0, 2, (IndexError, "index out of range"))),
    ("counters stopping at a run", reads(b"\x80ABCDE\x80", 10, pos=1)(counters), (0, 5, 1)),
    ("counters at the length", reads(b"ABC", 2, pos=2)(counters), (0, 0, 1)),
    ("counters without data", counters, (0, 0, 1)),
    ("negative position", reads(b"ABC", pos=-1)(counters), ((IndexError, NEGATIVE_POSITION),) * 3),
    ("text count 2**63", reads(b"ABC")(run("encode_text_segment", 2 ** 63)),
     ((IndexError, "index out of range"), [900], 3, M.TEXT, T.UPPER)),
    ("text past a list", reads([65, 66])(run("encode_text_segment", 3)),
     ((IndexError, "list index out of range"), [900], 2, M.TEXT, T.UPPER)),
    ("numeric count 2**63", reads(b"123")(run("encode_numeric_segment", 2 ** 63)),
     ((IndexError, "index out of range"), [902], 0, M.NUMERIC, T.UPPER)),
    ("byte count 2**63", reads(b"ABC")(run("encode_byte_segment", 2 ** 63)),
     ((IndexError, "index out of range"), [901], 0, M.BYTE, T.UPPER)),
    ("byte count 6 * 2**64", reads(b"ABC")(run("encode_byte_segment", 6 * 2 ** 64)),
     ((IndexError, "index out of range"), [924], 0, M.BYTE, T.UPPER)),
    ("bytes past a bytearray", reads(bytearray(b"\xff" * 7))(run("encode_byte_segment", 8)),
     ((IndexError, "bytearray index out of range"), [901, 429, 11, 71, 222, 855, 255], 7, M.BYTE, T.UPPER)),
    ("text of 0 past the data", reads(b"ABC", pos=5)(run("encode_text_segment", 0)),
     (None, [900], 5, M.TEXT, T.UPPER)),
    ("numeric of 0 past the data", reads(b"ABC", pos=5)(run("encode_numeric_segment", 0)),
     (None, [902], 5, M.NUMERIC, T.UPPER)),
    ("bytes of 0 past the data", reads(b"ABC", pos=2 ** 40)(run("encode_byte_segment", 0)),
     (None, [924], 2 ** 40, M.BYTE, T.UPPER)),
    ("shift past the data", reads(b"ABC", pos=5, mode=M.TEXT)(run("encode_byte_segment", 1)),
     ((IndexError, "index out of range"), [913], 5, M.TEXT, T.UPPER)),
    ("bytes at a negative position", reads(b"ABC", pos=-1)(run("encode_byte_segment", 1)),
     ((IndexError, NEGATIVE_POSITION), [], -1, M.BYTE, T.UPPER)),
    ("look-ahead at a negative position", reads(b"!!!!", pos=-1)(run("count_punctuation_with_current_text_count", 1)),
     ((IndexError, NEGATIVE_POSITION), [], -1, M.BYTE, T.UPPER)),
    ("data with an item past a byte", reads((65, 66, 300), mode=M.BYTE)(run("data_encoding")),
     ((ValueError, "bytes must be in range(0, 256)"), [0], 0, M.TEXT, T.UPPER)),
    ("byte-only data with an item past a byte", reads((65, 66, 300), mode=M.NUMERIC)(lambda e: (
        assign(e, encoding_control=EncodingControl.BYTE_ONLY), run("data_encoding")(e))[1]),
     ((ValueError, "bytes must be in range(0, 256)"), [0, 901], 0, M.BYTE, T.UPPER)),
    ("no bytes to encode", reads(b"", mode=M.NUMERIC)(run("data_encoding")), (None, [0], 0, M.TEXT, T.UPPER)),
    ("no bytes to encode byte-only", reads(b"", mode=M.NUMERIC)(lambda e: (
        assign(e, encoding_control=EncodingControl.BYTE_ONLY), run("data_encoding")(e))[1]),
     (None, [0, 924], 0, M.BYTE, T.UPPER)),
    # An encoder without data.
    ("bytes of 0 without data", run("encode_byte_segment", 0), (None, [924], 0, M.BYTE, T.UPPER)),
    ("text of 0 without data", run("encode_text_segment", 0), (None, [], 0, M.TEXT, T.UPPER)),
    ("one byte without data", run("encode_byte_segment", 1),
     ((TypeError, "'NoneType' object is not subscriptable"), [913], 0, M.TEXT, T.UPPER)),
    ("digits without data", run("encode_numeric_segment", 1),
     ((TypeError, "'NoneType' object is not subscriptable"), [902], 0, M.NUMERIC, T.UPPER)),
    ("look-ahead of 0 without data", run("count_punctuation_with_current_text_count", 0),
     (0, [], 0, M.TEXT, T.UPPER)),
    # Counts that are no ints: the latch and the mode first.
    ("numeric count 2.0", reads(b"12")(run("encode_numeric_segment", 2.0)),
     ((TypeError, F), [902], 0, M.NUMERIC, T.UPPER)),
    ("numeric count -1.0", reads(b"12")(run("encode_numeric_segment", -1.0)), (None, [902], 0, M.NUMERIC, T.UPPER)),
    ("text count 2.0", reads(b"AB")(run("encode_text_segment", 2.0)), ((TypeError, F), [900], 0, M.TEXT, T.UPPER)),
    ("byte count 2.0", reads(b"AB")(run("encode_byte_segment", 2.0)), ((TypeError, F), [], 0, M.BYTE, T.UPPER)),
    # A mode that is no member: the step latches and sets its mode.
    ("byte latch from another mode", reads(b"A", mode=7)(run("encode_byte_segment", 1)),
     (None, [901, 65], 1, M.BYTE, T.UPPER)),
    ("text latch from another mode", reads(b"AB", mode=7)(lambda e: (
        assign(e, text_encoding_mode=None), run("encode_text_segment", 2)(e))[1]),
     (None, [900, 1], 2, M.TEXT, T.UPPER)),
    ("codeword 2**63", lambda e: result(lambda e: e.codeword_to_modules(0, 0, 2 ** 63, [[False] * 20]), e),
     LIST_INDEX),
    ("row without a cluster", lambda e: result(lambda e: e.codeword_to_modules(NoCluster(0), 0, 0, [[False] * 20]), e),
     LIST_INDEX),
    # The pixel step builds and stores the matrix first, then reads the geometry; only dark
    # modules must fit the image.
    ("new encoder, quiet zone 0.0", lambda e: result(lambda e: assign(e, quiet_zone=0.0)
                                                    .convert_barcode_matrix_to_pixels(), e),
     (IndexError, "list assignment index out of range")),
    ("row height 2.5", image(row_height=2.5), ((TypeError, F), True)),
    ("image 1 pixel short", image(image_width=4 + 103 * 2 - 1), ((IndexError, "list assignment index out of range"),
                                                                True)),
    ("image of 5 rows", image(image_height=4 + 6 * 4 - 1), (LIST_INDEX, True)),
]


@pytest.mark.parametrize("case, action, expected", SAME, ids=[c[0] for c in SAME])
def test_class_and_pass_through_subclasses_give_the_same(case, action, expected):
    for cls in through_every_step():
        assert action(cls()) == expected, cls.__name__


def light_stop_image(cls, cut):
    enc = cls()
    enc.encode_with_binary_data(b"HELLO")
    enc.image_width = enc.quiet_zone + enc.bar_columns * enc.narrow_bar_width - cut
    return enc.convert_barcode_matrix_to_pixels()


def test_only_dark_modules_must_fit_the_image():
    # A stop pattern that ends in a light module: the image may end inside it.
    light_stop = subclass(StopCodeword=[True] * 17 + [False])
    full = light_stop_image(light_stop, -light_stop.DataRowsMin - 1)
    for cls in through_every_step(light_stop):
        pixels = light_stop_image(cls, 2)
        assert pixels == [row[:len(pixels[0])] for row in full], cls.__name__
        with pytest.raises(IndexError) as raised:
            light_stop_image(cls, 3)
        assert str(raised.value) == "list assignment index out of range"
    # An all-light matrix in an image of no width: its empty rows.
    for cls in through_every_step():
        enc = encoded(cls=cls)
        enc.pdf417_barcode_matrix = [[False] * enc.bar_columns for _ in range(enc.data_rows)]
        enc.image_width = 0
        assert enc.convert_barcode_matrix_to_pixels() == [[]] * enc.image_height


@pytest.mark.parametrize("case", cases.ALL, ids=lambda c: c.name)
def test_pass_through_subclasses_encode_every_case_alike(case):
    def symbol(enc):
        pixels = enc.convert_barcode_matrix_to_pixels()
        return (enc.data_codewords, enc.error_correction_level, enc.data_rows, enc.data_columns,
                enc.pdf417_barcode_matrix, len(pixels), len(pixels[0]))

    expected = symbol(cases.encode(case))
    for cls in through_every_step()[1:]:
        assert symbol(cases.encode(case, cls)) == expected, cls.__name__
