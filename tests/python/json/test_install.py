"""The package installs with cmake --install and imports from the installed tree alone."""

import os

MODULES = ["Conduit", "StopSignal", "KeyScanner", "Missive", "ProfileStore"]


def test_install_component_imports_from_site_packages(installed_quorvi):
    site, run = installed_quorvi
    assert site.endswith("site-packages")
    assert os.path.isfile(os.path.join(site, "Quorvi", "Json", "__init__.py"))
    code = ("import importlib, sys\n"
            f"for name in {MODULES!r}:\n"
            "    m = importlib.import_module('Quorvi.Json.' + name)\n"
            f"    assert m.__file__.startswith({site!r}), m.__file__\n"
            "print('ok')\n")
    result = run(code)
    assert result.returncode == 0, result.stderr
    assert result.stdout == "ok\n"
