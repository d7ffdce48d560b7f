/*
 * Supplies the table that maps a font name to its font file. Names must match exactly, including
 * case, and two names can share a file, as "Default" and "Letter Gothic Bold" do.
 */
#include "tarnkit/labelmaker/model/ResidentFonts.h"

namespace tarnkit {

const std::map<std::string, std::string>& ResidentFonts::names() {
    // Both spellings "Triumverate" and "Triumvirate" are the printer's own.
    static const std::map<std::string, std::string> table{
        {"CG Times", "92500.sf"},
        {"CG Triumverate", "92244.sf"},
        {"CG Triumverate Bold", "92248.sf"},
        {"CG Triumvirate Bold Condensed", "92250.sf"},
        {"Courier New Bold", "93952.sf"},
        {"Default", "93779.sf"},
        {"Letter Gothic Bold", "93779.sf"},
        {"OCR-A", "90993.sf"},
        {"OCR-B", "91409.sf"},
    };
    return table;
}

}  // namespace tarnkit
