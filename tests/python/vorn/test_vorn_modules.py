"""The two modules the stored form leans on: VORN (terminator, enumerations, word tables, font
lookup) and VornInterfaces (command objects whose text the C++ writers make)."""

import fractions
import math
import re

import pytest

from Quorvi.LabelMaker.VornLib import VORN as vorn_module
from Quorvi.LabelMaker.VornLib.VORN import (
    VORN, VORN_LINE_TERMINATOR, VORNBarcodeType1D, VORNBarcodeType2D, VORNRfidFormat,
    VORNRfidMemBlock, VORNRotation, VORNScaleUnits)
from Quorvi.LabelMaker.VornLib.VornForm import (
    Barcode1DProperties, VornForm, RfidReadBitField, RfidReadProperties, RfidWriteBitField, RfidWriteProperties)
from Quorvi.LabelMaker.VornLib.VornInterfaces import (
    Alphanumeric, Barcode1D, Barcode2D, Box, Line, RfidRead, RfidWrite, Scale, Verify)
from text_kinds import TEXT_KINDS


def test_terminator_and_enumerations():
    assert VORN_LINE_TERMINATOR == "\r\n"
    assert {e.__name__: [(m.name, m.value) for m in e] for e in (
        VORNScaleUnits, VORNBarcodeType1D, VORNRotation, VORNBarcodeType2D, VORNRfidFormat,
        VORNRfidMemBlock)} == {
        "VORNScaleUnits": [("DOT", 0), ("MM", 1), ("INCH", 2)],
        "VORNBarcodeType1D": [("NOT_DEFINED", 0), ("CODE39", 1), ("CODE128", 2), ("EAN13", 3), ("EAN8", 4),
                              ("UPCA", 5), ("I2OF5", 6), ("CODABAR", 7), ("CODE93", 8)],
        "VORNRotation": [("NONE", 0), ("CLOCKWISE", 1), ("COUNTER_CLOCKWISE", 2), ("INVERTED", 3)],
        "VORNBarcodeType2D": [("NOT_DEFINED", 0), ("MAXICODE", 1), ("QRCODE", 2), ("PDF417", 3), ("AZTEC", 4),
                              ("DATAMATRIX", 5)],
        "VORNRfidFormat": [("NONE", 0), ("BINARY", 1), ("DECIMAL", 2), ("ASCII", 3), ("HEX", 4)],
        "VORNRfidMemBlock": [("INVALID_MEM_BLOCK", 0), ("EPC", 1), ("TID", 2), ("USER", 3), ("ACCESS_CODE", 4),
                             ("KILL_CODE", 5), ("PC", 6), ("RESERVE", 7)],
    }
    assert VORNRotation.NONE != 0 and VORNRfidFormat(4) is VORNRfidFormat.HEX
    assert vorn_module.VORNRotation.__module__ == "Quorvi.LabelMaker.VornLib.VORN"


def test_word_tables_are_the_cpp_tables():
    words = lambda f, enum: [f(m) for m in enum]
    assert words(VORN.rotation_to_string, VORNRotation) == ["0", "90", "270", "180"]
    assert words(VORN.barcode_type1d_to_string, VORNBarcodeType1D) == [
        "", "39", "128", "EAN13", "EAN8", "UPCA", "25", "CODABAR", "93"]
    assert words(VORN.barcode_type2d_to_string, VORNBarcodeType2D) == [
        "", "MAXICODE", "QRCODE", "PDF417", "AZTEC", "DMATRIX"]
    assert [VORN.rfid_format_for_type(m) for m in list(VORNRfidFormat)[1:]] == ["B", "D", "", "H"]
    assert [VORN.rfid_mem_block_to_string(m) for m in list(VORNRfidMemBlock)[1:]] == [
        "EPC", "TID", "USR", "ACS", "KIL", "PC", "RSV"]
    # Plain numbers are taken too, with the C++ answers outside the tables.
    assert (VORN.rotation_to_string(7), VORN.rfid_format_for_type(-1), VORN.alignment_to_string(3)) == ("0", "", "3")
    assert (VORN.min_lt(0), VORN.min_lt(5), VORN.get_printable_data_frame_char("x")) == (1, 5, '"')
    assert VORN.rdu_dots_from_dots(300, 600) == 36.0 and VORN.rdu_dots_from_dots(5, 50) == 5.0
    for call, reason in ((lambda: VORN.rfid_format_for_type(VORNRfidFormat.NONE),
                          "A valid RFID data format needs to be selected."),
                         (lambda: VORN.rfid_mem_block_to_string(0), "A valid RFID memory bank needs to be selected."),
                         (lambda: VORN.built_in_font_size_for_font_name("9"), "Invalid Build-In FontName")):
        with pytest.raises(ValueError) as caught:
            call()
        assert str(caught.value) == reason


def test_font_lookup():
    assert VORN.built_in_font_size_for_font_name("1") == (8, 12)
    assert [VORN.built_in_font_size_for_font_name(str(n)) for n in range(2, 9)] == [
        (12, 20), (16, 24), (24, 32), (32, 48), (14, 19), (21, 27), (14, 25)]
    with pytest.raises(TypeError):
        VORN.built_in_font_size_for_font_name(1)


def test_objects_render_from_their_attributes_each_time():
    box = Box(LT=0, SR=10, SC=20, ER=110, EC=70)
    assert (box.LT, box.RD, str(box)) == (1, 0, "BOX 20,10,70,110,1\r\n\r\n")
    box.RD, box.LT = 4, 0
    assert str(box) == "BOX 20,10,70,110,0,4\r\n\r\n"
    assert str(Line(LT=3, SR=5, SC=6, ER=7, EC=8)) == "DIAGONAL 6,5,8,7,3\r\n\r\n"
    scale = Scale(units="any", horz_resolution=203, vert_resolution=203)
    assert str(scale) == "REM SCALE 203,203\r\n\r\n" and scale.units == "any"
    text = Alphanumeric(SR=10, SC=20, VE=0, HE=0, data="abc")
    assert str(text) == 'TEXT 20,(10 - 1*FV),FONT$,0,1,1,"abc"\r\n\r\n'
    text.rotation, text.reference_point = VORNRotation.CLOCKWISE, 0
    assert str(text) == 'TEXT 20,10,FONT$,90,1,1,"abc"\r\n\r\n'
    assert str(Verify(field_tag="DF2", report_format=VORNRfidFormat.DECIMAL)) == \
        'VERIFY ,DF2,D,"DF2: ","\\r\\n"\r\n\r\n'


def test_barcodes_copy_their_setup():
    setup = Barcode1DProperties(VORNBarcodeType1D.CODE128, VORNRotation.INVERTED, "3,6", 5.0, True, False)
    barcode = Barcode1D(bcd_props=setup, SR=1, SC=2, data="X")
    setup.height = 9.0
    assert (barcode.bcd_type, barcode.rotation, barcode.height, barcode.pdf) == (
        VORNBarcodeType1D.CODE128, VORNRotation.INVERTED, 5.0, True)
    assert str(barcode) == 'BARCODE 2,1,"128",INT(0.2*DPI),2,180,3,6,"X"\r\n'
    plain = Barcode1D(bcd_type=VORNBarcodeType1D.EAN8, SR=1, SC=2, data="1234567")
    assert (plain.height, plain.magnification, plain.rotation) == (-1.0, None, VORNRotation.NONE)
    assert str(Barcode2D(bcd_type=VORNBarcodeType2D.AZTEC, SR=3, SC=4, data="Z")) == 'BARCODE \r\nAZTEC,3,4,"Z"\r\n'
    for kwargs in ({}, {"bcd_type": VORNBarcodeType1D.EAN8, "bcd_props": setup}):
        with pytest.raises(TypeError, match="bcd_type or bcd_props"):
            Barcode1D(SR=1, SC=2, data="X", **kwargs)


def test_human_readable_on_top_is_logged(capfd):
    setup = Barcode1DProperties(VORNBarcodeType1D.CODE39, print_human_readable_on_top=True)
    str(Barcode1D(bcd_props=setup, SR=1, SC=2, data="X"))
    assert "Parameter [PdfLocTop] is not supported." in capfd.readouterr().err


def test_rfid_objects():
    write = RfidWrite(mem_bank=VORNRfidMemBlock.USER, data_format=VORNRfidFormat.HEX, bit_count=16, data="BEEF")
    assert type(write.props) is RfidWriteProperties and write.props.memory_block is VORNRfidMemBlock.USER
    assert write.bit_fields == [RfidWriteBitField(16, VORNRfidFormat.HEX, "BEEF")]
    assert str(write) == 'RFWTAG ,H,16,USR\r\n16,H,"BEEF"\r\n'
    write.bit_fields.append(RfidWriteBitField(8, VORNRfidFormat.BINARY, "1"))
    assert str(write).endswith('16,H,"BEEF"\r\n8,B,"1"\r\n')
    assert str(RfidWrite()) == "RFWTAG ,\r\n"
    read = RfidRead(props=RfidReadProperties(96, VORNRfidMemBlock.EPC),
                    first_bit_fields=RfidReadBitField(96, VORNRfidFormat.HEX, 4))
    assert str(read) == "RFRTAG ,H,96,EPC\r\n96,DF4,H\r\n"
    with pytest.raises(TypeError):
        RfidWrite(props=RfidWriteProperties(), mem_bank=VORNRfidMemBlock.EPC, data_format=VORNRfidFormat.HEX,
                  bit_count=8, data="00")
    with pytest.raises(TypeError):
        RfidWrite(mem_bank=VORNRfidMemBlock.EPC)


def test_values_the_cpp_objects_cannot_take():
    for call, error in ((lambda: Box(LT=1, SR="10", SC=0, ER=0, EC=0), TypeError),
                        (lambda: Box(LT=1, SR=2**31, SC=0, ER=0, EC=0), OverflowError),
                        (lambda: Alphanumeric(SR=1, SC=2, VE=1, HE=1, data=None), TypeError),
                        (lambda: Barcode2D(bcd_type="QR", SR=1, SC=2, data="X"), TypeError)):
        with pytest.raises(error):
            call()
    box = Box(LT=1, SR=0, SC=0, ER=0, EC=0)
    box.SR = -2**31 - 1
    with pytest.raises(OverflowError, match=r"\[SR\]"):
        str(box)
    with pytest.raises(ValueError, match=r"^Invalid \[Data\] data"):
        str(Barcode2D(bcd_type=VORNBarcodeType2D.QRCODE, SR=1, SC=2, data="a\nb"))
    with pytest.raises(ValueError, match="horzDpi and vertDpi"):
        Scale(units=VORNScaleUnits.DOT, horz_resolution=300, vert_resolution=203)


FLT_MAX = 3.4028234663852886e38
CODE128 = VORNBarcodeType1D.CODE128


def _form_builder(height):
    form = VornForm("F")
    try:
        form.barcode1d_with_setup(Barcode1DProperties(type=CODE128, height=height), 0, 0, "1")
    finally:
        assert form.vorn_objects == []


def _reassigned(height):
    barcode = Barcode1D(bcd_type=CODE128, SR=0, SC=0, data="1")
    barcode.height = height
    str(barcode)


# Every place a Python number is narrowed to a C++ float, with the field it is refused under.
NARROWED = [
    ("barcode1d_with_setup", "height", _form_builder),
    ("Barcode1D", "height", lambda h: Barcode1D(bcd_props=Barcode1DProperties(height=h), SR=0, SC=0, data="1")),
    ("str(Barcode1D)", "height", _reassigned),
    ("rdu_dots_from_dots", "dots", lambda v: VORN.rdu_dots_from_dots(v, 300)),
    ("rdu_dots_from_dots", "dpi_resolution", lambda v: VORN.rdu_dots_from_dots(5, v)),
]
NOT_A_FLOAT = [math.inf, -math.inf, math.nan, 1e39, -1e39, math.nextafter(FLT_MAX, math.inf), 10**400]


@pytest.mark.parametrize("value", NOT_A_FLOAT, ids=repr)
@pytest.mark.parametrize("name, field, call", NARROWED, ids=[f"{n}-{f}" for n, f, _ in NARROWED])
def test_numbers_a_float_cannot_hold_are_refused(name, field, call, value):
    with pytest.raises(ValueError, match=rf"^\[{field}\] must be a finite number within the float range$"):
        call(value)


def test_numbers_a_float_holds_still_render():
    def text(height):
        return str(Barcode1D(bcd_props=Barcode1DProperties(type=CODE128, height=height), SR=0, SC=0, data="1"))
    assert text(5) == text(5.0) == 'BARCODE 0,0,"128",INT(0.5*DPI),0,0,"1"\r\n'
    assert text(True) == text(fractions.Fraction(1)) == 'BARCODE 0,0,"128",INT(0.1*DPI),0,0,"1"\r\n'
    assert text(FLT_MAX) == 'BARCODE 0,0,"128",INT(34028234663852885981170418348451692544.0*DPI),0,0,"1"\r\n'
    assert text(-FLT_MAX) == text(1e-50) == text(-0.0) == 'BARCODE 0,0,"128",0,0,"1"\r\n'
    assert VORN.rdu_dots_from_dots(FLT_MAX, 50) == FLT_MAX
    assert VORN.rdu_dots_from_dots(True, fractions.Fraction(50)) == 1.0
    for args in (("5", 300), (5, None)):
        with pytest.raises(TypeError):
            VORN.rdu_dots_from_dots(*args)


# Every place the Vorn modules take text.
TAKES_TEXT = [
    ("font_name", lambda text: VORN.built_in_font_size_for_font_name(text("2"))),
    ("data frame", lambda text: VORN.get_printable_data_frame_char(text('say "x"'))),
    ("Alphanumeric", lambda text: str(Alphanumeric(SR=1, SC=2, VE=1, HE=1, data=text("abc")))),
    ("Barcode1D", lambda text: str(Barcode1D(bcd_props=Barcode1DProperties(CODE128, VORNRotation.NONE, text("3,6")),
                                             SR=1, SC=2, data=text("X")))),
    ("Barcode2D", lambda text: str(Barcode2D(bcd_type=VORNBarcodeType2D.AZTEC, SR=3, SC=4, data=text("Z")))),
    ("RfidWrite", lambda text: str(RfidWrite(mem_bank=VORNRfidMemBlock.USER, data_format=VORNRfidFormat.HEX,
                                             bit_count=16, data=text("BEEF")))),
    ("Verify", lambda text: str(Verify(field_tag=text("DF2"), report_format=VORNRfidFormat.DECIMAL))),
]


@pytest.mark.parametrize("kind", TEXT_KINDS)
@pytest.mark.parametrize("place, call", TAKES_TEXT, ids=[place for place, _ in TAKES_TEXT])
def test_str_subclasses_are_texts(place, call, kind):
    assert call(kind) == call(str)


# The stored form's str arguments take exactly a str, and a refused str subclass is told so.
EXACT_STR = [
    ("name", lambda text: VornForm(text("F"))),
    ("raw_content", lambda text: VornForm("F").raw_content(text("X"))),
    ("data", lambda text: VornForm("F").text_with_start_row(1, 2, 1, 1, text("X"))),
    ("bcd_data", lambda text: VornForm("F").barcode2d_with_type(VORNBarcodeType2D.AZTEC, 1, 2, text("X"))),
]


@pytest.mark.parametrize("kind", TEXT_KINDS)
@pytest.mark.parametrize("name, call", EXACT_STR, ids=[name for name, _ in EXACT_STR])
def test_the_stored_form_takes_exactly_str(name, call, kind):
    with pytest.raises(TypeError) as error:
        call(kind)
    assert re.fullmatch(rf"Argument '{name}' has incorrect type \(expected exactly str, got [\w.]+\)", str(error.value))
    with pytest.raises(TypeError) as error:
        call(lambda text: 5)
    assert str(error.value) == f"Argument '{name}' has incorrect type (expected str, got int)"
