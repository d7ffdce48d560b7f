"""VornForm.get_as_string: header, objects and trailer."""

import pytest

from Quorvi.LabelMaker.Interfaces.IPlacement import PrintResolution, ScaleEnum
from Quorvi.LabelMaker.VornLib.VornForm import VornForm

HEADER = 'CLS\r\nDPI = 300\r\nFONT$ = "1"\r\nFH = 8\r\nFV = 12\r\n'


def text(name, body=""):
    return f"REM {name} FORM BEGIN\r\n" + HEADER + body + f"PRINT 1\r\nREM {name} FORM END\r\n"


def test_empty_form_is_eight_lines():
    out = VornForm("A1").get_as_string()
    assert out == text("A1")
    assert out.split("\r\n") == ["REM A1 FORM BEGIN", "CLS", "DPI = 300", 'FONT$ = "1"', "FH = 8",
                                 "FV = 12", "PRINT 1", "REM A1 FORM END", ""]


@pytest.mark.parametrize("dots, unit, line", [(8, ScaleEnum.MM, "DPI = 203"), (12, ScaleEnum.MM, "DPI = 304"),
                                              (203.9, ScaleEnum.INCH, "DPI = 203"),
                                              (600, ScaleEnum.INCH, "DPI = 600")])
def test_resolution_is_read_at_each_rendering(resolution, dots, unit, line):
    form = VornForm("A1")
    resolution.set_printer_resolution(PrintResolution(dots_per_unit=dots, unit=unit))
    assert form.get_as_string().split("\r\n")[2] == line


def test_change_of_the_shared_default_shows_in_the_next_rendering(resolution):
    form = VornForm("A1")
    resolution.printer_resolution().set_dots_per_inch(299.9)
    assert "DPI = 299\r\n" in form.get_as_string()


def test_names_and_raw_lines():
    assert VornForm("").get_as_string().startswith("REM  FORM BEGIN\r\n")
    form = VornForm("Ship-1 A")
    form.raw_content("abc")
    assert form.get_as_string() == text("Ship-1 A", "\r\nabc\r\n")
    form.name = "B2"
    assert form.get_as_string() == text("B2", "\r\nabc\r\n")


@pytest.mark.parametrize("name", ["L1\r\nCLS", "A\nB", "A\rB", "A,B", 'A"B'])
def test_name_that_would_break_its_line_is_refused(name):
    form = VornForm("X")
    form.name = name
    with pytest.raises(ValueError, match=r"^Invalid \[Name\] data: "):
        form.get_as_string()
    form.name = "X"
    assert form.get_as_string() == text("X")


def test_none_in_the_list_is_skipped():
    form = VornForm("F")
    form.vorn_objects.append(None)
    form.raw_content("x")
    assert form.get_as_string() == text("F", "\r\nx\r\n")


def test_objects_render_with_their_own_text_each_time():
    form = VornForm("F")
    form.box_with_line_thickness(3, 10, 20, 110, 220)
    form.add_vorn_object("TEXT 1\r\n")
    box = form.vorn_objects[0]
    first = form.get_as_string()
    assert first == text("F", "BOX 20,10,220,110,3\r\n\r\nTEXT 1\r\n")
    assert form.get_as_string() == first
    box.EC = 230
    assert "BOX 20,10,230,110,3\r\n" in form.get_as_string()
    objects = form.vorn_objects
    form.get_as_string()
    assert form.vorn_objects is objects and len(objects) == 2


def test_str_goes_through_get_as_string():
    form = VornForm("F")
    assert str(form) == form.get_as_string()

    class Custom(VornForm):
        def get_as_string(self):
            return "custom"
    assert str(Custom("F")) == "custom"
    with pytest.raises(TypeError):
        form.get_as_string(1)


def test_command_data_is_refused_with_the_writers_reason():
    form = VornForm("F")
    form.text_with_start_row(10, 20, 1, 1, 'say "hi"')
    with pytest.raises(ValueError, match=r"^Invalid \[Data\] data: a framing quote, CR or LF"):
        form.get_as_string()
    form.vorn_objects.clear()
    form.barcode1d_with_type(0, 1, 2, "A\r\nPRINT 9")
    with pytest.raises(ValueError, match=r"^Invalid \[Data\] data"):
        str(form)
    form.vorn_objects.clear()
    assert form.get_as_string() == text("F")


def test_terminator_and_font_size_are_read_when_rendering(fm, monkeypatch):
    class Fonts:
        calls = []

        @staticmethod
        def built_in_font_size_for_font_name(name):
            Fonts.calls.append(name)
            return [9.0, 13]

    form = VornForm("F")
    form.raw_content("x")
    monkeypatch.setattr(fm, "VORN_LINE_TERMINATOR", "\n")
    monkeypatch.setattr(fm, "VORN", Fonts)
    form.raw_content("y")
    assert form.get_as_string() == ('REM F FORM BEGIN\nCLS\nDPI = 300\nFONT$ = "1"\nFH = 9.0\nFV = 13\n'
                                    "\r\nx\r\n\ny\nPRINT 1\nREM F FORM END\n")
    assert Fonts.calls == ["1"]


def test_failures_pass_out_unchanged(fm, resolution, monkeypatch):
    form = VornForm("F")
    form.vorn_objects = 5
    with pytest.raises(TypeError):
        form.get_as_string()

    class NoSize:
        @staticmethod
        def built_in_font_size_for_font_name(name):
            return 812
    monkeypatch.setattr(fm, "VORN", NoSize)
    with pytest.raises(TypeError):
        VornForm("F").get_as_string()
    monkeypatch.undo()
    resolution.printer_resolution().dots_per_inch = None
    with pytest.raises(TypeError):
        VornForm("F").get_as_string()
