"""The Python encoder's steps on the worked examples: settings, compaction, error correction,
size, matrix and pixels, the mended faults, and subclasses that override steps."""
import gc
import sys

import pytest

from Quorvi.LabelMaker.VORN.Stackwright import (EncodingControl, EncodingMode, ErrorCorrectionLevel,
                                                Stackwright, TextEncodingMode)

L = ErrorCorrectionLevel


def at(data, mode=EncodingMode.BYTE, text=TextEncodingMode.UPPER, pos=0):
    """An encoder positioned at `pos` of `data` in the given modes, with no codewords yet."""
    enc = Stackwright()
    enc.barcode_binary_data = data
    enc.barcode_data_length = len(data)
    enc.barcode_data_pos = pos
    enc.encoding_mode = mode
    enc.text_encoding_mode = text
    return enc


# --- Settings -----------------------------------------------------------------------------------

SETTER_MESSAGES = {
    "set_encoding_control": "PDF417 Encoding control must be Auto, ByteOnly or TextAndByte. Default is Auto.",
    "set_error_correction": "PDF417 Error correction request is invalid. Default is Auto normal.",
    "set_narrow_bar_width": "PDF417 Narrow bar width must be one or more. Default is two.",
    "set_row_height": "PDF417 Row height must be at least 3 times the narrow bar width. Default is six.",
    "set_quiet_zone": "PDF417 Quiet zone must be at least 2 times the narrow bar width. Default is four.",
    "set_default_data_columns": "PDF417 Default data columns must be 1 to 30. Default is three.",
    "set_global_label_id_character_set":
        "PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). Default is ISO-8859-1.",
    "set_global_label_id_user_defined": "PDF417 Global label identifier user defined value. Must be 810900 to "
                                        "811799 or zero. Default is not used or zero value.",
    "set_global_label_id_general_purpose": "PDF417 Global label identifier general purpose value. Must be 900 to "
                                           "810899 or zero. Default is not used or zero value.",
}

# (setter, accepted values, refused values); non-integral numbers are refused (mended).
SETTINGS = [
    ("set_encoding_control", list(EncodingControl), [0, 1, None, EncodingMode.BYTE]),
    ("set_narrow_bar_width", [1, 100, True], [0, 101, 2.5, 2.0]),
    ("set_row_height", [6, 300], [5, 301, 6.5, 2 ** 70]),
    ("set_quiet_zone", [4, 200], [3, 201, 4.0]),
    ("set_default_data_columns", [1, 30], [0, 31, 3.5]),
    ("set_global_label_id_user_defined", [0, 810900, 811799, False], [810899, 811800, -1, 810900.5]),
    ("set_global_label_id_general_purpose", [0, 900, 810899], [899, 810900, 1000.5]),
    ("set_global_label_id_character_set", ["ISO-8859-1", "ISO-8859-9", "ISO-8859-13", "ISO-8859-15", "ISO-8859-01"],
     ["ISO-8859-0", "ISO-8859-10", "ISO-8859-14", "ISO-8859-", "ISO-8859-X", "iso-8859-1", " ISO-8859-1",
      "ISO-8859-1 ", "ISO-8859-1//TRANSLIT", "UTF-8", "ISO-8859-\udc80"]),
]
ATTRIBUTE = {"set_encoding_control": "encoding_control", "set_narrow_bar_width": "narrow_bar_width",
             "set_row_height": "row_height", "set_quiet_zone": "quiet_zone",
             "set_default_data_columns": "default_data_columns",
             "set_global_label_id_user_defined": "global_label_id_user_defined",
             "set_global_label_id_general_purpose": "global_label_id_general_purpose",
             "set_global_label_id_character_set": "global_label_id_character_set"}


@pytest.mark.parametrize("setter, accepted, refused", SETTINGS, ids=[s[0] for s in SETTINGS])
def test_setters_accept_their_range_and_refuse_the_rest_unchanged(setter, accepted, refused):
    for value in accepted:
        enc = Stackwright()
        getattr(enc, setter)(value)
        assert getattr(enc, ATTRIBUTE[setter]) is value
    for value in refused:
        enc = Stackwright()
        before = dict(vars(enc))
        with pytest.raises(ValueError) as raised:
            getattr(enc, setter)(value)
        assert str(raised.value) == SETTER_MESSAGES[setter]
        assert vars(enc) == before


def test_numeric_setters_pass_on_comparison_errors():
    for setter in ["set_narrow_bar_width", "set_row_height", "set_quiet_zone", "set_default_data_columns",
                   "set_global_label_id_user_defined"]:
        with pytest.raises(TypeError):
            getattr(Stackwright(), setter)("3")
        with pytest.raises(TypeError):
            getattr(Stackwright(), setter)(None)


def test_error_correction_request():
    enc = Stackwright()
    for member in ErrorCorrectionLevel:
        enc.set_error_correction(member)
        assert enc.error_correction is member
    # A plain int stands for its member (mended: it used to act as automatic).
    enc.set_error_correction(3)
    assert enc.error_correction is L.LEVEL_3
    for value in [13, -1, "LEVEL_1", None, 2.5, [1]]:
        with pytest.raises(ValueError, match="Error correction request is invalid"):
            enc.set_error_correction(value)
    enc.encode_with_binary_data(b"x" * 200)
    assert enc.error_correction_level is L.LEVEL_3 and enc.error_correction_length == 16


def test_geometry_setters():
    enc = Stackwright()
    enc.set_narrow_bar_width(10)
    assert (enc.row_height, enc.quiet_zone, enc.bar_columns, enc.image_width, enc.image_height) == (30, 20, 69, 730, 40)
    enc.set_narrow_bar_width(1)
    assert (enc.row_height, enc.quiet_zone) == (30, 20)
    enc = Stackwright()
    enc.set_narrow_bar_width(100)
    assert (enc.row_height, enc.quiet_zone) == (300, 200)
    # Order matters: the row height is checked against the narrow bar width in force.
    enc = Stackwright()
    enc.set_narrow_bar_width(10)
    with pytest.raises(ValueError):
        enc.set_row_height(10)
    enc.set_narrow_bar_width(2)
    enc.set_row_height(10)
    assert enc.row_height == 10


def test_character_set():
    enc = Stackwright()
    for name, number in [("ISO-8859-1", 3), ("ISO-8859-9", 11), ("ISO-8859-13", 15), ("ISO-8859-15", 17),
                         ("ISO-8859-01", 3)]:
        enc.set_global_label_id_character_set(name)
        assert (enc.global_label_id_character_set, enc._global_label_id_character_set_no) == (name, number)
    for blank in ["", "   ", None]:
        enc.set_global_label_id_character_set(blank)
        assert enc.global_label_id_character_set is None and enc._global_label_id_character_set_no == 3
    with pytest.raises(AttributeError):
        enc.set_global_label_id_character_set(15)
    assert Stackwright._iana_charset_to_encoding("ISO-8859-1") == "ISO-8859-1"
    assert enc._iana_charset_to_encoding(charset_name="LATIN1") == "latin_1"


def test_new_encoder():
    a, b = Stackwright(), Stackwright()
    assert a.total_length == 0 and a.data_codewords == [] and a.data_codewords is not b.data_codewords
    assert a.err_corr_codewords is not b.err_corr_codewords
    assert (a.encoding_control, a.error_correction, a.encoding_mode, a.text_encoding_mode, a.error_correction_level) \
        == (EncodingControl.AUTO, L.AUTO_NORMAL, EncodingMode.TEXT, TextEncodingMode.UPPER, L.AUTO_NORMAL)
    a.encode_with_string_data("HELLO")
    a.__init__()
    assert a.data_codewords == [] and a.data_rows == 0 and a.barcode_string_data == ""


# --- Encoding entry -----------------------------------------------------------------------------

def test_hello_world_road():
    enc = Stackwright()
    assert enc.encode_with_string_data("HELLO world") is None
    assert enc.data_codewords == [0, 214, 341, 446, 832, 437, 333]
    assert (enc.error_correction_level, enc.error_correction_length) == (L.LEVEL_2, 8)
    assert (enc.data_rows, enc.data_columns, enc.total_length) == (5, 3, 15)
    matrix = enc.create_barcode_matrix()
    assert len(matrix) == 5 and all(len(row) == 120 for row in matrix)
    image = enc.convert_barcode_matrix_to_pixels()
    assert (len(image[0]), len(image)) == (248, 38)


def test_empty_input_is_refused():
    enc = Stackwright()
    enc.encode_with_string_data("ABCDEFG")
    before = dict(vars(enc))
    for empty in ["", None]:
        with pytest.raises(ValueError) as raised:
            enc.encode_with_string_data(empty)
        assert str(raised.value) == "PDF417 Input barcode data string is null or empty."
        assert vars(enc) == before
    with pytest.raises(ValueError) as raised:
        enc.encode_with_binary_data(b"")
    assert str(raised.value) == "PDF417 Input binary barcode data is null or empty"
    assert (enc.data_rows, enc.data_columns, enc.pdf417_barcode_matrix) == (0, 0, None)
    assert enc.data_codewords == before["data_codewords"]


def test_character_sets_of_text():
    with pytest.raises(UnicodeEncodeError):
        Stackwright().encode_with_string_data("Καλημέρα")
    enc = Stackwright()
    enc.set_global_label_id_character_set("ISO-8859-7")
    enc.encode_with_string_data("Καλημέρα")
    assert enc.data_codewords[:3] == [0, 927, 9] and enc.barcode_string_data == "Καλημέρα"
    plain, explicit = Stackwright(), Stackwright()
    plain.encode_with_string_data("Grüße")
    explicit.set_global_label_id_character_set("ISO-8859-1")
    explicit.encode_with_string_data("Grüße")
    assert explicit.data_codewords[:3] == [0, 927, 3] and explicit.data_codewords[3:] == plain.data_codewords[1:]
    binary = Stackwright()
    binary.encode_with_binary_data("Grüße".encode("latin-1"))
    assert binary.data_codewords == plain.data_codewords and binary.data_rows == plain.data_rows


class Sized(Stackwright):
    """Gives the size step `data` data codewords and `ec` error-correction codewords."""

    def __init__(self, data, ec):
        super().__init__()
        self.sizes = (data, ec)

    def data_encoding(self):
        self.data_codewords = [0] + [1] * (self.sizes[0] - 1)

    def set_error_correction_level(self):
        self.error_correction_level = L.LEVEL_0
        self.error_correction_length = self.sizes[1]


# Mended: from 901 codewords 90 rows would need 990 slots; the grid stays within 928.
@pytest.mark.parametrize("total, size", [(10, (4, 3)), (270, (90, 3)), (271, (90, 4)), (900, (90, 10)),
                                         (901, (76, 12)), (913, (77, 12)), (928, (58, 16)), (3, (3, 3)),
                                         (6, (3, 3))])
def test_automatic_size(total, size):
    enc = Sized(total - 2, 2)
    enc.encode_with_binary_data(b"x")
    assert (enc.data_rows, enc.data_columns) == size
    assert 3 <= enc.data_rows <= 90 and enc.data_rows * enc.data_columns <= 928


def test_overflow_beyond_928_codewords():
    for data, ec in [(927, 2), (2700 - 8, 8)]:
        enc = Sized(data, ec)
        with pytest.raises(OverflowError) as raised:
            enc.encode_with_binary_data(b"x")
        assert str(raised.value) == "PDF417 barcode data overflow"
        assert (enc.data_rows, enc.data_columns, enc.pdf417_barcode_matrix) == (0, 0, None)
        assert len(enc.data_codewords) == data
    with pytest.raises(OverflowError):
        Stackwright().encode_with_binary_data(bytes(range(128, 256)) * 10)


def test_few_codewords_still_give_three_rows():
    enc = Stackwright()
    enc.set_error_correction(L.LEVEL_0)
    enc.encode_with_string_data("A")
    assert (enc.data_rows, enc.data_columns) == (3, 3)
    enc.set_default_data_columns(30)
    enc.encode_with_string_data("ABCDEFGHIJ")
    assert enc.data_rows == 3


# --- Compaction mode choice ---------------------------------------------------------------------

class Recorder(Stackwright):
    """Records the segments the mode choice hands to the compaction steps."""

    def __init__(self):
        super().__init__()
        self.segments = []

    def encode_numeric_segment(self, total_count):
        self.segments.append(("numeric", total_count))
        super().encode_numeric_segment(total_count)

    def encode_text_segment(self, total_count):
        self.segments.append(("text", total_count))
        super().encode_text_segment(total_count)

    def encode_byte_segment(self, count):
        self.segments.append(("byte", count))
        super().encode_byte_segment(count=count)


D13 = b"1234567890123"
SEGMENTS = [
    (EncodingControl.AUTO, D13, [("numeric", 13)]),
    (EncodingControl.AUTO, D13[:12], [("text", 12)]),
    (EncodingControl.AUTO, b"ABCDE", [("text", 5)]),
    (EncodingControl.AUTO, b"ABCD", [("byte", 4)]),
    (EncodingControl.AUTO, b"A", [("byte", 1)]),
    (EncodingControl.AUTO, b"AB" + D13, [("byte", 1), ("byte", 1), ("numeric", 13)]),
    (EncodingControl.AUTO, b"ABCDEF" + D13, [("text", 6), ("numeric", 13)]),
    (EncodingControl.TEXT_AND_BYTE, D13 + b"4", [("byte", 1), ("byte", 1), ("text", 12)]),
    (EncodingControl.AUTO, b"ABCDE\x80FGHIJ", [("text", 5), ("byte", 1), ("text", 5)]),
    (EncodingControl.AUTO, b"ABC\x80DEF", [("byte", 7)]),
    (EncodingControl.BYTE_ONLY, b"HELLO WORLD", [("byte", 11)]),
]


@pytest.mark.parametrize("control, data, segments", SEGMENTS)
def test_segments(control, data, segments):
    plain, recorder = Stackwright(), Recorder()
    for enc in (plain, recorder):
        enc.set_encoding_control(control)
        enc.encode_with_binary_data(data)
    assert recorder.segments == segments
    # The overridden steps give the codewords of the core's whole-data run.
    assert recorder.data_codewords == plain.data_codewords
    assert (recorder.barcode_data_pos, recorder.barcode_data_length) == (len(data), len(data))


def test_single_byte_shift_and_byte_only_mode_carry_over():
    enc = Stackwright()
    enc.encode_with_binary_data(b"A")
    assert enc.data_codewords == [0, 913, 65] and enc.encoding_mode is EncodingMode.TEXT
    enc.set_encoding_control(EncodingControl.BYTE_ONLY)
    enc.encode_with_binary_data(b"Z")
    assert enc.data_codewords == [0, 913, 90]
    enc.encode_with_binary_data(b"ZZ")
    assert enc.data_codewords == [0, 901, 90, 90] and enc.encoding_mode is EncodingMode.BYTE
    enc.encode_with_binary_data(b"Z")
    assert enc.data_codewords == [0, 901, 90]


def test_header_codewords():
    enc = Stackwright()
    enc.set_global_label_id_character_set("ISO-8859-15")
    enc.set_global_label_id_general_purpose(900)
    enc.set_global_label_id_user_defined(811799)
    enc.encode_with_binary_data(b"ABCDE")
    assert enc.data_codewords[:8] == [0, 927, 17, 926, 0, 0, 925, 899]
    enc = Stackwright()
    enc.set_global_label_id_general_purpose(12345)
    enc.set_global_label_id_user_defined(810900)
    enc.encode_with_binary_data(b"ABCDE")
    assert enc.data_codewords[:6] == [0, 926, 12, 645, 925, 0]


@pytest.mark.parametrize("data, pos, digits, text, count", [
    (b"123ABC", 0, 3, 6, 1), (b"ABCDE", 0, 0, 5, 1), (b"\x80\x81AB\x82", 0, 0, 0, 5),
    (b"AB" + D13, 0, 0, 2, 1), (b"AB" + D13, 2, 13, 0, 1), (b"\x80ABCDE", 0, 0, 0, 1), (b"ABCDE", 5, 0, 0, 1),
])
def test_counters(data, pos, digits, text, count):
    enc = at(data, pos=pos)
    assert (enc.count_digits(), enc.count_text(), enc.count_bytes()) == (digits, text, count)
    assert enc.barcode_data_pos == pos and enc.data_codewords == []


# --- Numeric, text and byte compaction ----------------------------------------------------------

@pytest.mark.parametrize("digits, codewords", [
    ("1234567890123", [902, 17, 110, 836, 811, 223]),
    ("000213298174000", [902, 1, 624, 434, 632, 282, 200]),
    ("0" * 44, [902, 437, 111, 716, 132, 444, 118, 179, 92, 496, 847, 486, 144, 523, 411, 100]),
    ("9" * 44, [902, 874, 223, 532, 264, 888, 236, 358, 185, 93, 795, 72, 289, 146, 822, 199]),
    ("1" * 45, [902, 485, 624, 195, 647, 193, 431, 299, 2, 752, 141, 640, 160, 581, 556, 711, 11]),
    ("7", [902, 17]), ("42", [902, 142]),
])
def test_numeric_compaction(digits, codewords):
    enc = at(digits.encode(), text=TextEncodingMode.LOWER)
    enc.encode_numeric_segment(len(digits))
    assert enc.data_codewords == codewords
    assert (enc.encoding_mode, enc.text_encoding_mode, enc.barcode_data_pos) == \
        (EncodingMode.NUMERIC, TextEncodingMode.LOWER, len(digits))


def test_numeric_compaction_edges():
    enc = at(b"12")
    enc.encode_numeric_segment(0)
    assert enc.data_codewords == [902] and enc.encoding_mode is EncodingMode.NUMERIC
    enc.encode_numeric_segment(total_count=2)
    assert enc.data_codewords == [902, 902, 112]


T = TextEncodingMode
TEXT = [
    (b"abc", [900, 810, 32], T.LOWER),
    (b"AB", [900, 1], T.UPPER),
    (b"A", [900, 29], T.UPPER),
    (b"Ab1", [900, 27, 58, 59], T.MIXED),
    (b"a,b", [900, 810, 853, 811], T.LOWER),
    (b"A\tB", [900, 28, 388, 59], T.UPPER),
    (b"A\nB", [900, 29, 451], T.UPPER),
    (b"1;", [900, 841, 870], T.MIXED),
    (b"A;<>@ B", [900, 28, 750, 32, 119, 781], T.UPPER),
    (b"a;<>@b", [900, 810, 865, 1, 63, 897, 59], T.LOWER),
    (b"HELLO world", [900, 214, 341, 446, 832, 437, 333], T.LOWER),
]


@pytest.mark.parametrize("data, codewords, after", TEXT)
def test_text_compaction(data, codewords, after):
    enc = at(data)
    enc.encode_text_segment(len(data))
    assert enc.data_codewords == codewords
    assert (enc.encoding_mode, enc.text_encoding_mode, enc.barcode_data_pos) == (EncodingMode.TEXT, after, len(data))


def test_text_compaction_continues_in_its_sub_mode():
    enc = at(b"b", mode=EncodingMode.TEXT, text=T.PUNCT)
    enc.encode_text_segment(1)
    assert enc.data_codewords == [897, 59] and enc.text_encoding_mode is T.LOWER
    enc = at(b"b", mode=EncodingMode.TEXT, text=T.LOWER)
    enc.encode_text_segment(1)
    assert enc.data_codewords == [59]


def test_pad_in_punctuation_leaves_upper_case():
    # Mended: the pad 29 is the latch to upper in the punctuation sub-mode.
    enc = at(b";<>@!\x80", mode=EncodingMode.TEXT, text=T.PUNCT)
    enc.encode_text_segment(5)
    assert enc.data_codewords == [1, 63, 329] and enc.text_encoding_mode is T.UPPER
    # A byte shift after it then reads as a byte (the round trip case pad_in_punct decodes).
    enc.encode_byte_segment(1)
    assert enc.data_codewords[-2:] == [913, 128]


def test_punctuation_look_ahead():
    enc = at(b"A!!!", pos=1)
    assert enc.count_punctuation_with_current_text_count(0) == 0
    assert enc.count_punctuation_with_current_text_count(current_text_count=3) == 3
    assert at(b"A!!B", pos=1).count_punctuation_with_current_text_count(3) == 0
    # Never past the data, nor into bytes that have no punctuation value.
    assert at(b"A!!", pos=1).count_punctuation_with_current_text_count(3) == 0
    assert at(b"A!!\x80", pos=1).count_punctuation_with_current_text_count(3) == 0
    enc = Stackwright()
    enc.encode_with_binary_data(b"ABC;<>\x80")
    assert enc.barcode_data_pos == 7


@pytest.mark.parametrize("data, mode, count, error, pos, after", [
    (b"A\x01B", T.UPPER, 3, RuntimeError("Program error: Text upper submode."), 2, T.UPPER),
    (b"ab\x01", T.UPPER, 3, RuntimeError("Program error: Text lower submode."), 3, T.LOWER),
    (b"1\x01", T.UPPER, 2, RuntimeError("Program error: Text mixed submode."), 2, T.MIXED),
    (b"A\x80", T.UPPER, 2, IndexError(), 2, T.UPPER),
    (b"Ab", T.UPPER, 3, IndexError(), 2, T.LOWER),
])
def test_text_compaction_errors_keep_the_latch_position_and_sub_mode(data, mode, count, error, pos, after):
    enc = at(data, text=mode)
    with pytest.raises(type(error)) as raised:
        enc.encode_text_segment(count)
    if str(error):
        assert str(raised.value) == str(error)
    # The values of the segment are dropped; the latch and the state reached stay.
    assert enc.data_codewords == [900] and enc.encoding_mode is EncodingMode.TEXT
    assert (enc.barcode_data_pos, enc.text_encoding_mode) == (pos, after)


def test_counts_past_the_data_keep_what_was_written():
    enc = at(b"1" * 50)
    with pytest.raises(IndexError):
        enc.encode_numeric_segment(100)
    expected = at(b"1" * 44)
    expected.encode_numeric_segment(44)
    assert enc.data_codewords == expected.data_codewords and enc.barcode_data_pos == 44
    for count, codewords, pos in [(13, [901, 429, 11, 71, 222, 855], 6), (8, [901, 429, 11, 71, 222, 855, 255], 7),
                                  (12, [924, 429, 11, 71, 222, 855], 6)]:
        enc = at(b"\xff" * 7)
        with pytest.raises(IndexError):
            enc.encode_byte_segment(count)
        assert (enc.data_codewords, enc.barcode_data_pos, enc.encoding_mode) == (codewords, pos, EncodingMode.BYTE)
    enc = at(b"", mode=EncodingMode.TEXT)
    with pytest.raises(IndexError):
        enc.encode_byte_segment(1)
    assert enc.data_codewords == [913] and enc.encoding_mode is EncodingMode.TEXT


@pytest.mark.parametrize("data, mode, codewords, after", [
    (b"\xff" * 6, EncodingMode.BYTE, [924, 429, 11, 71, 222, 855], EncodingMode.BYTE),
    (b"abcdef", EncodingMode.BYTE, [924, 163, 179, 507, 603, 522], EncodingMode.BYTE),
    (b"\xff" * 7, EncodingMode.NUMERIC, [901, 429, 11, 71, 222, 855, 255], EncodingMode.BYTE),
    (bytes(range(1, 13)), EncodingMode.TEXT, [924, 1, 620, 89, 74, 846, 11, 705, 58, 895, 432], EncodingMode.BYTE),
    (b"\x80", EncodingMode.TEXT, [913, 128], EncodingMode.TEXT),
    (b"\x80", EncodingMode.NUMERIC, [901, 128], EncodingMode.BYTE),
    (b"\x01\x02\x03\x04\x05", EncodingMode.BYTE, [901, 1, 2, 3, 4, 5], EncodingMode.BYTE),
])
def test_byte_compaction(data, mode, codewords, after):
    enc = at(data, mode=mode, text=T.MIXED)
    enc.encode_byte_segment(len(data))
    assert enc.data_codewords == codewords
    assert (enc.encoding_mode, enc.text_encoding_mode, enc.barcode_data_pos) == (after, T.MIXED, len(data))


def test_byte_compaction_of_nothing_latches():
    enc = at(b"x")
    enc.encode_byte_segment(0)
    assert enc.data_codewords == [924] and enc.encoding_mode is EncodingMode.BYTE


# --- Error correction ---------------------------------------------------------------------------

@pytest.mark.parametrize("request_, length, level", [
    (L.LEVEL_0, 500, L.LEVEL_0), (L.LEVEL_8, 5, L.LEVEL_8),
    (L.AUTO_NORMAL, 40, L.LEVEL_2), (L.AUTO_NORMAL, 41, L.LEVEL_3), (L.AUTO_NORMAL, 160, L.LEVEL_3),
    (L.AUTO_NORMAL, 161, L.LEVEL_4), (L.AUTO_NORMAL, 320, L.LEVEL_4), (L.AUTO_NORMAL, 321, L.LEVEL_5),
    (L.AUTO_NORMAL, 863, L.LEVEL_5), (L.AUTO_NORMAL, 864, L.LEVEL_6), (L.AUTO_LOW, 40, L.LEVEL_1),
    (L.AUTO_MEDIUM, 41, L.LEVEL_4), (L.AUTO_HIGH, 864, L.LEVEL_8), (3, 40, L.LEVEL_2),
])
def test_error_correction_level(request_, length, level):
    enc = Stackwright()
    enc.error_correction = request_  # a plain int assigned directly takes the automatic path
    enc.data_codewords = [0] * length
    enc.set_error_correction_level()
    assert enc.error_correction_level is level and enc.error_correction_length == 2 ** (level.value + 1)


def test_reed_solomon_codewords():
    enc = Stackwright()
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_1, 4
    codewords = [5, 453, 178, 121, 239, 0, 0, 0, 0, 77]
    enc.calculate_error_correction(codewords)
    assert codewords == [5, 453, 178, 121, 239, 452, 327, 657, 619, 77]
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_0, 2
    codewords = [1, 0, 0]
    enc.calculate_error_correction(codewords=codewords)
    assert codewords == [1, 917, 27]
    short = [5, 453, 178, 121, 239, 0, 0]
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_1, 4
    with pytest.raises(IndexError):
        enc.calculate_error_correction(short)
    assert short == [5, 453, 178, 121, 239, 452, 327]
    with pytest.raises(IndexError):
        Stackwright().calculate_error_correction([1, 0, 0])


# --- Size ---------------------------------------------------------------------------------------

def with_total(total):
    enc = Stackwright()
    enc.data_codewords = [0] * total
    return enc


@pytest.mark.parametrize("total, column", [(0, 1), (3, 1), (4, 2), (26, 3), (27, 4), (919, 19), (925, 19),
                                           (926, 1)])
def test_aspect_table(total, column):
    assert with_total(total).aspect1to2_column() == column


@pytest.mark.parametrize("total, ratio, size", [
    (100, 1, (34, 3)), (100, 2, (25, 4)), (100, 0.5, (50, 2)),
    (10, 1, None), (0, 1, None), (0, 5, None), (100, "2", None), (100, -50, None),
    # Mended: 85 x 11 and 47 x 20 slots pass the 928 codewords a symbol holds.
    (928, 1, None), (928, 3, None), (900, 3, (45, 20)),
])
def test_width_to_height_ratio(total, ratio, size):
    enc = with_total(total)
    assert enc.width_to_height_ratio(ratio) is (size is not None)
    assert (enc.data_rows, enc.data_columns) == (size or (0, 0))


def test_width_to_height_ratio_keeps_the_matrix_of_the_same_size():
    enc = Stackwright()
    enc.encode_with_binary_data(b"x" * 150)
    assert enc.width_to_height_ratio(1)
    matrix = enc.create_barcode_matrix()
    assert enc.width_to_height_ratio(1) and enc.pdf417_barcode_matrix is matrix
    enc.set_data_columns(enc.data_columns)
    assert enc.pdf417_barcode_matrix is None


def test_set_data_columns_and_rows():
    enc = with_total(40)
    enc.set_data_columns(1)
    assert (enc.data_rows, enc.data_columns) == (40, 1)
    for columns in [0, 31, 2.5]:
        enc.set_data_columns(columns)
        assert (enc.data_rows, enc.data_columns) == (40, 1)
    enc = with_total(10)
    enc.set_data_columns(5)
    assert enc.data_columns == 0
    enc = with_total(928)
    enc.set_data_columns(10)
    assert enc.data_columns == 0
    enc = with_total(100)
    enc.set_data_rows(10)
    assert (enc.data_rows, enc.data_columns, enc.bar_columns) == (10, 10, 239)
    enc.set_data_rows(data_rows=200)
    assert (enc.data_rows, enc.data_columns) == (200, 1)
    with pytest.raises(ZeroDivisionError):
        enc.set_data_rows(0)
    assert (enc.data_rows, enc.data_columns) == (200, 1)


def test_set_data_rows_and_columns():
    enc = Stackwright()
    enc.encode_with_binary_data(b"ABCDEFGH")
    matrix = enc.create_barcode_matrix()
    geometry = (enc.bar_columns, enc.image_width, enc.image_height)
    enc.set_data_rows_and_columns(enc.data_rows, enc.data_columns)
    assert enc.pdf417_barcode_matrix is matrix and (enc.bar_columns, enc.image_width, enc.image_height) == geometry
    enc.set_data_rows_and_columns(data_rows=4, data_columns=5)
    assert enc.pdf417_barcode_matrix is None and (enc.bar_columns, enc.image_width, enc.image_height) == (154, 316, 32)


# --- Matrix -------------------------------------------------------------------------------------

class Drawn(Stackwright):
    """Records the symbol characters drawn and the grid given to the error correction."""

    def __init__(self):
        super().__init__()
        self.drawn, self.grids = [], []

    def codeword_to_modules(self, row, col, codeword, matrix):
        self.drawn.append((row, col, codeword))
        super().codeword_to_modules(row, col, codeword, matrix)

    def calculate_error_correction(self, codewords):
        super().calculate_error_correction(codewords)
        self.grids.append(list(codewords))


def test_matrix_through_overridden_steps_equals_the_core_matrix():
    plain, drawn = Stackwright(), Drawn()
    for enc in (plain, drawn):
        enc.encode_with_binary_data(b"PDF417 \x80 matrix 1234567890123456")
    assert drawn.create_barcode_matrix() == plain.create_barcode_matrix()
    assert len(drawn.drawn) == drawn.data_rows * (drawn.data_columns + 2)


def test_row_indicators_and_grid():
    enc = Drawn()
    enc.data_codewords = [0, 55]
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_2, 8
    enc.set_data_rows_and_columns(4, 3)
    matrix = enc.create_barcode_matrix()
    assert enc.grids[0][:4] == [4, 55, 900, 900] and len(enc.grids[0]) == 12
    indicators = [tuple(c for r, col, c in enc.drawn if r == row and col in (17, 17 * 5)) for row in range(4)]
    assert indicators == [(1, 2), (6, 1), (2, 6), (31, 32)]
    for row in matrix:
        assert row[:17] == Stackwright.StartCodeword and row[-18:] == Stackwright.StopCodeword
        assert row[17] and row[34] and not row[33] and not row[len(row) - 19]
    assert enc.pdf417_barcode_matrix is matrix and enc.data_codewords == [0, 55]


def test_row_indicators_of_the_largest_symbol():
    class Indicators(Stackwright):
        def calculate_error_correction(self, codewords):
            pass

        def codeword_to_modules(self, row, col, codeword, matrix):
            if col == 17 or col == len(matrix[0]) - 35:
                drawn.append((row, codeword))

    drawn = []
    enc = Indicators()
    enc.data_codewords = [0]
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_8, 512
    enc.set_data_rows_and_columns(90, 30)
    with pytest.raises(IndexError, match="^PDF417 Symbol size"):  # drawn, then refused: 2700 slots
        enc.create_barcode_matrix()
    assert drawn[-2:] == [(89, 899), (89, 896)] and enc.pdf417_barcode_matrix is None
    # The module's own steps refuse the grid: 2700 slots are more than a symbol holds.
    plain = Stackwright()
    plain.data_codewords, plain.error_correction_level, plain.error_correction_length = [0], L.LEVEL_8, 512
    plain.set_data_rows_and_columns(90, 30)
    with pytest.raises(IndexError):
        plain.create_barcode_matrix()
    assert plain.pdf417_barcode_matrix is None


def test_matrix_refuses_sizes_that_do_not_hold_the_codewords():
    enc = Stackwright()
    enc.encode_with_binary_data(b"ABCDEFGHIJKLMNOP")
    enc.set_data_rows_and_columns(2, 2)
    with pytest.raises(IndexError):
        enc.create_barcode_matrix()
    with pytest.raises(IndexError):
        Stackwright().create_barcode_matrix()


def test_codeword_to_modules_only_adds_bars():
    row = [True] * 40
    matrix = [row]
    Stackwright().codeword_to_modules(0, 3, 0, matrix)
    assert row == [True] * 40
    row = [False] * 40
    Stackwright().codeword_to_modules(row=0, col=3, codeword=0, matrix=[row])
    assert "".join("1" if c else "0" for c in row[3:20]) == "11101010111000000"
    with pytest.raises(IndexError):
        Stackwright().codeword_to_modules(0, 0, 929, [row])


# --- Pixels -------------------------------------------------------------------------------------

class Counted(Stackwright):
    builds = 0

    def create_barcode_matrix(self):
        self.builds += 1
        return super().create_barcode_matrix()


def test_pixel_image():
    enc = Counted()
    enc.encode_with_binary_data(b"x" * 60)
    enc.set_data_rows_and_columns(34, 3)
    assert (enc.bar_columns, enc.image_width, enc.image_height) == (120, 248, 212)
    first = enc.convert_barcode_matrix_to_pixels()
    second = enc.convert_barcode_matrix_to_pixels()
    assert enc.builds == 1 and first == second and first is not second
    assert all(a is not b for a, b in zip(first, first[1:]))
    assert len(first) == 212 and all(len(row) == 248 for row in first)
    assert all(first[y][4] and first[y][5] for y in range(4, 10)) and not first[10][4] is False
    for y in list(range(4)) + list(range(208, 212)):
        assert not any(first[y])
    assert not any(v for row in first for v in row[:4] + row[-4:])
    enc.set_quiet_zone(10)
    wider = enc.convert_barcode_matrix_to_pixels()
    assert enc.builds == 1 and (len(wider[0]), len(wider)) == (260, 224)
    assert wider[10][10:250] == first[4][4:244]


def test_images_hold_their_references_to_true_and_false():
    enc = Stackwright()
    enc.encode_with_binary_data(b"x" * 300)
    # No collection in between: garbage of earlier tests that holds True or False would move the counts.
    gc.collect()
    gc.disable()
    try:
        before = sys.getrefcount(True), sys.getrefcount(False)
        for _ in range(3):
            image, matrix = enc.convert_barcode_matrix_to_pixels(), enc.create_barcode_matrix()
        del image, matrix
        enc.pdf417_barcode_matrix = None
        assert (sys.getrefcount(True), sys.getrefcount(False)) == before
    finally:
        gc.enable()


def test_pixel_image_of_a_given_matrix():
    enc = Stackwright()
    enc.encode_with_binary_data(b"ABCDE")
    matrix = enc.create_barcode_matrix()
    matrix[0] = [1 if c else 0 for c in matrix[0]]
    matrix[1] = tuple(matrix[1])
    image = enc.convert_barcode_matrix_to_pixels()
    assert image[4][4] is True and image[4][4 + 2 * 8] is False
    enc.pdf417_barcode_matrix = [row[:50] for row in matrix]
    with pytest.raises(IndexError):
        enc.convert_barcode_matrix_to_pixels()


def test_text_step_asks_an_overridden_punctuation_look_ahead():
    class Asked(Stackwright):
        def count_punctuation_with_current_text_count(self, current_text_count):
            asked.append((self.barcode_data_pos, current_text_count))
            return super().count_punctuation_with_current_text_count(current_text_count)

    class NeverLatch(Stackwright):
        def count_punctuation_with_current_text_count(self, current_text_count):
            return 0

    asked = []
    plain, recorded, shifted = Stackwright(), Asked(), NeverLatch()
    for enc in (plain, recorded, shifted):
        enc.encode_with_binary_data(b"A;<>@ B")
    assert recorded.data_codewords == plain.data_codewords == [0, 28, 750, 32, 119, 781]
    assert asked == [(2, 5)]  # after the semicolon, five bytes to come
    # Shifts instead of the latch: A, then 29 before each of ; < > @, space, B.
    assert shifted.data_codewords == [0, 29, 29, 59, 89, 116, 59]


def test_ratio_rounds_a_half_to_even():
    # 10 codewords at the ratio 231/32 put the root at exactly 2.5 columns: 2, not 3.
    enc = with_total(10)
    assert enc.width_to_height_ratio(231 / 32)
    assert (enc.data_rows, enc.data_columns) == (5, 2)


def test_full_grid_has_no_pad():
    enc = Drawn()
    enc.data_codewords = [0, 1, 2, 3]
    enc.error_correction_level, enc.error_correction_length = L.LEVEL_2, 8
    enc.set_data_rows_and_columns(4, 3)
    enc.create_barcode_matrix()
    assert enc.grids[0][:4] == [4, 1, 2, 3] and 900 not in enc.grids[0][:4]
