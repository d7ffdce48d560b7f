"""The installed package renders a Vorn form from its own tree, without the Tarnkit library."""

SCRIPT = """
import Quorvi.LabelMaker.VornLib.VornForm as m
form = m.VornForm("A1")
form.box_with_line_thickness(2, 10, 20, 110, 220)
print(m.__file__)
print(repr(str(form)))
print(any("libTarnkit" in line for line in open("/proc/self/maps")))
"""


def test_installed_vorn_form(installed_quorvi):
    site, run = installed_quorvi
    done = run(SCRIPT)
    assert done.returncode == 0, done.stderr
    path, text, tarnkit_loaded = done.stdout.splitlines()
    assert path.startswith(site)
    assert text == repr('REM A1 FORM BEGIN\r\nCLS\r\nDPI = 300\r\nFONT$ = "1"\r\nFH = 8\r\nFV = 12\r\n'
                        "BOX 20,10,220,110,2\r\n\r\nPRINT 1\r\nREM A1 FORM END\r\n")
    assert tarnkit_loaded == "False"
