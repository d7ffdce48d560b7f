// Quorvi.LabelMaker.VornLib.VORN: the Vorn line terminator, the enumerations of the Vorn form
// layer and the class VORN with the word tables and the built-in font lookup.
//
// The words come from the C++ Vorn writers (tarnkit::VORN), so Python and C++ give the same text.
// Every enumeration carries the numbers the C++ writers take for the same setting; the class
// operations take a member or a plain int.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

#include <string>

#include "LabelMaker/VornLib/VornValues.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornConstants.h"

using pyrt::Call;
using pyrt::Ref;
using tarnkit::VORN;

namespace {

template <std::string (*word)(long)>
Ref toWord(const Call& c) {
    return pyrt::str(word(quorvi::vorn::number(c[0], "value")));
}

Ref fontSize(const Call& c) {
    const auto size = VORN::builtInFontSizeForFontName(pyrt::utf8(c[0]));
    Ref width = pyrt::integer(size[0]);
    Ref height = pyrt::integer(size[1]);
    return pyrt::tuple({width.get(), height.get()});
}

Ref dataFrameChar(const Call& c) {
    return pyrt::str(std::string(1, VORN::getPrintableDataFrameChar(pyrt::utf8(c[0]))));
}

// The arguments are narrowed here, not by the binder, so that every value a float cannot hold
// (an int beyond its range too) is refused with the field's ValueError, as the barcode height is.
Ref rduDots(const Call& c) {
    const float dots = quorvi::vorn::real(c[0], "dots");
    const float dpi = quorvi::vorn::real(c[1], "dpi_resolution");
    return pyrt::real(VORN::rduDotsFromDots(dots, dpi));
}

Ref minLT(const Call& c) { return pyrt::integer(VORN::minLT(quorvi::vorn::int32(c[0], "thickness"))); }

void exec(pyrt::Module& m) {
    m.importFrom("enum", {"Enum"}, 0);
    m.add("VORN_LINE_TERMINATOR", pyrt::str(tarnkit::VORNLineTerminator));
    m.enumeration("VORNScaleUnits", {{"DOT", 0}, {"MM", 1}, {"INCH", 2}});
    m.enumeration("VORNBarcodeType1D",
                {{"NOT_DEFINED", 0}, {"CODE39", 1}, {"CODE128", 2}, {"EAN13", 3}, {"EAN8", 4}, {"UPCA", 5},
                 {"I2OF5", 6}, {"CODABAR", 7}, {"CODE93", 8}});
    m.enumeration("VORNRotation", {{"NONE", 0}, {"CLOCKWISE", 1}, {"COUNTER_CLOCKWISE", 2}, {"INVERTED", 3}});
    m.enumeration("VORNBarcodeType2D",
                {{"NOT_DEFINED", 0}, {"MAXICODE", 1}, {"QRCODE", 2}, {"PDF417", 3}, {"AZTEC", 4}, {"DATAMATRIX", 5}});
    m.enumeration("VORNRfidFormat", {{"NONE", 0}, {"BINARY", 1}, {"DECIMAL", 2}, {"ASCII", 3}, {"HEX", 4}});
    m.enumeration("VORNRfidMemBlock",
                {{"INVALID_MEM_BLOCK", 0}, {"EPC", 1}, {"TID", 2}, {"USER", 3}, {"ACCESS_CODE", 4},
                 {"KILL_CODE", 5}, {"PC", 6}, {"RESERVE", 7}});

    using pyrt::Check;
    m.define(m.cls("VORN")
        .staticMethod({"rotation_to_string", {{"rotation", "VORNRotation"}}, "str"}, toWord<VORN::rotationToString>)
        .staticMethod({"alignment_to_string", {{"alignment", "int"}}, "str"}, toWord<VORN::alignmentToString>)
        .staticMethod({"barcode_type1d_to_string", {{"bcd_type", "VORNBarcodeType1D"}}, "str"},
                      toWord<VORN::barcodeType1DToString>)
        .staticMethod({"barcode_type2d_to_string", {{"bcd_type", "VORNBarcodeType2D"}}, "str"},
                      toWord<VORN::barcodeType2DToString>)
        .staticMethod({"rfid_format_for_type", {{"data_format", "VORNRfidFormat"}}, "str"},
                      toWord<VORN::rfidFormatForType>)
        .staticMethod({"rfid_mem_block_to_string", {{"mem_block", "VORNRfidMemBlock"}}, "str"},
                      toWord<VORN::rfidMemBlockToString>)
        .staticMethod({"built_in_font_size_for_font_name", {{"font_name", "str", Check::Text}}, "Tuple[int, int]"},
                      fontSize)
        .staticMethod({"get_printable_data_frame_char", {{"data", "str", Check::Text}}, "str"}, dataFrameChar)
        .staticMethod({"rdu_dots_from_dots",
                       {{"dots", "float"}, {"dpi_resolution", "float"}},
                       "float"},
                      rduDots)
        .staticMethod({"min_lt", {{"thickness", "int"}}, "int"}, minLT));
}

}  // namespace

PYRT_MODULE(VORN, exec)
