"""The surface of the eight label-model interface modules, as tables: names and their order,
kinds, bases and method resolution orders, annotations, defaults, docstrings, enumerations."""
import enum
import importlib
import inspect
import re
import typing

import pytest

PKG = "Quorvi.LabelMaker.Interfaces."
MODULES = ["ILinearSymbol", "IBullseyeCode", "ISquareCode", "IStackedCode", "IRadioTag", "IOutlines",
           "IPrintSheet", "IJustify"]


def mod(name):
    return importlib.import_module(PKG + name)


# Module namespaces after import, in binding order (imports first, then the module's own names).
NAMESPACES = {
    "ILinearSymbol": ["Enum", "Protocol", "List", "Optional", "IPoint", "IRuler", "IRotation",
                      "RotateEnum", "Points", "BarcodeTypeEnum1D", "IBarcodeType1D", "IBarcodeItem",
                      "ABarcodeItem", "BarcodeItem", "IBarWidths", "ABarWidths",
                      "ILinearSymbolProperties", "ILinearSymbol", "ABarcode1D"],
    "IBullseyeCode": ["Enum", "Protocol", "Optional", "ICellSquare", "ISquareCell", "ABarcode2D",
                      "IPoint", "AztecCodeTypeEnum", "AAztecBarcode"],
    "ISquareCode": ["Enum", "List", "Protocol", "Optional", "IPoint", "ICellSquare", "ABarcode2D",
                    "ISquareCell", "Defaults", "QRCodeMaskEnum", "QRCodeModelEnum",
                    "QRCodeErrorCorrectionEnum", "QRCodeManualEncodingEnum", "AQRBarcode"],
    "IStackedCode": ["Enum", "Protocol", "Optional", "IPoint", "ICellRect", "ABarcode2D",
                     "IRectangleCell", "Pdf417ErrCorrectionEnum", "APdf417"],
    "IRadioTag": ["Enum", "ABC", "abstractmethod", "Protocol", "Optional", "RfidPasswordTypeEnum",
                  "RfidMemBlockEnum", "IRadioTagBankSelect", "IRadioTagPassword", "IRadioTagBitField",
                  "IRadioTagWrite", "ARfidWrite"],
    "IOutlines": ["ABC", "abstractmethod", "Protocol", "Optional", "IPoint", "IRuler", "ILine", "IBox",
                  "ALine"],
    "IPrintSheet": ["ABC", "abstractmethod", "Protocol", "IPrintSheet"],
    "IJustify": ["Enum", "Protocol", "AlignEnum", "IJustify"],
}

# Where the imported names come from.
IMPORTED = {
    "Enum": "enum", "ABC": "abc", "abstractmethod": "abc", "Protocol": "typing", "List": "typing",
    "Optional": "typing", "IPoint": "IPlacement", "IRuler": "IPlacement", "Points": "Coordinate",
    "IRotation": "IOrient", "RotateEnum": "IOrient", "AlignEnum": "IOrient",
    "ICellSquare": "IMatrixSymbol", "ICellRect": "IMatrixSymbol", "ISquareCell": "IMatrixSymbol",
    "IRectangleCell": "IMatrixSymbol", "ABarcode2D": "IMatrixSymbol", "Defaults": "Defaults",
}


@pytest.mark.parametrize("module", MODULES)
def test_namespace_in_binding_order(module):
    m = mod(module)
    names = [n for n in vars(m) if not n.startswith("__")]
    assert names == NAMESPACES[module]
    assert m.__doc__ is None
    for name in names:
        source = IMPORTED.get(name)
        if source is None:
            assert getattr(m, name).__module__ == m.__name__, name
        elif source in ("enum", "abc", "typing"):
            assert getattr(m, name) is getattr(importlib.import_module(source), name)
        else:
            assert getattr(m, name) is getattr(mod(source), name), name


# name: (module, kind, bases, annotations of the class body)
ENUM, PROTO, CLASS = "enum", "protocol", "class"
CLASSES = {
    "BarcodeTypeEnum1D": ("ILinearSymbol", ENUM, ["Enum"], {}),
    "IBarcodeType1D": ("ILinearSymbol", PROTO, ["Protocol"], {"barcode_type": "BarcodeTypeEnum1D"}),
    "IBarcodeItem": ("ILinearSymbol", PROTO, ["Protocol"],
                     {"start": "IPoint", "height": "float", "data": "str"}),
    "ABarcodeItem": ("ILinearSymbol", CLASS, ["IBarcodeItem"], {}),
    "BarcodeItem": ("ILinearSymbol", CLASS, ["ABarcodeItem"], {}),
    "IBarWidths": ("ILinearSymbol", PROTO, ["Protocol"],
                   {"ruler": "IRuler", "narrow_bar": "float", "wide_bar": "float"}),
    "ABarWidths": ("ILinearSymbol", CLASS, ["IBarWidths"], {}),
    "ILinearSymbolProperties": ("ILinearSymbol", PROTO, ["IRotation", "IBarcodeType1D", "Protocol"],
                                {"ruler": "IRuler", "bar_widths": "IBarWidths",
                                 "print_human_readable": "bool"}),
    "ILinearSymbol": ("ILinearSymbol", PROTO, ["ILinearSymbolProperties", "Protocol"],
                      {"barcodes": "List[IBarcodeItem]"}),
    "ABarcode1D": ("ILinearSymbol", CLASS, ["ILinearSymbol"], {}),
    "AztecCodeTypeEnum": ("IBullseyeCode", ENUM, ["Enum"], {}),
    "AAztecBarcode": ("IBullseyeCode", CLASS, ["ABarcode2D", "ISquareCell"],
                      {"cell_size": "ICellSquare", "type": "AztecCodeTypeEnum", "layers": "int",
                       "fixed_err_correction": "int", "start": "IPoint", "data": "str"}),
    "QRCodeMaskEnum": ("ISquareCode", ENUM, ["Enum"], {}),
    "QRCodeModelEnum": ("ISquareCode", ENUM, ["Enum"], {}),
    "QRCodeErrorCorrectionEnum": ("ISquareCode", ENUM, ["Enum"], {}),
    "QRCodeManualEncodingEnum": ("ISquareCode", ENUM, ["Enum"], {}),
    "AQRBarcode": ("ISquareCode", CLASS, ["ABarcode2D", "ISquareCell"],
                   {"start": "IPoint", "data": "str", "data_manually_encoded": "List[List[str]]",
                    "mask": "QRCodeMaskEnum", "model": "QRCodeModelEnum",
                    "error_correction": "QRCodeErrorCorrectionEnum", "cell_size": "ICellSquare"}),
    "Pdf417ErrCorrectionEnum": ("IStackedCode", ENUM, ["Enum"], {}),
    "APdf417": ("IStackedCode", CLASS, ["ABarcode2D", "IRectangleCell"],
                {"start": "IPoint", "data": "str", "cell_size": "ICellRect",
                 "error_correction": "Pdf417ErrCorrectionEnum", "rows": "int", "columns": "int"}),
    "RfidPasswordTypeEnum": ("IRadioTag", ENUM, ["Enum"], {}),
    "RfidMemBlockEnum": ("IRadioTag", ENUM, ["Enum"], {}),
    "IRadioTagBankSelect": ("IRadioTag", PROTO, ["Protocol"], {"memory": "RfidMemBlockEnum"}),
    "IRadioTagPassword": ("IRadioTag", PROTO, ["Protocol"],
                          {"password_type": "RfidPasswordTypeEnum", "password": "str"}),
    "IRadioTagBitField": ("IRadioTag", PROTO, ["Protocol"], {"offset_from_start": "int", "data": "str"}),
    "IRadioTagWrite": ("IRadioTag", PROTO, ["Protocol"],
                       {"memory": "RfidMemBlockEnum", "password": "Optional[IRadioTagPassword]",
                        "data": "IRadioTagBitField"}),
    "ARfidWrite": ("IRadioTag", CLASS, ["IRadioTagBankSelect", "IRadioTagBitField", "IRadioTagPassword"],
                   {}),
    "ILine": ("IOutlines", PROTO, ["Protocol"],
              {"ruler": "Optional[IRuler]", "start": "IPoint", "end": "IPoint", "line_thickness": "float"}),
    "IBox": ("IOutlines", PROTO, ["Protocol"],
             {"ruler": "Optional[IRuler]", "start": "IPoint", "end": "IPoint", "line_thickness": "float",
              "corner_rounding": "float"}),
    "ALine": ("IOutlines", CLASS, ["ILine"], {}),
    "IPrintSheet": ("IPrintSheet", PROTO, ["Protocol"], {"name": "str"}),
    "IJustify": ("IJustify", PROTO, ["Protocol"], {"alignment": "AlignEnum"}),
}

TAIL = ["Protocol", "Generic", "object"]
MROS = {
    "ABarcodeItem": ["ABarcodeItem", "IBarcodeItem"] + TAIL,
    "BarcodeItem": ["BarcodeItem", "ABarcodeItem", "IBarcodeItem"] + TAIL,
    "ILinearSymbolProperties": ["ILinearSymbolProperties", "IRotation", "IBarcodeType1D"] + TAIL,
    "ABarcode1D": ["ABarcode1D", "ILinearSymbol", "ILinearSymbolProperties", "IRotation",
                   "IBarcodeType1D"] + TAIL,
    "ABarWidths": ["ABarWidths", "IBarWidths"] + TAIL,
    "AAztecBarcode": ["AAztecBarcode", "ABarcode2D", "IMatrixSymbol", "IBarcodeItem2D", "IPositionRuler",
                      "IRotation", "ISquareCell"] + TAIL,
    "AQRBarcode": ["AQRBarcode", "ABarcode2D", "IMatrixSymbol", "IBarcodeItem2D", "IPositionRuler",
                   "IRotation", "ISquareCell"] + TAIL,
    "APdf417": ["APdf417", "ABarcode2D", "IMatrixSymbol", "IBarcodeItem2D", "IPositionRuler", "IRotation",
                "IRectangleCell"] + TAIL,
    "ARfidWrite": ["ARfidWrite", "IRadioTagBankSelect", "IRadioTagBitField", "IRadioTagPassword"] + TAIL,
    "ALine": ["ALine", "ILine"] + TAIL,
}


@pytest.mark.parametrize("name", CLASSES)
def test_class_kind_bases_and_annotations(name):
    module, kind, bases, annotations = CLASSES[name]
    cls = getattr(mod(module), name)
    assert cls.__name__ == cls.__qualname__ == name
    assert cls.__module__ == PKG + module
    assert [b.__name__ for b in cls.__bases__] == bases
    assert dict(cls.__dict__.get("__annotations__", {})) == annotations
    assert list(cls.__dict__.get("__annotations__", {})) == list(annotations)
    for member in annotations:
        if kind != ENUM:
            assert member not in cls.__dict__
    if name in MROS:
        assert [c.__name__ for c in cls.__mro__] == MROS[name]
    if kind == ENUM:
        assert type(cls) is enum.EnumMeta and not issubclass(cls, int)
    elif kind == PROTO:
        assert cls._is_protocol and not cls._is_runtime_protocol
        with pytest.raises(TypeError):
            cls()
        with pytest.raises(TypeError):
            isinstance(object(), cls)
    else:
        assert not cls.__dict__.get("_is_protocol", False)
        assert "__slots__" not in cls.__dict__
        assert not getattr(cls, "__abstractmethods__", frozenset())


ENUMS = {
    ("ILinearSymbol", "BarcodeTypeEnum1D"): ["NOT_DEFINED", "CODE93", "CODE39", "CODE128", "EAN13", "EAN8",
                                             "UPCA", "I2OF5", "CODABAR"],
    ("IBullseyeCode", "AztecCodeTypeEnum"): ["DEFAULT", "FIXED_ERR_CORRECTION", "COMPACT", "FULL", "RUNE"],
    ("ISquareCode", "QRCodeMaskEnum"): [f"MASK{i}" for i in range(9)],
    ("ISquareCode", "QRCodeModelEnum"): ["MODEL1", "MODEL2"],
    ("ISquareCode", "QRCodeErrorCorrectionEnum"): ["CORRECTION7", "CORRECTION15", "CORRECTION25",
                                                   "CORRECTION30"],
    ("ISquareCode", "QRCodeManualEncodingEnum"): ["NUMERIC", "ALPHA_NUMERIC", "BINARY", "KANJI"],
    ("IStackedCode", "Pdf417ErrCorrectionEnum"): [f"LEVEL{i}" for i in range(9)],
    ("IRadioTag", "RfidPasswordTypeEnum"): ["NONE", "LOCK", "PERMA_LOCK", "UNLOCK", "PERMA_UNLOCK"],
    ("IRadioTag", "RfidMemBlockEnum"): ["INVALID_MEM_BLOCK", "EPC", "TID", "USER", "ACCESS_CODE",
                                        "KILL_CODE", "PC", "RESERVE"],
}


@pytest.mark.parametrize("module, name", ENUMS)
def test_enumeration_members_values_and_ints(module, name):
    cls = getattr(mod(module), name)
    members = ENUMS[module, name]
    assert [m.name for m in cls] == members
    for value, member in enumerate(cls):
        assert member.value == value and type(member.value) is int
        assert cls(value) is member
        assert member != value and not member == value
    with pytest.raises(ValueError):
        cls(len(members))


# (module, dotted function): (parameters after self/cls, annotations, __defaults__)
# A default given as a (module, enumeration, member) triple is that member.
FUNCTIONS = {
    ("ILinearSymbol", "ILinearSymbol.__str__"): ([], {"return": "str"}, None),
    ("ILinearSymbol", "ABarcodeItem.__init__"): (["start", "data"], {"start": "IPoint", "data": "str"}, None),
    ("ILinearSymbol", "BarcodeItem.__init__"): (
        ["start", "data", "height"],
        {"start": "Optional[IPoint]", "data": "Optional[str]", "height": "Optional[float]"},
        (None, None, None)),
    ("ILinearSymbol", "BarcodeItem.from_coordinates"): (
        ["x_start", "y_start", "data", "height"],
        {"x_start": "float", "y_start": "float", "data": "str", "height": "Optional[float]"}, (None,)),
    ("ILinearSymbol", "ABarWidths.__init__"): (["narrow_bar", "wide_bar"],
                                               {"narrow_bar": "float", "wide_bar": "float"}, None),
    ("ILinearSymbol", "ABarcode1D.__init__"): (["barcode_item"], {"barcode_item": "Optional[IBarcodeItem]"},
                                               (None,)),
    ("ILinearSymbol", "ABarcode1D.__str__"): ([], {"return": "str"}, None),
    ("IBullseyeCode", "AAztecBarcode.__init__"): (["start", "data"],
                                                  {"start": "Optional[IPoint]", "data": "Optional[str]"},
                                                  (None, None)),
    ("IBullseyeCode", "AAztecBarcode.get_layers_within_range"): ([], {"return": "int"}, None),
    ("IBullseyeCode", "AAztecBarcode.has_layers"): ([], {"return": "bool"}, None),
    ("IBullseyeCode", "AAztecBarcode.get_err_correction_percent"): ([], {"return": "int"}, None),
    ("ISquareCode", "AQRBarcode.__init__"): (
        ["start", "data", "manually_encoded_data"],
        {"start": "IPoint", "data": "Optional[str]", "manually_encoded_data": "Optional[List[List[str]]]"},
        (None, None)),
    ("IStackedCode", "APdf417.__init__"): (["start", "data"], {"start": "IPoint", "data": "str"}, None),
    ("IStackedCode", "APdf417.limit_range"): (
        ["value", "minimum", "maximum"],
        {"value": "int", "minimum": "int", "maximum": "int", "return": "int"}, None),
    ("IRadioTag", "ARfidWrite.__init__"): (["mem_block", "data"],
                                           {"mem_block": "RfidMemBlockEnum", "data": "str"},
                                           (("IRadioTag", "RfidMemBlockEnum", "EPC"), "")),
    ("IRadioTag", "ARfidWrite.__str__"): ([], {"return": "str"}, None),
    ("IOutlines", "ALine.__init__"): (["start", "end", "line_thickness"],
                                      {"start": "IPoint", "end": "IPoint", "line_thickness": "float"}, None),
    ("IOutlines", "ALine.__str__"): ([], {"return": "str"}, None),
    ("IPrintSheet", "IPrintSheet.add_object"): (["add_object"], {"add_object": "object", "return": "None"},
                                                None),
    ("IPrintSheet", "IPrintSheet.add_raw_content"): (["raw_content"],
                                                     {"raw_content": "str", "return": "None"}, None),
    ("IPrintSheet", "IPrintSheet.__str__"): ([], {"return": "str"}, None),
}


def lookup(module, dotted):
    cls_name, attr = dotted.split(".")
    raw = vars(getattr(mod(module), cls_name))[attr]
    return raw.__func__ if isinstance(raw, classmethod) else raw, isinstance(raw, classmethod)


@pytest.mark.parametrize("module, dotted", FUNCTIONS)
def test_function_signature_annotations_and_defaults(module, dotted):
    params, annotations, defaults = FUNCTIONS[module, dotted]
    f, is_class_method = lookup(module, dotted)
    assert f.__qualname__ == dotted and f.__name__ == dotted.split(".")[1]
    assert f.__module__ == PKG + module
    assert f.__annotations__ == annotations
    if defaults is not None:
        defaults = tuple(getattr(getattr(mod(d[0]), d[1]), d[2]) if isinstance(d, tuple) else d
                         for d in defaults)
    assert f.__defaults__ == defaults
    if defaults:
        assert all(a is b for a, b in zip(f.__defaults__, defaults))
    signature = inspect.signature(f)
    first = "cls" if is_class_method else "self"
    assert list(signature.parameters) == [first] + params
    kinds = {p.kind for p in signature.parameters.values()}
    assert kinds == {inspect.Parameter.POSITIONAL_OR_KEYWORD}


def test_only_the_label_protocol_has_abstract_methods():
    sheet = mod("IPrintSheet").IPrintSheet
    assert sheet.__abstractmethods__ == frozenset({"add_object", "add_raw_content", "__str__"})
    for name in ("add_object", "add_raw_content", "__str__"):
        assert vars(sheet)[name].__isabstractmethod__ is True
    assert not issubclass(sheet, mod("IPrintSheet").ABC)
    for (module, name), (_, kind, _, _) in {(v[0], k): v for k, v in CLASSES.items()}.items():
        if name != "IPrintSheet":
            assert not getattr(getattr(mod(module), name), "__abstractmethods__", frozenset())


# Docstrings: (owner, English brief, layout, group)
# layout: "plain" (the three sections), "brief-first" (the brief once more ahead of them),
# "params-first" (brief ahead, the sections hold the parameter lines), "no-english-marker",
# "twice" (a second set of the three sections).
DOCS = {
    ("ILinearSymbol", "BarcodeTypeEnum1D"): ("Barcodes types for 1D barcodes.", "brief-first", False),
    ("ILinearSymbol", "IBarcodeType1D"): ("A protocol defining the interface for BarcodeType1D classes.",
                                          "plain", True),
    ("ILinearSymbol", "IBarcodeItem"): ("Specify barcode content and position on plane where barcode starts.",
                                        "plain", True),
    ("ILinearSymbol", "ABarcodeItem"): ("Base class for ABarcodeItem barcode.", "plain", True),
    ("ILinearSymbol", "IBarWidths"): ("Sets the Narrow/Wide bar widths.", "plain", True),
    ("ILinearSymbol", "ABarWidths"): ("Base class for ABarWidths.", "plain", True),
    ("ILinearSymbol", "ILinearSymbolProperties"): ("A protocol defining the interface for Barcode1D classes.",
                                                   "plain", True),
    ("ILinearSymbol", "ILinearSymbol"): ("A protocol defining the interface for Barcode1D classes.",
                                         "plain", True),
    ("ILinearSymbol", "ABarcode1D"): ("Base class for ABarcode1D barcode.", "plain", True),
    ("ILinearSymbol", "BarcodeItem.__init__"): (
        "Initializes a BarcodeItem with optional starting point, data, and height.", "params-first", False),
    ("IBullseyeCode", "AztecCodeTypeEnum"): ("Aztec barcode type/formats.", "plain", True),
    ("IBullseyeCode", "AAztecBarcode"): ("Base class for Aztec 2D barcode.", "plain", True),
    ("IBullseyeCode", "AAztecBarcode.__init__"): (
        "Initializes an Aztec barcode with optional starting point and data.", "plain", False),
    ("IBullseyeCode", "AAztecBarcode.get_layers_within_range"): (
        "Get the number of layers within the valid range.", "plain", False),
    ("IBullseyeCode", "AAztecBarcode.has_layers"): (None, "plain", False),
    ("IBullseyeCode", "AAztecBarcode.get_err_correction_percent"): (None, "plain", False),
    ("ISquareCode", "QRCodeMaskEnum"): (
        "The QR Mask changes the QR barcode generated by changing the distribution of light and dark cells.",
        "plain", True),
    ("ISquareCode", "QRCodeModelEnum"): (None, "plain", True),
    ("ISquareCode", "QRCodeErrorCorrectionEnum"): (
        "Higher error correction allows for more damage to the barcode while still being readable.",
        "plain", True),
    ("ISquareCode", "QRCodeManualEncodingEnum"): (None, "plain", True),
    ("ISquareCode", "AQRBarcode"): ("Base class for QR Code 2D barcode.", "plain", True),
    ("ISquareCode", "AQRBarcode.__init__"): ("Initializes a QR Code with a starting point and optional data.",
                                             "plain", False),
    ("IStackedCode", "Pdf417ErrCorrectionEnum"): ("Error correction levels for PDF417 barcodes.", "plain",
                                                  True),
    ("IStackedCode", "APdf417"): ("Base class for PDF417 barcode.", "plain", True),
    ("IStackedCode", "APdf417.__init__"): ("Initializes a PDF417 barcode with a start point and data.",
                                           "plain", False),
    ("IStackedCode", "APdf417.limit_range"): ("Limits the range of a value to a specified minimum and maximum.",
                                              "plain", False),
    ("IRadioTag", "RfidPasswordTypeEnum"): (
        "Passwords for accessing/securing memory areas on tags that support this feature.", "plain", True),
    ("IRadioTag", "RfidMemBlockEnum"): ("RFID memory block selection.", "plain", True),
    ("IRadioTag", "IRadioTagBankSelect"): (None, "plain", True),
    ("IRadioTag", "IRadioTagPassword"): ("For cases where memory access is password protected.", "plain", True),
    ("IRadioTag", "IRadioTagBitField"): (None, "plain", True),
    ("IRadioTag", "IRadioTagWrite"): ("Write to different areas or memory blocks of an RFID tag.", "plain",
                                      True),
    ("IRadioTag", "ARfidWrite"): ("Base class for ARfidWrite.", "plain", True),
    ("IRadioTag", "ARfidWrite.__str__"): ("Subclasses should implement this method.", "no-english-marker",
                                          False),
    ("IOutlines", "ILine"): ("A protocol defining the interface for Line classes.", "plain", True),
    ("IOutlines", "IBox"): ("A protocol defining the interface for Box classes.", "plain", True),
    ("IOutlines", "ALine"): ("Base class for ALine.", "plain", True),
    ("IOutlines", "ALine.__init__"): ("Initializes a Line with a start point, end point, and line thickness.",
                                      "plain", False),
    ("IOutlines", "ALine.__str__"): ("Returns a string representation of the line.", "plain", False),
    ("IPrintSheet", "IPrintSheet"): ("Label is the container for other objects that are printed.", "plain",
                                     True),
    ("IPrintSheet", "IPrintSheet.add_object"): ("Add object that can be converted to printer language syntax.",
                                                "plain", False),
    ("IPrintSheet", "IPrintSheet.add_raw_content"): (
        "Raw content added to label for cases where custom content needs to be added.", "twice", False),
    ("IPrintSheet", "IPrintSheet.__str__"): ("Returns the string that can be sent to printer.", "plain", False),
    ("IJustify", "IJustify"): ("A protocol defining the interface for Alignment classes.", "brief-first", True),
}

MARKERS = ["@~English", "@~Chinese", "@~Chinese-Traditional"]
CJK = re.compile("[\u4e00-\u9fff]")


def doc_of(module, dotted):
    obj = mod(module)
    for part in dotted.split("."):
        obj = vars(obj)[part] if isinstance(obj, type) else getattr(obj, part)
    return obj.__doc__


def split_sections(doc):
    """The text ahead of the first marker and each (marker, lines) section, in order."""
    head, sections = [], []
    for line in doc.split("\n"):
        if line in MARKERS:
            sections.append((line, []))
        elif sections:
            sections[-1][1].append(line)
        else:
            head.append(line)
    return head, sections


@pytest.mark.parametrize("module, dotted", DOCS)
def test_docstring_layout(module, dotted):
    brief, layout, grouped = DOCS[module, dotted]
    doc = doc_of(module, dotted)
    assert doc.startswith("!\n")
    assert doc.rstrip("\n").endswith("@ingroup Interface") == grouped
    assert doc.count("@ingroup") == int(grouped)
    head, sections = split_sections(doc)
    if layout == "no-english-marker":
        assert [m for m, _ in sections] == MARKERS[1:]
        sections.insert(0, ("@~English", head[1:]))
        head = head[:1]
    expected = MARKERS * (2 if layout == "twice" else 1)
    assert [m for m, _ in sections] == expected
    if layout in ("brief-first", "params-first"):
        assert head[1:] == [brief]
    else:
        assert head == ["!"]
    for index, (marker, lines) in enumerate(sections):
        text = "\n".join(lines)
        if marker != "@~English":
            assert CJK.search(text), marker
        if layout == "params-first":
            assert lines[0].startswith("@param ") and "@brief" not in text
        elif index < 3:
            assert lines[0].startswith("@brief "), (marker, lines)
        else:
            assert lines and "@brief" not in text
    english = "\n".join(sections[0][1])
    if brief is not None and layout != "params-first":
        assert sections[0][1][0] == f"@brief {brief}"
    # Every parameter is documented in each section that documents any.
    if "." in dotted and "@param" in english:
        f, _ = lookup(module, dotted)
        params = list(inspect.signature(f).parameters)[1:]
        for marker, lines in sections[:3]:
            assert [l.split()[1] for l in lines if l.startswith("@param ")] == params, marker


def test_docstring_texts_the_contracts_quote():
    """English sentences that fix a contract, beyond the briefs."""
    quoted = {
        ("ILinearSymbol", "BarcodeItem.__init__"): [
            "@param start The starting point of the barcode. Optional.",
            "@param data The data encoded in the barcode. Optional.",
            "@param height The height of the barcode. Optional."],
        ("ILinearSymbol", "BarcodeTypeEnum1D"): [
            "- NOT_DEFINED: Not defined", "- CODE93: Code93", "- CODE39: Code39", "- CODE128: Code128",
            "- EAN13: EAN13", "- EAN8: EAN8", "- UPCA: UPCA", "- I2OF5: I2of5", "- CODABAR: CODABAR"],
        ("IBullseyeCode", "AztecCodeTypeEnum"): [
            "- DEFAULT: Uses default error correction level of 23% + 3 codewords",
            "- FIXED_ERR_CORRECTION: User specified error correction level from 1 to 99",
            "- COMPACT: Compact format barcode", "- FULL: Full format barcode",
            "- RUNE: Typically used to encode one byte of data"],
        ("IBullseyeCode", "AAztecBarcode.has_layers"): ["True if the type is COMPACT or FULL, False otherwise."],
        ("IBullseyeCode", "AAztecBarcode.get_err_correction_percent"): ["the allowable range (1 to 99)"],
        ("ISquareCode", "AQRBarcode"): [
            "Unless there is a need to optimize the amount of data stored in the barcode, automatic encoding "
            "should be used."],
        ("ISquareCode", "AQRBarcode.__init__"): ["If no data is provided, an empty string is used.",
                                                 "Default settings for mask, model, error correction, and cell "
                                                 "size are applied."],
        ("IStackedCode", "APdf417.__init__"): ["@param start The starting point or position of the barcode.",
                                               "@param data The barcode data to be encoded."],
        ("IStackedCode", "APdf417.limit_range"): [
            "@return Returns the value limited within the minimum and maximum range."],
        ("IRadioTag", "RfidPasswordTypeEnum"): [
            "- NONE: No password.",
            "- LOCK: Allows for modification of data in future if correct password provided.",
            "- PERMA_LOCK: Prevents further modification of data.",
            "- UNLOCK: Unlock block so that it can be overwritten.", "- PERMA_UNLOCK: Cannot be locked."],
        ("IRadioTag", "RfidMemBlockEnum"): [
            "- INVALID_MEM_BLOCK: Invalid memory block for initialization.", "- EPC: Electronic Product Code.",
            "- TID: Tag Identification (read-only).", "- USER: User memory.",
            "- ACCESS_CODE: Access code (typically 4 bytes).", "- KILL_CODE: Kill code (typically 4 bytes).",
            "- PC: Protocol Control Word (16 bits, Gen 2 tags only).", "- RESERVE: Reserved memory."],
        ("IOutlines", "ILine"): [
            "This protocol outlines the required properties for any class implementing\n"
            "a Line, including start and end points, line thickness, and an optional ruler."],
        ("IOutlines", "IBox"): [
            "This protocol outlines the required properties for any class implementing\n"
            "a Box, including start and end points, line thickness, corner rounding, and an optional ruler."],
        ("IOutlines", "ALine"): [
            "This class provides a basic implementation of a Line, with attributes for start and end points,\n"
            "line thickness, and an optional ruler."],
        ("IOutlines", "ALine.__init__"): [
            "This constructor sets the start and end points, line thickness, and initializes the ruler to None "
            "by default.",
            "@param start The starting point of the line.", "@param end The ending point of the line.",
            "@param line_thickness The thickness of the line."],
        ("IPrintSheet", "IPrintSheet.add_raw_content"): [
            "Adding raw content allows adding of printer language commands or other features that may not be "
            "available.",
            "No formatting of content is done. Caller responsible for making sure content follows printer "
            "language syntax."],
    }
    for (module, dotted), texts in quoted.items():
        head, sections = split_sections(doc_of(module, dotted))
        english = "\n".join(line for marker, lines in sections if marker == "@~English" for line in lines)
        for text in texts:
            assert text in english, (dotted, text)


def test_functions_without_docstrings():
    for module, dotted in [("ILinearSymbol", "ABarcodeItem.__init__"),
                           ("ILinearSymbol", "BarcodeItem.from_coordinates"),
                           ("ILinearSymbol", "ABarWidths.__init__"), ("ILinearSymbol", "ABarcode1D.__init__"),
                           ("ILinearSymbol", "ABarcode1D.__str__"), ("ILinearSymbol", "ILinearSymbol.__str__"),
                           ("IRadioTag", "ARfidWrite.__init__")]:
        f, _ = lookup(module, dotted)
        assert f.__doc__ is None, dotted
    assert mod("ILinearSymbol").BarcodeItem.__doc__ is None


def test_protocols_are_typing_protocols_with_declared_members_only():
    justify = mod("IJustify").IJustify
    assert not hasattr(justify, "alignment")
    assert typing.Protocol in justify.__mro__
