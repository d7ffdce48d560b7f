"""Module rows equal those of zint, an independent PDF417 encoder, where both choose the same codewords."""
import subprocess

import pytest

import cases


def zint_rows(text, level, columns, width):
    run = subprocess.run(["zint", "-b", "55", "--dump", "--secure=%d" % level, "--cols=%d" % columns,
                          "-d", text], capture_output=True, text=True, check=True, timeout=30)
    rows = []
    for line in run.stdout.splitlines():
        # Groups of two hex digits; the last group may be a single digit (four modules).
        bits = "".join(format(int(h, 16), "0%db" % (4 * len(h))) for h in line.split())
        rows.append(bits[:width])
    return rows


@pytest.mark.parametrize("case", cases.ZINT, ids=lambda c: c.name)
def test_module_rows_equal_zint(rendered, case):
    out, results = rendered
    assert not results[case.name].startswith("error"), results[case.name]
    ours = (out / (case.name + ".txt")).read_text().split()
    assert ours == zint_rows(case.data.decode(), case.level, case.columns, len(ours[0]))
