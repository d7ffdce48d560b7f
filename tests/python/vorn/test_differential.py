"""Python and C++ stored forms write the same text, byte for byte, for every builder."""

import dataclasses
import enum
import json
import os
import random
import subprocess

import pytest

from Quorvi.LabelMaker.Interfaces.IPlacement import PrintResolution, ScaleEnum
from Quorvi.LabelMaker.VornLib.VornForm import (
    Barcode1DProperties as B1, Barcode2DProperties as B2, RfidReadBitField, RfidReadProperties,
    RfidWriteBitField, RfidWriteProperties, VornForm, VORNBarcodeType1D as T1,
    VORNBarcodeType2D as T2, VORNRfidFormat as F, VORNRfidMemBlock as M, VORNRotation as R,
    VORNScaleUnits)


def read_props(bits, bank, **fields):
    props = RfidReadProperties(bits, bank)
    for name, value in fields.items():
        setattr(props, name, value)
    return props


FORMS = [
    ("A1", 300, []),
    ("SHAPES", 300, [("box_with_line_thickness", 2, 10, 20, 110, 220),
                     ("box_with_line_thickness", 0, -5, -6, 7, 8),
                     ("line_with_line_thickness", 1, 5, 6, 7, 8),
                     ("line_with_line_thickness", 12, 400, 0, 0, 800)]),
    ("TEXT", 203, [("scale_with_units", VORNScaleUnits.DOT, 203, 203),
                   ("text_with_start_row", 10, 20, 1, 1, "Hello"),
                   ("text_with_start_row", 50, 60, 0, 0, ""),
                   ("text_with_start_row", 70, 80, 3, 2, "Größe: 5 €, A*B"),
                   ("raw_content", 'TEXT 1,2,"x"'),
                   ("raw_content", "")]),
    ("BARCODE1D", 300, [("barcode1d_with_type", t, 10 * t.value, 20, "12345670") for t in T1] + [
        ("barcode1d_with_setup", B1(), 1, 2, "A"),
        ("barcode1d_with_setup", B1(T1.CODE128, R.CLOCKWISE, "3,6", 5.0, True, False), 30, 40, "ABC-123"),
        ("barcode1d_with_setup", B1(T1.CODE39, R.INVERTED, "", 7.5, False, False), 30, 40, "CODE39"),
        ("barcode1d_with_setup", B1(T1.EAN13, R.COUNTER_CLOCKWISE, "2,2", 2.0, True, False), 0, 0, "590123412345"),
    ]),
    ("BARCODE2D", 300, [("barcode2d_with_type", t, 5 * t.value, 6, "2D data") for t in T2] + [
        ("barcode2d_with_setup", B2(), 1, 2, "x"),
        ("barcode2d_with_setup", B2(T2.QRCODE, R.CLOCKWISE), 100, 200, "https://example.com/a?b=1"),
        ("barcode2d_with_setup", B2(T2.DATAMATRIX, R.INVERTED), 100, 200, "DM 123"),
    ]),
    ("RFID", 300, [
        ("rfid_write_with_mem_bank", M.EPC, F.HEX, 96, "3034257BF7194E4000001A85"),
        ("rfid_write_with_mem_bank", M.USER, F.ASCII, 32, "TEXT"),
        ("rfid_write_with_props", RfidWriteProperties(), RfidWriteBitField(96, F.HEX, "ABCD")),
        ("rfid_write_with_props", RfidWriteProperties("1234ABCD", "", F.HEX, 128, 2, M.USER, "FF00"),
         RfidWriteBitField(64, F.DECIMAL, "1234567890")),
        ("rfid_write_with_props", RfidWriteProperties("", "89AB", F.NONE, 32, -1, M.ACCESS_CODE, ""),
         RfidWriteBitField(32, F.BINARY, "1010")),
        ("rfid_verify_with_props", RfidReadProperties(96, M.EPC), RfidReadBitField(96, F.HEX, 0)),
        ("rfid_verify_with_props", read_props(64, M.TID, unlock_pw="CAFE", offset_from_start=4, aes_key="K0"),
         RfidReadBitField(64, F.DECIMAL, 3)),
        ("rfid_verify_with_props", read_props(16, M.USER, perma_unlock_pw="BEEF", pw_format=F.BINARY),
         RfidReadBitField(16, F.BINARY, -2)),
    ]),
    ("MIXED 7", 300, [("scale_with_units", VORNScaleUnits.INCH, 300, 300),
                      ("box_with_line_thickness", 3, 0, 0, 400, 600),
                      ("text_with_start_row", 30, 40, 2, 2, "To: A,B"),
                      ("barcode1d_with_type", T1.CODE93, 100, 30, "PART-42"),
                      ("barcode2d_with_type", T2.PDF417, 200, 30, "PDF"),
                      ("rfid_write_with_mem_bank", M.EPC, F.HEX, 16, "BEEF"),
                      ("raw_content", "REM done")]),
]


def plain(value):
    if isinstance(value, enum.Enum):
        return value.value
    if dataclasses.is_dataclass(value):
        return {f.name: plain(getattr(value, f.name)) for f in dataclasses.fields(value)}
    return value


def python_text(name, dpi, calls):
    from Quorvi.LabelMaker.Interfaces.Defaults import Defaults
    Defaults.set_printer_resolution(PrintResolution(dots_per_unit=dpi, unit=ScaleEnum.INCH))
    form = VornForm(name)
    for builder, *args in calls:
        getattr(form, builder)(*args)
    return form.get_as_string()


def cpp_texts(forms):
    spec = [{"name": name, "dpi": dpi, "calls": [[builder] + [plain(a) for a in args] for builder, *args in calls]}
            for name, dpi, calls in forms]
    result = subprocess.run([os.environ["VORN_FORM_RENDER"]], input=json.dumps(spec), capture_output=True,
                            text=True, encoding="utf-8", timeout=60, check=True)
    return json.loads(result.stdout)


def test_every_builder_writes_what_the_cpp_form_writes(resolution):
    expected = cpp_texts(FORMS)
    for (name, dpi, calls), cpp in zip(FORMS, expected):
        assert isinstance(cpp, str), (name, cpp)
        assert python_text(name, dpi, calls) == cpp, name
    assert len(expected) == len(FORMS)


def test_refusals_match_the_cpp_form(resolution):
    forms = [("BAD,NAME", 300, []),
             ("Q", 300, [("text_with_start_row", 1, 2, 1, 1, 'a"b')]),
             ("K", 300, [("rfid_verify_with_props", read_props(8, M.EPC, aes_key="K,1"),
                          RfidReadBitField(8, F.HEX, 1))]),
             ("W", 300, [("rfid_write_with_mem_bank", M.EPC, F.NONE, 8, "00")])]
    for (name, dpi, calls), cpp in zip(forms, cpp_texts(forms)):
        _, reason = cpp["error"].split(": ", 1)
        with pytest.raises(ValueError) as caught:
            python_text(name, dpi, calls)
        assert str(caught.value) == reason, name


def random_forms(seed, count):
    """Forms of random builder calls over the whole range of each argument; texts never hold the
    framing quote, CR or LF, but everything else (commas, blanks, non-ASCII)."""
    rng = random.Random(seed)
    chars = "AZaz09 ,;*!#$%&'()+-./:<=>?@[\\]^_`{|}~äß€中😀"
    word = lambda: "".join(rng.choice(chars) for _ in range(rng.randrange(0, 12)))
    number = lambda: rng.choice([0, 1, 2, -1, rng.randrange(-2**31, 2**31), 2**31 - 1, -2**31])
    member = lambda enum: rng.choice(list(enum))
    calls = {
        "raw_content": lambda: (word(),),
        "scale_with_units": lambda: (member(VORNScaleUnits), *(2 * [rng.choice([203, 300, 600])])),
        "box_with_line_thickness": lambda: tuple(number() for _ in range(5)),
        "line_with_line_thickness": lambda: tuple(number() for _ in range(5)),
        "text_with_start_row": lambda: (*(number() for _ in range(4)), word()),
        "barcode1d_with_type": lambda: (member(T1), number(), number(), word()),
        "barcode1d_with_setup": lambda: (B1(member(T1), member(R), rng.choice(["", "2,5", "3"]),
                                            rng.choice([0.0, -1.0, 2.5, 12.0, 123.456]), rng.random() < 0.5),
                                         number(), number(), word()),
        "barcode2d_with_type": lambda: (member(T2), number(), number(), word()),
        "barcode2d_with_setup": lambda: (B2(member(T2), member(R)), number(), number(), word()),
        "rfid_write_with_mem_bank": lambda: (member(M), member(F), number(), word()),
        "rfid_write_with_props": lambda: (
            RfidWriteProperties(rng.choice(["", "1234"]), rng.choice(["", "ABCD"]), member(F), number(), number(),
                                member(M), rng.choice(["", "FF00"])),
            RfidWriteBitField(number(), member(F), word())),
        "rfid_verify_with_props": lambda: (
            read_props(number(), member(M), unlock_pw=rng.choice(["", "CAFE"]), pw_format=member(F),
                       offset_from_start=number(), aes_key=rng.choice(["", "K1"])),
            RfidReadBitField(number(), member(F), number())),
    }
    names = list(calls)
    return [(f"R{seed}-{i}", rng.choice([203, 300, 600]),
             [(name, *calls[name]()) for name in rng.choices(names, k=rng.randrange(1, 6))])
            for i in range(count)]


@pytest.mark.parametrize("seed", [1, 2, 3])
def test_random_forms_match_the_cpp_form(resolution, seed):
    forms = random_forms(seed, 150)
    for (name, dpi, calls), cpp in zip(forms, cpp_texts(forms)):
        if isinstance(cpp, str):
            assert python_text(name, dpi, calls) == cpp, calls
        else:
            with pytest.raises(ValueError) as caught:
                python_text(name, dpi, calls)
            assert str(caught.value) == cpp["error"].split(": ", 1)[1], calls
