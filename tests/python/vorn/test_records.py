"""The six setup records of the stored-form module."""

import dataclasses

import pytest

from Quorvi.LabelMaker.VornLib.VornForm import (
    Barcode1DProperties, Barcode2DProperties, RfidReadBitField, RfidReadProperties,
    RfidWriteBitField, RfidWriteProperties, VORNBarcodeType1D, VORNBarcodeType2D, VORNRfidFormat,
    VORNRfidMemBlock, VORNRotation)

RECORDS = {
    Barcode1DProperties: [("type", "VORNBarcodeType1D", VORNBarcodeType1D.NOT_DEFINED),
                          ("rotation", "VORNRotation", VORNRotation.NONE),
                          ("magnification", "str", ""), ("height", "float", 0.0),
                          ("print_human_readable", "bool", False),
                          ("print_human_readable_on_top", "bool", False)],
    Barcode2DProperties: [("type", "VORNBarcodeType2D", VORNBarcodeType2D.NOT_DEFINED),
                          ("rotation", "VORNRotation", VORNRotation.NONE)],
    RfidWriteBitField: [("bit_count", "int", None), ("data_format", "VORNRfidFormat", None),
                        ("data", "str", None)],
    RfidReadBitField: [("bit_count", "int", None), ("data_format", "VORNRfidFormat", None),
                       ("field_id", "int", None)],
    RfidWriteProperties: [("lock_pw", "str", ""), ("perma_lock_pw", "str", ""),
                          ("pw_format", "VORNRfidFormat", VORNRfidFormat.HEX),
                          ("bit_count_total", "int", 0), ("offset_from_start", "int", -1),
                          ("memory_block", "VORNRfidMemBlock", VORNRfidMemBlock.EPC),
                          ("mask", "str", "")],
    RfidReadProperties: [("unlock_pw", "str", ""), ("perma_unlock_pw", "str", ""),
                         ("pw_format", "VORNRfidFormat", VORNRfidFormat.HEX),
                         ("bit_count_total", "int", 0), ("offset_from_start", "int", -1),
                         ("memory_block", "VORNRfidMemBlock", VORNRfidMemBlock.EPC),
                         ("aes_key", "str", "")],
}


@pytest.mark.parametrize("cls", RECORDS, ids=lambda c: c.__name__)
def test_record_shape(cls):
    table = RECORDS[cls]
    names = [name for name, _, _ in table]
    assert cls.__module__ == "Quorvi.LabelMaker.VornLib.VornForm"
    assert cls.__bases__ == (object,)
    assert dataclasses.is_dataclass(cls)
    assert cls.__annotations__ == {name: text for name, text, _ in table}
    assert [(f.name, f.type) for f in dataclasses.fields(cls)] == [(n, t) for n, t, _ in table]
    assert cls.__match_args__ == tuple(names)
    assert cls.__hash__ is None
    assert cls.__doc__.startswith(cls.__name__ + "(")
    for name, _, default in table:
        if default is not None:
            value = getattr(cls, name)
            assert value == default and type(value) is type(default)


def test_defaults_equality_and_repr():
    a, b = Barcode1DProperties(), Barcode1DProperties()
    assert (a.type, a.rotation, a.magnification, a.height, a.print_human_readable,
            a.print_human_readable_on_top) == (VORNBarcodeType1D.NOT_DEFINED, VORNRotation.NONE, "",
                                               0.0, False, False)
    assert a == b and not a != b
    assert repr(Barcode2DProperties()) == (
        "Barcode2DProperties(type=<VORNBarcodeType2D.NOT_DEFINED: 0>, rotation=<VORNRotation.NONE: 0>)")
    w = RfidWriteProperties()
    assert (w.lock_pw, w.perma_lock_pw, w.pw_format, w.bit_count_total, w.offset_from_start,
            w.memory_block, w.mask) == ("", "", VORNRfidFormat.HEX, 0, -1, VORNRfidMemBlock.EPC, "")
    # Values are stored unchanged: only the own constructor of RfidReadProperties tests types.
    assert RfidWriteProperties(bit_count_total=True).bit_count_total is True
    assert Barcode1DProperties(height=1, print_human_readable=1).height == 1
    # Assigning one instance's field leaves the class default and other instances alone.
    w.mask = "FF00"
    assert RfidWriteProperties().mask == "" and RfidWriteProperties.mask == ""


def test_required_fields_and_wrong_calls():
    for call in (lambda: RfidWriteBitField(), lambda: RfidReadBitField(1, VORNRfidFormat.HEX),
                 lambda: Barcode2DProperties(VORNBarcodeType2D.QRCODE, VORNRotation.NONE, 1),
                 lambda: Barcode1DProperties(colour=1)):
        with pytest.raises(TypeError):
            call()


def test_unhashable_unordered_and_never_equal_across_classes():
    write, read = RfidWriteProperties(), RfidReadProperties(0, VORNRfidMemBlock.EPC)
    assert write != read and not write == read
    for record in (write, read, Barcode1DProperties()):
        with pytest.raises(TypeError):
            hash(record)
    with pytest.raises(TypeError):
        Barcode2DProperties() < Barcode2DProperties()


@pytest.mark.parametrize("field_id, tag", [(7, "DF7"), (1, "DF1"), (0, "DF1"), (-3, "DF1"),
                                           (True, "DFTrue"), (2.5, "DF2.5")])
def test_field_tag(field_id, tag):
    assert RfidReadBitField(96, VORNRfidFormat.HEX, field_id).field_tag == tag


def test_field_tag_is_a_read_only_property():
    field = RfidReadBitField(96, VORNRfidFormat.HEX, None)
    with pytest.raises(TypeError):
        field.field_tag
    with pytest.raises(AttributeError):
        field.field_tag = "DF2"
    prop = RfidReadBitField.__dict__["field_tag"]
    assert isinstance(prop, property)
    assert prop.fget.__annotations__ == {"return": "str"}
    assert "field_tag" not in [f.name for f in dataclasses.fields(RfidReadBitField)]


def test_read_properties_own_constructor():
    m = VORNRfidMemBlock.TID
    a = RfidReadProperties(96, m)
    assert a == RfidReadProperties(bit_count_total=96, memory_block=m)
    assert list(vars(a)) == ["bit_count_total", "memory_block"]
    assert a.unlock_pw == "" and a.offset_from_start == -1
    assert repr(a) == ("RfidReadProperties(unlock_pw='', perma_unlock_pw='', "
                       "pw_format=<VORNRfidFormat.HEX: 4>, bit_count_total=96, offset_from_start=-1, "
                       "memory_block=<VORNRfidMemBlock.TID: 2>, aes_key='')")
    init = RfidReadProperties.__init__
    assert init.__annotations__ == {"bit_count_total": "int", "memory_block": "VORNRfidMemBlock"}
    for call in (lambda: RfidReadProperties(True, m), lambda: RfidReadProperties(96.0, m),
                 lambda: RfidReadProperties(96), lambda: RfidReadProperties(96, m, ""),
                 lambda: RfidReadProperties(None, m), lambda: dataclasses.replace(a, aes_key="K")):
        with pytest.raises(TypeError):
            call()


def test_module_names_in_order(fm):
    assert [name for name in vars(fm) if not name.startswith("__")] == [
        "VORN_LINE_TERMINATOR", "VORNScaleUnits", "VORNBarcodeType1D", "VORNRotation", "VORNBarcodeType2D",
        "VORNRfidFormat", "VORNRfidMemBlock", "Defaults", "VORN", "dataclass", "Barcode1DProperties",
        "Barcode2DProperties", "RfidWriteBitField", "RfidReadBitField", "RfidWriteProperties",
        "RfidReadProperties", "VornForm"]
    assert fm.__doc__ is None and not hasattr(fm, "__all__")
    assert fm.Defaults.__module__ == "Quorvi.LabelMaker.Interfaces.Defaults"
    assert fm.VORN.__module__ == "Quorvi.LabelMaker.VornLib.VORN"
