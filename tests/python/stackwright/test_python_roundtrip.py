"""The Python module against the C++ encoder, an independent decoder (zxing-cpp) and zint."""
import numpy as np
import pytest

import cases
from test_roundtrip import decode
from test_zint_rows import zint_rows


def rows_of(matrix):
    return ["".join("1" if cell else "0" for cell in row) for row in matrix]


@pytest.mark.parametrize("case", cases.ROUND_TRIP, ids=lambda c: c.name)
def test_python_symbol_reads_back_and_equals_the_cpp_symbol(rendered, case):
    out, results = rendered
    enc = cases.encode(case)
    image = enc.convert_barcode_matrix_to_pixels()
    assert (len(image), len(image[0])) == (enc.image_height, enc.image_width)
    pixels = np.where(np.array(image, dtype=bool), 0, 255).astype(np.uint8)
    result = decode(pixels)
    assert result is not None and result.valid, "zxing-cpp cannot read the symbol"
    assert result.bytes == case.data
    if case.text is not None:
        assert result.text == case.text
    # The same codewords, size and modules as the C++ encoder.
    assert enc.data_codewords == [int(v) for v in (out / (case.name + ".cw")).read_text().split()]
    rows, columns, level = (int(v) for v in results[case.name].split())
    assert (enc.data_rows, enc.data_columns, enc.error_correction_level.value) == (rows, columns, level)
    assert rows_of(enc.pdf417_barcode_matrix) == (out / (case.name + ".txt")).read_text().split()


@pytest.mark.parametrize("case", cases.ZINT, ids=lambda c: c.name)
def test_python_module_rows_equal_zint(case):
    matrix = cases.encode(case).create_barcode_matrix()
    ours = rows_of(matrix)
    assert ours == zint_rows(case.data.decode(), case.level, case.columns, len(ours[0]))
