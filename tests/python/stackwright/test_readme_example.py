"""The README's Python PDF417 example runs as written and its PNG reads back."""
import pathlib
import re
import tempfile

import numpy as np
from PIL import Image

from test_roundtrip import decode

README = pathlib.Path(__file__).resolve().parents[3] / "README.md"


def test_readme_pdf417_example(tmp_path, monkeypatch, capsys):
    blocks = re.findall(r"```python\n(.*?)```", README.read_text(), re.S)
    example = next(b for b in blocks if "Stackwright" in b)
    work = tmp_path / "work"
    work.mkdir()
    monkeypatch.chdir(work)
    monkeypatch.setattr(tempfile, "tempdir", str(tmp_path))
    exec(compile(example, str(README), "exec"), {})
    assert re.fullmatch(r"\d+ rows of \d+ columns\n", capsys.readouterr().out)
    assert list(work.iterdir()) == []  # nothing written where it runs
    image = np.array(Image.open(tmp_path / "label-pdf417.png").convert("L"))
    result = decode(image)
    assert result is not None and result.valid
    assert result.text == "Lot 4711, best before 2027-03-31"
