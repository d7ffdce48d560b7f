"""Every symbol must read back, with an independent decoder, as the bytes it was given."""
import numpy as np
import pytest
import zxingcpp

import cases


def read_pgm(path):
    raw = path.read_bytes()
    header, width, height, maxval, rest = raw.split(maxsplit=4)
    assert header == b"P5" and maxval == b"255"
    return np.frombuffer(rest, dtype=np.uint8).reshape(int(height), int(width))


def decode(image):
    result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.PDF417, try_rotate=False,
                                   try_downscale=False, is_pure=True)
    if result is None or not result.valid:
        result = zxingcpp.read_barcode(image, formats=zxingcpp.BarcodeFormat.PDF417)
    return result


@pytest.mark.parametrize("case", cases.ROUND_TRIP, ids=lambda c: c.name)
def test_decoder_reads_back_the_input(rendered, case):
    out, results = rendered
    status = results[case.name]
    assert not status.startswith("error"), status
    result = decode(read_pgm(out / (case.name + ".pgm")))
    assert result is not None and result.valid, "zxing-cpp cannot read the symbol"
    assert result.format == zxingcpp.BarcodeFormat.PDF417
    assert result.bytes == case.data
    if case.text is not None:
        # The character-set codewords tell the decoder how to read the bytes.
        assert result.text == case.text


def test_sizes_and_levels(rendered):
    _, results = rendered
    rows, columns, level = (int(v) for v in results["columns_30"].split())
    assert columns == 30 and rows >= 3
    for n in range(9):
        assert results["level_%d" % n].split()[2] == str(n)
    rows, columns, level = (int(v) for v in results["largest_bytes"].split())
    assert rows * columns <= 928 and rows <= 90 and columns <= 30
    # 5 codewords on 3 columns would be 2 rows; readers need 3.
    rows, columns, _ = (int(v) for v in results["two_rows_padded_to_three"].split())
    assert (rows, columns) == (3, 3)
