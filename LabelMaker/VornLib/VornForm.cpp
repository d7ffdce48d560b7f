// Quorvi.LabelMaker.VornLib.VornForm: the Vorn stored form and its six setup records.
//
// The form holds its name and its list of objects in plain attributes; every builder imports its
// command class from VornInterfaces when it runs and appends what it builds. get_as_string writes
// the header, the text of every object in list order and the trailer, line for line as the C++
// VornForm writes them, reading the terminator, the default resolution and the font size afresh.
// As in C++, a name that would break its unquoted line (CR, LF, the parameter delimiter or a
// framing quote) is refused at rendering, None cannot be added, and a None in the list is skipped.

#include "pyrt/Bodies.h"
#include "pyrt/Class.h"
#include "pyrt/Module.h"

#include <string>
#include <utility>

#include "tarnkit/labelmaker/vorn/VornFraming.h"
#include "tarnkit/support/Exception.h"

using pyrt::Call;
using pyrt::Check;
using pyrt::Ref;

namespace {

// --- Records -----------------------------------------------------------------------------------

struct RecordField {
    const char* name;
    const char* annotation;
    Ref value;  // empty: a field without default
};

// An enumeration member of the module, looked up now.
Ref member(pyrt::Module& m, const char* enumeration, const char* name) {
    // The enumeration is fetched from this module's own names, so exec must have imported it
    // before records runs.
    return pyrt::getAttr(m.get(enumeration).get(), name);
}

// A class with the fields' annotations and defaults (and what extra adds), passed to dataclass.
Ref record(pyrt::Module& m, const char* name, std::initializer_list<RecordField> fields,
           void (*extra)(pyrt::ClassBuilder&) = nullptr) {
    // The class is assembled first and decorated last, because dataclass reads the annotations and
    // defaults present at the moment it is called.
    pyrt::ClassBuilder cls = m.cls(name);
    for (const RecordField& f : fields) {
        // This tests whether the handle is empty, not the Python value it holds: defaults such as
        // False, 0 or "" still take this branch and make the field optional.
        if (f.value) {
            cls.attr(f.name, f.annotation, f.value.get());
        } else {
            // An annotation without a value becomes a required constructor argument. dataclass
            // raises TypeError if such a field follows one with a default, so required fields must
            // come first in the list.
            cls.annotation(f.name, f.annotation);
        }
    }
    // Extras must be in place before build(), since dataclass keeps an __init__ it finds on the
    // class instead of generating one.
    if (extra) extra(cls);
    Ref built = pyrt::call(m.get("dataclass").get(), {cls.build().get()});
    m.add(name, built);
    return built;
}

// "DF" and the field number, or "DF1" when the number is not above 0.
Ref fieldTag(const Call& c) {
    // The comparison with zero is done on Python objects, so a field_id that cannot be ordered
    // against an int raises. A field_id of 3 gives "DF3"; 0 and -2 both give "DF1".
    Ref id = pyrt::getAttr(c[0], "field_id");
    Ref zero = pyrt::integer(0);
    const bool above = pyrt::compare(id.get(), zero.get(), Py_GT);
    Ref chosen = above ? id : pyrt::integer(1);
    return pyrt::concat(pyrt::str("DF").get(), pyrt::format(chosen.get()).get());
}

// A property is worked out on access, so a later change of field_id shows in the tag. rfidVerify
// reads it to name the field that Verify reports on.
void readBitFieldExtras(pyrt::ClassBuilder& cls) { cls.property({"field_tag", {{"self"}}, "str"}, fieldTag); }

// The own constructor: only bit_count_total and memory_block go on the instance.
void readPropertiesExtras(pyrt::ClassBuilder& cls) {
    // Neither argument declares a default here, although the record has class defaults for both.
    // The remaining fields, such as unlock_pw or aes_key, read as the class default until a caller
    // assigns them on the instance.
    cls.method({"__init__",
                {{"self"}, {"bit_count_total", "int", Check::Int}, {"memory_block", "VORNRfidMemBlock"}}},
               pyrt::bodies::store({"bit_count_total", "memory_block"}));
}

void records(pyrt::Module& m) {
    // The default objects below are shared between records and between instances. That works
    // because strings, numbers, booleans and enumeration members are immutable; dataclass rejects
    // a list as a default.
    Ref empty = pyrt::str("");
    Ref no = pyrt::boolean(false);
    Ref unrotated = member(m, "VORNRotation", "NONE");
    Ref hex = member(m, "VORNRfidFormat", "HEX");
    Ref epc = member(m, "VORNRfidMemBlock", "EPC");
    Ref zero = pyrt::integer(0), minusOne = pyrt::integer(-1);

    record(m, "Barcode1DProperties",
           {{"type", "VORNBarcodeType1D", member(m, "VORNBarcodeType1D", "NOT_DEFINED")},
            {"rotation", "VORNRotation", unrotated},
            {"magnification", "str", empty},
            {"height", "float", pyrt::real(0.0)},
            {"print_human_readable", "bool", no},
            {"print_human_readable_on_top", "bool", no}});
    record(m, "Barcode2DProperties",
           {{"type", "VORNBarcodeType2D", member(m, "VORNBarcodeType2D", "NOT_DEFINED")},
            {"rotation", "VORNRotation", unrotated}});
    // No field of the two bit field records has a default, so callers must pass all three. The
    // order written here is the positional order of the generated constructor.
    record(m, "RfidWriteBitField", {{"bit_count", "int", {}}, {"data_format", "VORNRfidFormat", {}}, {"data", "str", {}}});
    record(m, "RfidReadBitField",
           {{"bit_count", "int", {}}, {"data_format", "VORNRfidFormat", {}}, {"field_id", "int", {}}},
           readBitFieldExtras);
    record(m, "RfidWriteProperties",
           {{"lock_pw", "str", empty},
            {"perma_lock_pw", "str", empty},
            {"pw_format", "VORNRfidFormat", hex},
            {"bit_count_total", "int", zero},
            {"offset_from_start", "int", minusOne},
            {"memory_block", "VORNRfidMemBlock", epc},
            {"mask", "str", empty}});
    record(m, "RfidReadProperties",
           {{"unlock_pw", "str", empty},
            {"perma_unlock_pw", "str", empty},
            {"pw_format", "VORNRfidFormat", hex},
            {"bit_count_total", "int", zero},
            {"offset_from_start", "int", minusOne},
            {"memory_block", "VORNRfidMemBlock", epc},
            {"aes_key", "str", empty}},
           readPropertiesExtras);
}

// --- VornForm: builders ------------------------------------------------------------------------

void append(PyObject* self, PyObject* element) {
    // The list is looked up on the instance at each call, so a list that a caller has assigned to
    // vorn_objects is the one that grows.
    Ref objects = pyrt::getAttr(self, "vorn_objects");
    pyrt::callMethod(objects.get(), "append", {element});
}

// The line terminator as the module holds it now.
Ref terminator(const Call& c) { return pyrt::format(c.global("VORN_LINE_TERMINATOR").get()); }

Ref init(const Call& c) {
    pyrt::setAttr(c[0], "name", c[1]);
    // Each form gets a list of its own. Running __init__ again on the same form replaces the list
    // and so drops what was added before.
    Ref objects = Ref::steal(pyrt::intoPython([] { return PyList_New(0); }));
    pyrt::setAttr(c[0], "vorn_objects", objects.get());
    return pyrt::none();
}

Ref rawContent(const Call& c) {
    // The terminator is taken when the content is added, not when the form is rendered: a later
    // change of the module's terminator does not reach text already stored. The content "X" is
    // stored as terminator, "X", terminator, a plain string that rendering copies as it is.
    Ref eol = terminator(c);
    Ref text = pyrt::concat(eol.get(), c[1]);
    text = pyrt::concat(text.get(), eol.get());
    append(c[0], text.get());
    return pyrt::none();
}

// Builds VornInterfaces.<cls>(keyword=argument, ...) from the call's arguments 1, 2, ... and
// appends it.
template <const char* cls, const char* const* keywords, std::size_t count>
Ref build(const Call& c) {
    // The class is imported at call time, so loading this module does not need VornInterfaces to
    // be loaded already.
    Ref factory = c.importFrom("VornInterfaces", cls);
    Ref names = Ref::steal(pyrt::intoPython([] { return PyTuple_New(static_cast<Py_ssize_t>(count)); }));
    std::vector<PyObject*> args;
    for (std::size_t i = 0; i < count; ++i) {
        // PyTuple_SET_ITEM takes over the reference, hence release(); keeping the Ref as owner
        // would drop the string twice.
        PyTuple_SET_ITEM(names.get(), static_cast<Py_ssize_t>(i), pyrt::str(keywords[i]).release());
        // Index 0 is self, so keyword i pairs with argument i + 1. The vector holds borrowed
        // pointers, which the running call keeps alive.
        args.push_back(c[i + 1]);
    }
    // The 0 says that there are no positional arguments, so the values in args match the names one
    // to one. text_with_start_row(10, 20, 1, 2, "A") becomes Alphanumeric(SR=10, SC=20, VE=1,
    // HE=2, data="A").
    Ref object = Ref::steal(pyrt::intoPython([&] { return PyObject_Vectorcall(factory.get(), args.data(), 0, names.get()); }));
    append(c[0], object.get());
    return pyrt::none();
}

// These are named arrays because a string literal cannot be a template argument.
constexpr char kScale[] = "Scale", kBox[] = "Box", kLine[] = "Line", kText[] = "Alphanumeric",
               kBarcode1D[] = "Barcode1D", kBarcode2D[] = "Barcode2D", kRfidWrite[] = "RfidWrite";
// The keys of each table must stand in the order of the method's parameters after self, because
// build pairs them by position alone. The count given to build must equal the table's length: a
// smaller one drops arguments, a larger one reads past the table.
constexpr const char* kScaleKeys[] = {"units", "horz_resolution", "vert_resolution"};
constexpr const char* kShapeKeys[] = {"LT", "SR", "SC", "ER", "EC"};
constexpr const char* kTextKeys[] = {"SR", "SC", "VE", "HE", "data"};
// The barcode classes are built with either bcd_type or bcd_props; which of these two tables a
// method uses decides the keyword its first argument goes under.
constexpr const char* kByTypeKeys[] = {"bcd_type", "SR", "SC", "data"};
constexpr const char* kBySetupKeys[] = {"bcd_props", "SR", "SC", "data"};
constexpr const char* kWritePropsKeys[] = {"props", "bit_fields"};
constexpr const char* kWriteBankKeys[] = {"mem_bank", "data_format", "bit_count", "data"};

Ref addVornObject(const Call& c) {
    // None is the one value refused here. Other objects are stored without a type check, and what
    // they contribute is their str() at rendering time.
    if (c[1] == Py_None) pyrt::fail(PyExc_ValueError, "One or more required arguments is null or empty.");
    append(c[0], c[1]);
    return pyrt::none();
}

// The read, then the verification of its field: both are built before either is appended.
Ref rfidVerify(const Call& c) {
    const std::vector<Ref> classes = c.importFrom("VornInterfaces", {"RfidRead", "Verify"});
    const Ref& read = classes[0];
    const Ref& verify = classes[1];
    Ref readObject = pyrt::call(read.get(), {}, {{"props", c[1]}, {"first_bit_fields", c[2]}});
    // The tag and format come from the same bit field that goes into the read, so both commands
    // refer to one field: a field_id of 3 makes Verify receive "DF3".
    Ref tag = pyrt::getAttr(c[2], "field_tag");
    Ref format = pyrt::getAttr(c[2], "data_format");
    Ref verifyObject = pyrt::call(verify.get(), {}, {{"field_tag", tag.get()}, {"report_format", format.get()}});
    // The list order is the output order, so the read has to go in ahead of its verification. With
    // both already built, a failing constructor cannot leave a read without its Verify.
    append(c[0], readObject.get());
    append(c[0], verifyObject.get());
    return pyrt::none();
}

// --- VornForm: rendering -----------------------------------------------------------------------

// format(self.name, ""), refused when it would break its unquoted line.
Ref formName(PyObject* self) {
    Ref name = pyrt::format(pyrt::getAttr(self, "name").get());
    // surrogatepass lets a name with a lone surrogate be encoded for the check, where strict UTF-8
    // would raise an encoding error.
    Ref bytes = Ref::steal(pyrt::intoPython([&] { return PyUnicode_AsEncodedString(name.get(), "utf-8", "surrogatepass"); }));
    // The length is passed explicitly so that a null character inside the name does not cut off
    // the part to be checked. The check sees the bytes, while the caller gets the Python string.
    tarnkit::checkVornField("Name", std::string(PyBytes_AS_STRING(bytes.get()),
                                                 static_cast<std::size_t>(PyBytes_GET_SIZE(bytes.get()))));
    return name;
}

// Gathers the pieces in a Python list and joins them once at the end, which avoids copying the
// growing text for every piece. The pieces must be str objects, or the join raises TypeError.
class Text {
public:
    Text() : parts_(Ref::steal(pyrt::intoPython([] { return PyList_New(0); }))) {}
    Text& operator<<(const Ref& part) {
        pyrt::append(parts_.get(), part.get());
        return *this;
    }
    Text& operator<<(const char* part) { return *this << pyrt::str(part); }
    Ref join() const {
        Ref empty = pyrt::str("");
        return Ref::steal(pyrt::intoPython([&] { return PyUnicode_Join(empty.get(), parts_.get()); }));
    }

private:
    Ref parts_;
};

Ref getAsString(const Call& c) {
    PyObject* self = c[0];
    Text text;
    // The name is checked while the first line is being written, so a refused name stops the
    // rendering before any object is asked for its text.
    text << "REM " << formName(self) << " FORM BEGIN" << terminator(c);
    text << "CLS" << terminator(c);

    Ref resolution = pyrt::callMethod(c.global("Defaults").get(), "printer_resolution");
    Ref dotsPerInch = pyrt::getAttr(resolution.get(), "dots_per_inch");
    // Conversion to int drops a fraction instead of rounding: a resolution of 203.2 would be
    // written as 203.
    Ref dpi = Ref::steal(pyrt::intoPython([&] { return PyNumber_Long(dotsPerInch.get()); }));
    text << "DPI = " << pyrt::toStr(dpi.get()) << terminator(c);

    // One variable feeds both the size lookup and the FONT$ line, which keeps the FH and FV values
    // in step with the font named.
    Ref fontName = pyrt::str("1");
    Ref size = pyrt::callMethod(c.global("VORN").get(), "built_in_font_size_for_font_name", {fontName.get()});
    text << "FONT$ = \"" << fontName << "\"" << terminator(c);
    // The lookup returns width, then height, so index 0 belongs to FH and index 1 to FV. A size of
    // (8, 12) would give "FH = 8" and "FV = 12".
    for (auto [label, index] : {std::pair{"FH = ", 0}, {"FV = ", 1}}) {
        Ref item = pyrt::getItem(size.get(), pyrt::integer(index).get());
        text << label << pyrt::format(item.get()) << terminator(c);
    }

    Ref objects = pyrt::getAttr(self, "vorn_objects");
    Ref iterator = Ref::steal(pyrt::intoPython([&] { return PyObject_GetIter(objects.get()); }));
    while (Ref element = Ref::maybe(pyrt::intoPython([&] { return PyIter_Next(iterator.get()); }))) {
        // No terminator is added after an element, so the text of an object has to bring its own
        // line ends, as rawContent does.
        if (element.get() != Py_None) text << pyrt::toStr(element.get());
    }
    // PyIter_Next returns null both at the end and on an error. Without this test a failing
    // iterator would yield a form that lacks its remaining objects but still has a trailer.
    if (PyErr_Occurred()) throw pyrt::Error{};

    text << "PRINT 1" << terminator(c);
    // The name is read and checked a second time, so if an object's __str__ renames the form, the
    // trailer carries the new name.
    text << "REM " << formName(self) << " FORM END" << terminator(c);
    return text.join();
}

// Going through the method lookup means that a subclass overriding get_as_string changes str() as
// well.
Ref toString(const Call& c) { return pyrt::callMethod(c[0], "get_as_string"); }

void formClass(pyrt::Module& m) {
    const pyrt::Param self{"self"}, startRow{"start_row", "int", Check::Int},
        startCol{"start_col", "int", Check::Int}, bcdData{"bcd_data", "str", Check::Str};
    // Box and line share this signature and kShapeKeys, so a parameter moved here must move there
    // too: line_thickness goes to LT, start_row to SR, end_col to EC.
    const std::vector<pyrt::Param> shape{self,
                                         {"line_thickness", "int", Check::Int},
                                         startRow,
                                         startCol,
                                         {"end_row", "int", Check::Int},
                                         {"end_col", "int", Check::Int}};
    m.define(m.cls("VornForm")
        .method({"__init__", {self, {"name", "str", Check::Str}}}, init)
        .method({"raw_content", {self, {"raw_content", "str", Check::Str}}}, rawContent)
        .method({"scale_with_units",
                 {self, {"units", "VORNScaleUnits"}, {"horz_res", "int", Check::Int}, {"vert_res", "int", Check::Int}}},
                build<kScale, kScaleKeys, 3>)
        .method({"box_with_line_thickness", shape}, build<kBox, kShapeKeys, 5>)
        .method({"line_with_line_thickness", shape}, build<kLine, kShapeKeys, 5>)
        .method({"text_with_start_row",
                 {self, startRow, startCol, {"vert_expand", "int", Check::Int}, {"horz_expand", "int", Check::Int},
                  {"data", "str", Check::Str}}},
                build<kText, kTextKeys, 5>)
        .method({"barcode1d_with_type", {self, {"bcd_type", "VORNBarcodeType1D"}, startRow, startCol, bcdData}},
                build<kBarcode1D, kByTypeKeys, 4>)
        .method({"barcode1d_with_setup", {self, {"bcd_setup", "Barcode1DProperties"}, startRow, startCol, bcdData}},
                build<kBarcode1D, kBySetupKeys, 4>)
        .method({"barcode2d_with_type", {self, {"bcd_type", "VORNBarcodeType2D"}, startRow, startCol, bcdData}},
                build<kBarcode2D, kByTypeKeys, 4>)
        .method({"barcode2d_with_setup", {self, {"bcd_setup", "Barcode2DProperties"}, startRow, startCol, bcdData}},
                build<kBarcode2D, kBySetupKeys, 4>)
        .method({"rfid_write_with_props",
                 {self, {"write_props", "RfidWriteProperties"}, {"bit_field", "RfidWriteBitField"}}},
                build<kRfidWrite, kWritePropsKeys, 2>)
        .method({"rfid_write_with_mem_bank",
                 {self, {"mem_bank", "VORNRfidMemBlock"}, {"data_format", "VORNRfidFormat"},
                  {"bit_count", "int", Check::Int}, {"data", "str", Check::Str}}},
                build<kRfidWrite, kWriteBankKeys, 4>)
        .method({"add_vorn_object", {self, {"kiv_object"}}}, addVornObject)
        .method({"rfid_verify_with_props",
                 {self, {"read_props", "RfidReadProperties"}, {"read_bit_field", "RfidReadBitField"}}},
                rfidVerify)
        .method({"get_as_string", {self}, "str"}, getAsString)
        .method({"__str__", {self}}, toString));
}

void exec(pyrt::Module& m) {
    // These imports come first because records looks up the enumerations and dataclass among the
    // module's names, and the form's methods later read the terminator, Defaults and VORN from
    // there.
    m.importFrom("VORN", {"VORN_LINE_TERMINATOR", "VORNScaleUnits", "VORNBarcodeType1D", "VORNRotation",
                          "VORNBarcodeType2D", "VORNRfidFormat", "VORNRfidMemBlock"});
    // Level 2 starts the relative import one package above this one; level 0, used for
    // dataclasses, is an absolute import.
    m.importFrom("Interfaces.Defaults", {"Defaults"}, 2);
    m.importFrom("VORN", {"VORN"});
    m.importFrom("dataclasses", {"dataclass"}, 0);
    records(m);
    formClass(m);
}

}  // namespace

PYRT_MODULE(VornForm, exec)
