"""Texts handed to the encoder as str subclasses encode as the same str does."""
import pytest

from Quorvi.LabelMaker.VORN.Stackwright import Stackwright
from text_kinds import TEXT_KINDS


def encoded(text, data, charset):
    enc = Stackwright()
    enc.set_global_label_id_character_set(text(charset))
    enc.encode_with_string_data(text(data))
    return enc.data_codewords, enc.convert_barcode_matrix_to_pixels()


@pytest.mark.parametrize("kind", TEXT_KINDS)
@pytest.mark.parametrize("data, charset", [("HELLO w\u00f6rld 123", "ISO-8859-2"), ("caf\u00e9", "")])
def test_str_subclasses_are_texts(kind, data, charset):
    assert encoded(kind, data, charset) == encoded(str, data, charset)
