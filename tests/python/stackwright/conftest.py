"""Renders every case of cases.py once per session with the stackwright_render tool."""
import os
import subprocess

import pytest

import cases as case_table


@pytest.fixture(scope="session")
def rendered(tmp_path_factory):
    tool = os.environ.get("STACKWRIGHT_RENDER")
    if not tool:
        pytest.fail("STACKWRIGHT_RENDER names the stackwright_render tool")
    out = tmp_path_factory.mktemp("symbols")
    lines = [c.line() for c in case_table.ALL]
    run = subprocess.run([tool, str(out)], input="\n".join(lines) + "\n", capture_output=True,
                         text=True, check=True, timeout=120)
    results = {}
    for line in run.stdout.splitlines():
        name, rest = line.split(" ", 1)
        results[name] = rest
    return out, results
