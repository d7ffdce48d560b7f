"""The inputs of the round-trip and reference checks."""
import random
from dataclasses import dataclass

AUTO, BYTE_ONLY, TEXT_AND_BYTE = 0, 1, 2
AUTO_NORMAL = 10


@dataclass(frozen=True)
class Case:
    name: str
    data: bytes            # the bytes the symbol must carry
    text: str = None       # when set, the encoder is given this text (UTF-8) instead of the bytes
    control: int = AUTO
    level: int = AUTO_NORMAL
    columns: int = 0
    charset: str = "-"

    def line(self):
        if self.text is not None:
            kind, payload = "text", self.text.encode("utf-8")
        else:
            kind, payload = "bytes", self.data
        return " ".join([self.name, str(self.control), str(self.level), str(self.columns),
                         self.charset, kind, payload.hex()])


def _text(name, s, **kw):
    return Case(name, s.encode("latin-1"), **kw)


_rng = random.Random(15438)

TEXTS = [
    _text("upper", "ABCDEFGHIJKLMNOPQRSTUVWXYZ THE QUICK BROWN FOX"),
    _text("lower", "the quick brown fox jumps over the lazy dog"),
    _text("mixed", "Tarnkit 2.0: #42 & 99% = $5/+7*^=,-."),
    _text("punct", ";<>@[\\]_`~!\r\t,:\n-.$/\"|*()?{}'"),
    _text("case_switches", "aBcDeFgHiJ kLmNoP QrStUv wXyZ"),
    _text("hello", "HELLO world"),
    _text("latch_then_letters", "@@@@A b;<>@ c;d"),
    _text("control_chars", "line one\r\nline\ttwo\nend"),
    _text("pad_in_punct", "ABC;<>@\x80!!!!!"),
    _text("pad_in_punct_twice", "xy;<>@\x81\x82!!!!!\x83abc[]{}"),
    _text("text_around_digits", "ABC1234567890123def"),
    _text("text_with_short_digits", "Order 123456789012 shipped"),
    _text("tiny", "A"),
    _text("two_rows_padded_to_three", "A", level=0),
    _text("four_text_bytes", "ABCD"),
]

DIGITS = [_text("digits_%d" % n, "".join(str(_rng.randrange(10)) for _ in range(n)))
          for n in (1, 2, 5, 12, 13, 14, 43, 44, 45, 46, 88, 89, 90, 100, 301)]
DIGITS.append(_text("digits_leading_zeros", "0000000000000000000001"))
DIGITS.append(_text("digits_2000", "".join(str(_rng.randrange(10)) for _ in range(2000))))

BYTES = [
    Case("bytes_all", bytes(range(256))),
    Case("bytes_all_reversed", bytes(range(255, -1, -1))),
    Case("bytes_6", bytes([0xFF] * 6)),
    Case("bytes_7", bytes([0x80, 0x81, 0x82, 0x83, 0x84, 0x85, 0x86])),
    Case("bytes_12", bytes(range(200, 212))),
    Case("bytes_1", bytes([0x00])),
    Case("bytes_mixed_runs", b"\x00AB\x01ABCD\x02ABCDE\x03" + bytes(range(128, 140)) + b"12345678901234"),
    Case("bytes_random_700", bytes(_rng.randrange(256) for _ in range(700))),
    Case("text_800", ("".join(_rng.choice("ABCDEFGHIJKLMNOPQRSTUVWXYZ abcdefghijklmnopqrstuvwxyz0123456789.,;")
                              for _ in range(800))).encode()),
]

# One sample text per supported ISO-8859 part; the symbol carries the part's ECI.
CHARSETS = {
    1: "Grüße, café à la carte ¿Qué?",
    2: "Łódź, Žluťoučký kůň, Ďábel",
    3: "Ħal Għargħur, ĉu ŝi ĝuas?",
    4: "Ģirts, Ņina, Ŗīga, Ųkis",
    5: "Привет, мир! Съешь ещё",
    6: "مرحبا بالعالم",
    7: "Καλημέρα κόσμε",
    8: "שלום עולם",
    9: "İstanbul'da güzel ağaçlar, şeker",
    13: "Ąžuolas, „Šiauliai“, Ūdra",
    15: "Prix: 20 € Œuvre Ÿ œ",
}
CHARSET_CASES = [Case("charset_%d" % n, text.encode("iso-8859-%d" % n), text=text, charset="ISO-8859-%d" % n)
                 for n, text in CHARSETS.items()]

_medium = _text("x", "PDF417 level check: The Quick Brown Fox 0123456789012345 jumps!").data
LEVELS = [Case("level_%d" % level, _medium, level=level) for level in range(13)]
_longer = bytes(_rng.randrange(32, 127) for _ in range(240))
COLUMNS = [Case("columns_%d" % c, _longer, level=3, columns=c) for c in (2, 4, 7, 10, 16, 30)]
COLUMNS.append(Case("columns_1", _medium, level=3, columns=1))
CONTROLS = [
    Case("byte_only_text", b"HELLO WORLD 1234567890123", control=BYTE_ONLY),
    Case("byte_only_single", b"Z", control=BYTE_ONLY),
    Case("text_and_byte_digits", b"123456789012345678901234567890", control=TEXT_AND_BYTE),
]
LARGEST = [
    Case("largest_bytes", bytes(_rng.randrange(128, 256) for _ in range(1030)), level=5),
    Case("largest_level8", bytes(_rng.randrange(256) for _ in range(400)), level=8),
    Case("largest_30_columns", bytes(_rng.randrange(256) for _ in range(800)), level=4, columns=30),
]

ROUND_TRIP = TEXTS + DIGITS + BYTES + CHARSET_CASES + LEVELS + COLUMNS + CONTROLS + LARGEST

# Plain upper-case inputs, where both encoders choose the same codewords, on several levels and
# column counts: (name, text, level, columns).
ZINT = [Case("zint_%d" % i, text.encode(), level=level, columns=columns)
        for i, (text, level, columns) in enumerate([
            ("ABCDEFGHIJ", 2, 3),
            ("PDF417", 1, 1),
            ("HELLO WORLD", 1, 2),
            ("THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", 3, 4),
            ("PDF ABCDEFGHIJKLMNOPQRSTUVWXYZ", 0, 1),
            ("A QUITE LONG UPPER CASE MESSAGE FOR SEVERAL ROWS AND COLUMNS", 4, 6),
            ("ABCDE", 2, 2),
            ("SHORT", 5, 10),
            ("UPPER CASE ONLY " * 12, 5, 8),
        ])]

ALL = ROUND_TRIP + ZINT


def encode(case, cls=None):
    """An encoder (of the Python class, or of cls) given the case's input and settings."""
    from Quorvi.LabelMaker.VORN.Stackwright import EncodingControl, ErrorCorrectionLevel, Stackwright
    enc = (cls or Stackwright)()
    enc.set_encoding_control(EncodingControl(case.control))
    enc.set_error_correction(ErrorCorrectionLevel(case.level))
    if case.charset != "-":
        enc.set_global_label_id_character_set(case.charset)
    if case.text is not None:
        enc.encode_with_string_data(case.text)
    else:
        enc.encode_with_binary_data(case.data)
    if case.columns:
        enc.set_data_columns(case.columns)
    return enc
