// vorn_form_render < forms.json
//
// Reads a JSON array of forms, each {"name": text, "dpi": number, "calls": [[builder, args...]]},
// builds each form with the C++ VornForm builders and prints a JSON array with, per form, its text
// or {"error": "name: reason"}. Builders are named as the Python stored form names them
// ("box_with_line_thickness", ...); enumerations are numbers and setup records objects with the
// Python field names.

#include <iostream>
#include <iterator>
#include <memory>
#include <string>

#include "tarnkit/labelmaker/units/Defaults.h"
#include "tarnkit/labelmaker/units/Ruler.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/support/Exception.h"
#include "tarnkit/support/Json.h"

namespace {

using tarnkit::Json;

// Each setter gets its value straight from the JSON element, so the setter's parameter type
// decides what the element is converted to.
tarnkit::Barcode1DProperties setup1D(const Json& j) {
    tarnkit::Barcode1DProperties p;
    p.setType(j["type"]);
    p.setRotation(j["rotation"]);
    p.setMagnification(j["magnification"]);
    p.setHeight(j["height"]);
    p.setPrintHumanReadable(j["print_human_readable"]);
    p.setPrintHumanReadableOnTop(j["print_human_readable_on_top"]);
    return p;
}

// Only type and rotation are taken from the JSON; every other 2D property keeps what the default
// constructor gave it.
tarnkit::Barcode2DProperties setup2D(const Json& j) {
    tarnkit::Barcode2DProperties p;
    p.setType(j["type"]);
    p.setRotation(j["rotation"]);
    return p;
}

// A template because the write and read records are separate types that share these four setters;
// writeProps and readProps each add their own lock and key or mask fields around it.
template <class Properties>
void setCommon(Properties& p, const Json& j) {
    p.setPwFormat(j["pw_format"]);
    p.setBitCountTotal(j["bit_count_total"]);
    p.setOffsetFromStart(j["offset_from_start"]);
    p.setMemoryBlock(j["memory_block"]);
}

std::shared_ptr<tarnkit::RfidWriteProperties> writeProps(const Json& j) {
    auto p = std::make_shared<tarnkit::RfidWriteProperties>();
    p->setLockPW(j["lock_pw"]);
    p->setPermaLockPW(j["perma_lock_pw"]);
    setCommon(*p, j);
    p->setMask(j["mask"]);
    return p;
}

std::shared_ptr<tarnkit::RfidReadProperties> readProps(const Json& j) {
    auto p = std::make_shared<tarnkit::RfidReadProperties>();
    p->setUnlockPW(j["unlock_pw"]);
    p->setPermaUnLockPW(j["perma_unlock_pw"]);
    setCommon(*p, j);
    p->setAesKey(j["aes_key"]);
    return p;
}

// Runs one builder call on the form. Element 0 selects the branch and the arguments start at index
// 1, so ["raw_content", x] becomes form.rawContent(x). Elements beyond those a branch reads are
// ignored.
void apply(tarnkit::VornForm& form, const Json& call) {
    const std::string op = call[0];
    const Json& a = call;
    if (op == "raw_content") {
        form.rawContent(a[1]);
    } else if (op == "scale_with_units") {
        form.scaleWithUnits(a[1], a[2], a[3]);
    } else if (op == "box_with_line_thickness") {
        form.boxWithLineThickness(a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "line_with_line_thickness") {
        form.lineWithLineThickness(a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "text_with_start_row") {
        form.textWithStartRow(a[1], a[2], a[3], a[4], a[5]);
    } else if (op == "barcode1d_with_type") {
        form.barcode1DWithType(a[1], a[2], a[3], a[4]);
    } else if (op == "barcode1d_with_setup") {
        form.barcode1DWithSetup(setup1D(a[1]), a[2], a[3], a[4]);
    } else if (op == "barcode2d_with_type") {
        form.barcode2DWithType(a[1], a[2], a[3], a[4]);
    } else if (op == "barcode2d_with_setup") {
        form.barcode2DWithSetup(setup2D(a[1]), a[2], a[3], a[4]);
    } else if (op == "rfid_write_with_props") {
        // The second argument is an object describing the bit field, while the first holds the
        // properties that writeProps converts.
        const Json& f = a[2];
        form.rfidWriteWithProps(writeProps(a[1]),
                                std::make_shared<tarnkit::RfidWriteBitField>(f["bit_count"], f["data_format"], f["data"]));
    } else if (op == "rfid_write_with_mem_bank") {
        form.rfidWriteWithMemBank(a[1], a[2], a[3], a[4]);
    } else if (op == "rfid_verify_with_props") {
        // The read field is keyed by "field_id" where the write field has "data"; the other two
        // keys are the same.
        const Json& f = a[2];
        form.rfidVerifyWithProps(readProps(a[1]),
                                 std::make_shared<tarnkit::RfidReadBitField>(f["bit_count"], f["data_format"], f["field_id"]));
    } else {
        // Ends up in main's handler, so an unknown name costs only this form, not the whole run.
        throw tarnkit::Exception("UnknownBuilder", op);
    }
}

}  // namespace

int main() {
    // The parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    const std::string input((std::istreambuf_iterator<char>(std::cin)), std::istreambuf_iterator<char>());
    std::string error;
    const auto forms = tarnkit::parseJson(input, &error);
    // Unparsable input ends the run with status 2 and leaves standard output empty.
    if (!forms) {
        std::cerr << "vorn_form_render: " << error << "\n";
        return 2;
    }
    Json results = Json::array();
    for (const Json& spec : *forms) {
        // The resolution is a static default rather than part of the form, so it is set again for
        // each form before that form is built; otherwise the previous form's dpi would carry over.
        tarnkit::Defaults::SetPrinterResolution(std::make_shared<tarnkit::PrintResolution>(spec["dpi"].get<float>(), tarnkit::ScaleEnum::INCH));
        tarnkit::VornForm form(spec["name"]);
        try {
            for (const Json& call : spec["calls"]) apply(form, call);
            // Reached only when every call succeeded, so each form adds either its text or an
            // error, never both, and results stay in input order.
            results.push_back(form.getAsString());
        } catch (const tarnkit::Exception& e) {
            // The inner braces make a key and value pair, giving an object with the single key
            // "error". Calls after the failing one are skipped.
            results.push_back(Json{{"error", e.name() + ": " + e.reason()}});
        }
    }
    std::cout << results.dump() << "\n";
    // The status is 0 even when some forms failed, so callers must look for error entries in the
    // output.
    return 0;
}
