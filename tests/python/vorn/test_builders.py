"""VornForm's constructor and builders: what each appends, built from which keywords."""

import pytest

from Quorvi.LabelMaker.VornLib import VornInterfaces
from Quorvi.LabelMaker.VornLib.VornForm import (
    Barcode1DProperties, Barcode2DProperties, RfidReadBitField, RfidReadProperties,
    RfidWriteBitField, RfidWriteProperties, VornForm, VORNBarcodeType1D, VORNBarcodeType2D,
    VORNRfidFormat, VORNRfidMemBlock, VORNScaleUnits)

HEX, EPC = VORNRfidFormat.HEX, VORNRfidMemBlock.EPC
SETUP_1D = Barcode1DProperties(type=VORNBarcodeType1D.CODE39)
SETUP_2D = Barcode2DProperties(type=VORNBarcodeType2D.AZTEC)
WRITE_PROPS, WRITE_FIELD = RfidWriteProperties(), RfidWriteBitField(96, HEX, "ABCD")

# builder, arguments, class built, keywords in order (values by position in the arguments).
BUILDERS = [
    ("scale_with_units", (VORNScaleUnits.DOT, 300, 300), "Scale",
     ["units", "horz_resolution", "vert_resolution"]),
    ("box_with_line_thickness", (2, 10, 20, 110, 220), "Box", ["LT", "SR", "SC", "ER", "EC"]),
    ("line_with_line_thickness", (-2, -10, 20, 110, 220), "Line", ["LT", "SR", "SC", "ER", "EC"]),
    ("text_with_start_row", (10, 20, 1, 1, ""), "Alphanumeric", ["SR", "SC", "VE", "HE", "data"]),
    ("barcode1d_with_type", (VORNBarcodeType1D.CODE128, 0, 0, "123"), "Barcode1D",
     ["bcd_type", "SR", "SC", "data"]),
    ("barcode1d_with_setup", (SETUP_1D, 0, 0, "123"), "Barcode1D", ["bcd_props", "SR", "SC", "data"]),
    ("barcode2d_with_type", (VORNBarcodeType2D.QRCODE, 5, 6, "Q"), "Barcode2D",
     ["bcd_type", "SR", "SC", "data"]),
    ("barcode2d_with_setup", (SETUP_2D, 5, 6, "Q"), "Barcode2D", ["bcd_props", "SR", "SC", "data"]),
    ("rfid_write_with_props", (WRITE_PROPS, WRITE_FIELD), "RfidWrite", ["props", "bit_fields"]),
    ("rfid_write_with_mem_bank", (EPC, HEX, 96, "ABCD"), "RfidWrite",
     ["mem_bank", "data_format", "bit_count", "data"]),
]


def test_constructor():
    form = VornForm("A1")
    assert form.name == "A1" and form.vorn_objects == [] and type(form.vorn_objects) is list
    assert list(vars(form)) == ["name", "vorn_objects"]
    for args in ((None,), (5,), ()):
        with pytest.raises(TypeError):
            VornForm(*args)


@pytest.mark.parametrize("builder, args, cls, keywords", BUILDERS, ids=[b[0] for b in BUILDERS])
def test_builder_passes_its_arguments_by_keyword(recording_interfaces, builder, args, cls, keywords):
    _, built = recording_interfaces
    form = VornForm("F")
    getattr(form, builder)(*args)
    assert len(built) == 1 and len(form.vorn_objects) == 1
    name, kwargs = built[0]
    assert name == cls and [k for k, _ in kwargs] == keywords
    assert all(value is arg for (_, value), arg in zip(kwargs, args))


@pytest.mark.parametrize("builder, args", [(b[0], b[1]) for b in BUILDERS])
def test_builder_builds_the_real_command_object(builder, args):
    form = VornForm("F")
    getattr(form, builder)(*args)
    (obj,) = form.vorn_objects
    assert type(obj).__module__ == "Quorvi.LabelMaker.VornLib.VornInterfaces"
    assert str(obj).endswith("\r\n")


def test_builder_objects_hold_the_values():
    form = VornForm("F")
    form.box_with_line_thickness(2, 10, 20, 110, 220)
    form.barcode1d_with_setup(SETUP_1D, 0, 0, "123")
    form.text_with_start_row(10, 20, 1, 1, "")
    box, barcode, text = form.vorn_objects
    assert isinstance(box, VornInterfaces.Box)
    assert (box.LT, box.SR, box.SC, box.ER, box.EC) == (2, 10, 20, 110, 220)
    assert barcode.bcd_type is VORNBarcodeType1D.CODE39 and barcode.data == "123"
    assert text.data == ""


def test_argument_checks(recording_interfaces):
    _, built = recording_interfaces
    form = VornForm("F")
    for call in (lambda: form.box_with_line_thickness(True, 10, 20, 110, 220),
                 lambda: form.box_with_line_thickness(2.0, 10, 20, 110, 220),
                 lambda: form.raw_content(None),
                 lambda: form.text_with_start_row(10, 20, 1, 1, None),
                 lambda: form.rfid_write_with_mem_bank(EPC, HEX, 96, b"AB"),
                 lambda: form.box_with_line_thickness(2, 10, 20, 110),
                 lambda: form.box_with_line_thickness(2, 10, 20, 110, 220, thickness=1)):
        with pytest.raises(TypeError):
            call()
    with pytest.raises(TypeError, match="vert_res"):
        form.scale_with_units(VORNScaleUnits.DOT, 300, "300")
    assert built == [] and form.vorn_objects == []
    # Unannotated-by-type arguments pass unchecked; every argument may be given by keyword.
    form.scale_with_units(units="any value", horz_res=300, vert_res=300)
    form.box_with_line_thickness(end_col=220, end_row=110, start_col=20, start_row=10, line_thickness=2)
    assert built[0][1][0] == ("units", "any value")
    assert built[1][1] == [("LT", 2), ("SR", 10), ("SC", 20), ("ER", 110), ("EC", 220)]


def test_annotations_and_docs():
    assert VornForm.__doc__ is None
    assert VornForm.__init__.__annotations__ == {"name": "str"}
    assert VornForm.barcode1d_with_type.__annotations__ == {
        "bcd_type": "VORNBarcodeType1D", "start_row": "int", "start_col": "int", "bcd_data": "str"}
    assert VornForm.add_vorn_object.__annotations__ == {}
    assert VornForm.get_as_string.__annotations__ == {"return": "str"}
    for name in ("raw_content", "rfid_verify_with_props", "get_as_string", "__str__"):
        assert getattr(VornForm, name).__doc__ is None


def test_raw_content():
    form = VornForm("F")
    form.raw_content("abc")
    form.raw_content("")
    assert form.vorn_objects == ["\r\nabc\r\n", "\r\n\r\n"]


def test_add_vorn_object_keeps_the_object_and_refuses_none():
    form = VornForm("F")
    obj = object()
    form.add_vorn_object(obj)
    form.add_vorn_object(obj)
    assert form.vorn_objects[0] is obj and form.vorn_objects[1] is obj
    with pytest.raises(ValueError, match="One or more required arguments is null or empty."):
        form.add_vorn_object(None)
    assert len(form.vorn_objects) == 2


def test_rfid_verify_appends_read_then_verify(recording_interfaces):
    _, built = recording_interfaces
    form = VornForm("F")
    props, field = RfidReadProperties(96, EPC), RfidReadBitField(96, VORNRfidFormat.DECIMAL, 0)
    form.rfid_verify_with_props(props, field)
    assert [name for name, _ in built] == ["RfidRead", "Verify"]
    assert [type(o).__name__ for o in form.vorn_objects] == ["RfidRead", "Verify"]
    assert built[0][1] == [("props", props), ("first_bit_fields", field)]
    assert built[1][1] == [("field_tag", "DF1"), ("report_format", VORNRfidFormat.DECIMAL)]


def test_rfid_verify_appends_nothing_unless_both_are_built(recording_interfaces):
    fake, built = recording_interfaces
    form = VornForm("F")
    with pytest.raises(TypeError):  # field_tag of a None field number
        form.rfid_verify_with_props(RfidReadProperties(96, EPC), RfidReadBitField(96, HEX, None))

    def refuse(**kwargs):
        raise ValueError("no verify")
    fake.Verify = refuse
    with pytest.raises(ValueError, match="no verify"):
        form.rfid_verify_with_props(RfidReadProperties(96, EPC), RfidReadBitField(96, HEX, 2))
    assert form.vorn_objects == []


def test_constructor_failure_appends_nothing():
    form = VornForm("F")
    with pytest.raises(ValueError, match="horzDpi and vertDpi"):
        form.scale_with_units(VORNScaleUnits.DOT, 203, 300)
    with pytest.raises(OverflowError, match=r"\[SR\]"):
        form.box_with_line_thickness(1, 2**31, 0, 0, 0)
    assert form.vorn_objects == []


def test_without_vorn_interfaces(hidden_interfaces):
    form = VornForm("F")
    for builder, args, _, _ in BUILDERS:
        with pytest.raises(ImportError):
            getattr(form, builder)(*args)
    with pytest.raises(ImportError):
        form.rfid_verify_with_props(RfidReadProperties(96, EPC), RfidReadBitField(96, HEX, 1))
    assert form.vorn_objects == []
    form.raw_content("abc")
    form.add_vorn_object("TEXT")
    assert form.vorn_objects == ["\r\nabc\r\n", "TEXT"]


def test_appends_through_the_objects_own_append():
    class Collector:
        def __init__(self):
            self.items = []

        def append(self, item):
            self.items.append(("added", item))

        def __iter__(self):
            return iter(item for _, item in self.items)

    form = VornForm("F")
    form.vorn_objects = Collector()
    form.raw_content("x")
    form.box_with_line_thickness(1, 0, 0, 5, 5)
    assert [tag for tag, _ in form.vorn_objects.items] == ["added", "added"]
    assert "\r\nx\r\nBOX 0,0,5,5,1\r\n\r\n" in form.get_as_string()
