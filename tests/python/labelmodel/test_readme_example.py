"""The README's Python label-model example runs as written and prints what its comments say."""
import pathlib
import re

README = pathlib.Path(__file__).resolve().parents[3] / "README.md"


def test_readme_label_model_example(run_fresh):
    blocks = re.findall(r"```python\n(.*?)```", README.read_text(), re.S)
    example = next(b for b in blocks if "PrintPlane" in b)
    expected = [re.search(r"#.*?(-?[\d.]+)$", line).group(1) for line in example.splitlines() if "print(" in line]
    done = run_fresh(example)
    assert done.returncode == 0, done.stderr
    assert done.stdout.splitlines() == expected
