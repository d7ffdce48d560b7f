"""Texts handed to the encoder as str subclasses encode as the same str does."""
import enum
import importlib

import pytest

from Quorvi.LabelMaker.VORN.Stackwright import Stackwright


class Sub(str):
    pass


def str_enum_member(value):
    return enum.StrEnum("Text", [("MEMBER", value)]).MEMBER


try:
    numpy = importlib.import_module("numpy")
except ImportError:
    numpy = None


def encoded(text, data, charset):
    enc = Stackwright()
    enc.set_global_label_id_character_set(text(charset))
    enc.encode_with_string_data(text(data))
    return enc.data_codewords, enc.convert_barcode_matrix_to_pixels()


@pytest.mark.parametrize("kind", [
    pytest.param(Sub, id="subclass"),
    pytest.param(str_enum_member, id="StrEnum"),
    pytest.param(lambda value: numpy.str_(value), id="numpy.str_",
                 marks=pytest.mark.skipif(numpy is None, reason="numpy is Debian's, for its python3 only")),
])
@pytest.mark.parametrize("data, charset", [("HELLO w\u00f6rld 123", "ISO-8859-2"), ("caf\u00e9", "")])
def test_str_subclasses_are_texts(kind, data, charset):
    assert encoded(kind, data, charset) == encoded(str, data, charset)
