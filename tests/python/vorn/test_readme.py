"""The README's example of a Vorn form from Python runs and prints what the README shows."""

import contextlib
import io
import os
import re

SECTION = "## A Vorn form from Python"


def test_readme_example():
    readme = open(os.environ["README"], encoding="utf-8").read()
    section = readme[readme.index(SECTION):]
    code, shown = re.findall(r"```(?:python)?\n(.*?)```", section, re.S)[:2]
    out = io.StringIO()
    with contextlib.redirect_stdout(out):
        exec(compile(code, "README.md", "exec"), {})
    assert out.getvalue() == shown.replace("\n", "\r\n")
