// Quorvi.LabelMaker.VornLib.VornInterfaces: the Vorn command objects a stored form collects.
//
// Each class keeps its values in plain instance attributes, named as the C++ class's properties
// (SR, SC, data, bcd_type, ...). str(obj) builds the C++ command object of the same name from the
// attributes as they are at that moment (an enumeration member gives its value, a setup record
// the C++ property object) and returns its command text, so Python and C++ write the same text
// and the C++ framing checks apply. A constructor builds the object once too, so a value the
// C++ object cannot take is refused at once.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "LabelMaker/VornLib/VornValues.h"
#include "tarnkit/labelmaker/vorn/VORN.h"
#include "tarnkit/labelmaker/vorn/VornBarcode1D.h"
#include "tarnkit/labelmaker/vorn/VornBarcode2D.h"
#include "tarnkit/labelmaker/vorn/VornForm.h"
#include "tarnkit/labelmaker/vorn/VornRfid.h"
#include "tarnkit/labelmaker/vorn/VornShapes.h"
#include "tarnkit/labelmaker/vorn/VornText.h"

using pyrt::Call;
using pyrt::Ref;
using Object = std::shared_ptr<tarnkit::ILabelObject>;

namespace {

// --- Attributes --------------------------------------------------------------------------------

void setAttrs(PyObject* self, std::initializer_list<std::pair<const char*, PyObject*>> values) {
    // The pairs hold bare pointers, so whatever owns each value must outlive the call. A temporary
    // Ref written inside the caller's braces does, since it lives to the end of the full
    // expression.
    for (const auto& [name, value] : values) pyrt::setAttr(self, name, value);
}

// The attribute name doubles as the field name in the error: with SR set to 2147483648, one above
// the largest 32-bit value, the caller sees "[SR] does not fit in a 32-bit field".
std::int32_t int32Of(PyObject* obj, const char* name) {
    return quorvi::vorn::int32(pyrt::getAttr(obj, name).get(), name);
}
// Used for enumeration-like attributes. A member and its bare integer are equivalent here, and
// membership in the enumeration is not checked at this point, only that the value is an integer
// that fits a long.
long numberOf(PyObject* obj, const char* name) {
    return quorvi::vorn::number(pyrt::getAttr(obj, name).get(), name);
}
// Nothing is converted to text: an attribute holding None or a number raises TypeError.
std::string textOf(PyObject* obj, const char* name) {
    return quorvi::vorn::text(pyrt::getAttr(obj, name).get(), name);
}
bool flagOf(PyObject* obj, const char* name) { return pyrt::truth(pyrt::getAttr(obj, name).get()); }

// A list holding the one field given, or an empty list for None.
Ref fieldList(PyObject* field) {
    // Each call makes a new list, so no two command objects share one and appending to one
    // object's fields leaves the others alone.
    Ref list = Ref::steal(pyrt::intoPython([] { return PyList_New(0); }));
    if (field != Py_None) pyrt::append(list.get(), field);
    return list;
}

// Looks the enumeration up among the module's globals, so it depends on the import at the top of
// exec.
Ref unrotated(const Call& c) { return pyrt::getAttr(c.global("VORNRotation").get(), "NONE"); }

// The fields of a list attribute, None elements left out.
template <class Each>
void forEachField(PyObject* self, const char* name, Each&& each) {
    // The attribute may be any iterable, not just the list the constructor stored. The iterator is
    // taken anew on each call, so fields appended since the last rendering are seen.
    Ref fields = pyrt::getAttr(self, name);
    Ref iterator = Ref::steal(pyrt::intoPython([&] { return PyObject_GetIter(fields.get()); }));
    while (Ref field = Ref::maybe(pyrt::intoPython([&] { return PyIter_Next(iterator.get()); }))) {
        if (field.get() != Py_None) each(field.get());
    }
    // PyIter_Next returns null both at the end and on failure, and only a pending exception tells
    // the two apart. Without this check an iterator that raises halfway would pass for a shorter
    // list, and the command would lose fields.
    if (PyErr_Occurred()) throw pyrt::Error{};
}

// `__str__`: the C++ object's command text; `build` reads the attributes.
template <Object (*build)(PyObject*)>
Ref render(const Call& c) {
    // The builder is a template argument, so every class gets its own plain function to register.
    // The C++ object is a temporary that lives until the whole expression ends, hence long enough
    // for its text to be turned into a Python string.
    return pyrt::str(build(c[0])->description());
}

// --- Scale, Box, Line, Alphanumeric ----------------------------------------------------------

// The units are kept as given (any value): a Vorn scale line does not write them.
Object buildScale(PyObject* self) {
    const std::int32_t horz = int32Of(self, "horz_resolution");
    // The constructor refuses two different resolutions, so it gets the horizontal one twice and
    // the setter then supplies the vertical one. With attributes 300 and 600 the constructor sees
    // 300 and 300, then the setter gets 600.
    auto scale = std::make_shared<tarnkit::Scale>(0, horz, horz);
    scale->setVertResolution(int32Of(self, "vert_resolution"));
    return scale;
}

Ref initScale(const Call& c) {
    // Refuses different resolutions, as the C++ constructor does.
    tarnkit::Scale(0, quorvi::vorn::int32(c[2], "horz_resolution"), quorvi::vorn::int32(c[3], "vert_resolution"));
    // Stored only after the check above has passed. The other constructors store first and let
    // their builder do the checking; that would not do here, because buildScale hands the C++
    // constructor equal resolutions whatever the attributes say.
    setAttrs(c[0], {{"units", c[1]}, {"horz_resolution", c[2]}, {"vert_resolution", c[3]}});
    return pyrt::none();
}

template <class Shape>
Object buildShape(PyObject* self) {
    auto shape = std::make_shared<Shape>(int32Of(self, "LT"), int32Of(self, "SR"), int32Of(self, "SC"),
                                         int32Of(self, "ER"), int32Of(self, "EC"));
    // The constructor raises a thickness below one dot, so the attribute's value is handed over
    // again through the setter. That matters when LT was assigned after construction.
    shape->setLT(int32Of(self, "LT"));
    // The branch is dropped at compile time for Line, whose objects get no RD attribute from
    // initShape; reading it there would raise AttributeError.
    if constexpr (std::is_same_v<Shape, tarnkit::Box>) shape->setRD(int32Of(self, "RD"));
    return shape;
}

template <class Shape>
Ref initShape(const Call& c) {
    // The thickness is kept as the C++ constructor keeps it: never below one dot.
    Ref thickness = pyrt::integer(tarnkit::VORN::minLT(quorvi::vorn::int32(c[1], "LT")));
    // Only the thickness is replaced by its converted value. The four coordinates are stored as
    // passed, so an enumeration member stays a member, and they are first checked by the build
    // below.
    setAttrs(c[0], {{"LT", thickness.get()}, {"SR", c[2]}, {"SC", c[3]}, {"ER", c[4]}, {"EC", c[5]}});
    // Has to come before the build, which reads RD for a Box.
    if constexpr (std::is_same_v<Shape, tarnkit::Box>) pyrt::setAttr(c[0], "RD", pyrt::integer(0).get());
    buildShape<Shape>(c[0]);
    return pyrt::none();
}

Object buildText(PyObject* self) {
    auto text = std::make_shared<tarnkit::Alphanumeric>(int32Of(self, "SR"), int32Of(self, "SC"), int32Of(self, "VE"),
                                                        int32Of(self, "HE"), textOf(self, "data"));
    text->setDark(flagOf(self, "dark"));
    text->setReverse(flagOf(self, "reverse"));
    text->setUsingPoints(flagOf(self, "using_points"));
    text->setRotation(numberOf(self, "rotation"));
    text->setAlign(numberOf(self, "align"));
    text->setReferencePoint(numberOf(self, "reference_point"));
    return text;
}

Ref initText(const Call& c) {
    Ref rotation = unrotated(c);
    // Plain integers serve as the starting alignment and reference point; numberOf accepts them
    // just as it accepts enumeration members assigned later.
    Ref left = pyrt::integer(0), baseline = pyrt::integer(1);
    setAttrs(c[0], {{"SR", c[1]}, {"SC", c[2]}, {"VE", c[3]}, {"HE", c[4]}, {"data", c[5]}, {"dark", Py_False},
                    {"reverse", Py_False}, {"using_points", Py_False}, {"rotation", rotation.get()},
                    {"align", left.get()}, {"reference_point", baseline.get()}});
    // buildText reads every attribute set above. An attribute added to the builder needs a
    // starting value here too, or construction fails with AttributeError.
    buildText(c[0]);
    return pyrt::none();
}

// --- Barcodes ----------------------------------------------------------------------------------

// The setup record, or None when the symbology is given by bcd_type; exactly one of them.
PyObject* setupRecord(const Call& c, const char* cls) {
    const bool byType = c[4] != Py_None, bySetup = c[5] != Py_None;
    // Equal flags mean both were given or neither was. Barcode1D(10, 20, "123") leaves both false
    // and is refused, as is a call passing a type and a setup together. Positions 4 and 5 hold for
    // both barcode classes because their signatures list the parameters in the same order.
    if (byType == bySetup) pyrt::failFormat(PyExc_TypeError, "%s() takes either bcd_type or bcd_props", cls);
    return bySetup ? c[5] : nullptr;
}

Object buildBarcode1D(PyObject* self) {
    auto barcode = std::make_shared<tarnkit::Barcode1D>(numberOf(self, "bcd_type"), int32Of(self, "SR"),
                                                        int32Of(self, "SC"), textOf(self, "data"));
    barcode->setPdf(flagOf(self, "pdf"));
    barcode->setPdfLocTop(flagOf(self, "pdf_loc_top"));
    // Narrowed to float with a range check. The starting height of -1.0 is finite and passes,
    // although -1.0 is also what the Python conversion returns on failure, since a failure is
    // recognised by the pending exception.
    barcode->setHeight(quorvi::vorn::real(pyrt::getAttr(self, "height").get(), "height"));
    // None becomes an empty optional; anything else has to be a str.
    barcode->setMagnification(quorvi::vorn::optionalText(pyrt::getAttr(self, "magnification").get(), "magnification"));
    barcode->setRotation(numberOf(self, "rotation"));
    return barcode;
}

// (SR, SC, data, bcd_type=None, bcd_props=None); the setup's values are copied in.
Ref initBarcode1D(const Call& c) {
    PyObject* self = c[0];
    if (PyObject* setup = setupRecord(c, "Barcode1D")) {
        // Pairs of attribute name and setup field name, which differ for the type and the two
        // human-readable flags. The first entry spells out std::pair so that the list's type can
        // be deduced; the others convert to it.
        for (auto [attr, field] : {std::pair{"bcd_type", "type"}, {"magnification", "magnification"},
                                   {"height", "height"}, {"rotation", "rotation"}, {"pdf", "print_human_readable"},
                                   {"pdf_loc_top", "print_human_readable_on_top"}}) {
            // The barcode takes the field's present value, not the record, so assigning to the
            // setup's fields later does not change this barcode.
            pyrt::setAttr(self, attr, pyrt::getAttr(setup, field).get());
        }
    } else {
        Ref noHeight = pyrt::real(-1.0);
        setAttrs(self, {{"bcd_type", c[4]}, {"magnification", Py_None}, {"height", noHeight.get()},
                        {"rotation", unrotated(c).get()}, {"pdf", Py_False}, {"pdf_loc_top", Py_False}});
    }
    // Common to both ways of giving the symbology, and needed before the build, which reads all of
    // these attributes.
    setAttrs(self, {{"SR", c[1]}, {"SC", c[2]}, {"data", c[3]}});
    buildBarcode1D(self);
    return pyrt::none();
}

Object buildBarcode2D(PyObject* self) {
    auto barcode = std::make_shared<tarnkit::Barcode2D>(numberOf(self, "bcd_type"), int32Of(self, "SR"),
                                                        int32Of(self, "SC"), textOf(self, "data"));
    barcode->setRotation(numberOf(self, "rotation"));
    return barcode;
}

Ref initBarcode2D(const Call& c) {
    PyObject* self = c[0];
    if (PyObject* setup = setupRecord(c, "Barcode2D")) {
        // A 2D setup contributes just its type and rotation, the two settings buildBarcode2D reads
        // besides position and data.
        pyrt::setAttr(self, "bcd_type", pyrt::getAttr(setup, "type").get());
        pyrt::setAttr(self, "rotation", pyrt::getAttr(setup, "rotation").get());
    } else {
        setAttrs(self, {{"bcd_type", c[4]}, {"rotation", unrotated(c).get()}});
    }
    setAttrs(self, {{"SR", c[1]}, {"SC", c[2]}, {"data", c[3]}});
    buildBarcode2D(self);
    return pyrt::none();
}

// --- RFID ------------------------------------------------------------------------------------

// The settings RFID reads and writes share, from their setup record.
template <class Properties>
void setCommonProperties(Properties& props, PyObject* record) {
    // A template because the read and write property classes are separate types; it relies on both
    // offering these setters and on both Python records using the same four field names.
    props.setPwFormat(numberOf(record, "pw_format"));
    props.setBitCountTotal(int32Of(record, "bit_count_total"));
    props.setOffsetFromStart(int32Of(record, "offset_from_start"));
    props.setMemoryBlock(numberOf(record, "memory_block"));
}

Object buildRfidWrite(PyObject* self) {
    std::shared_ptr<tarnkit::RfidWriteProperties> props;
    Ref record = pyrt::getAttr(self, "props");
    // The record itself is the attribute, and its fields are read at each build. A change made to
    // it after construction therefore shows in the next str(), unlike a barcode's setup. With
    // None, props stays a null pointer.
    if (PyObject* p = record.get(); p != Py_None) {
        props = std::make_shared<tarnkit::RfidWriteProperties>();
        props->setLockPW(textOf(p, "lock_pw"));
        props->setPermaLockPW(textOf(p, "perma_lock_pw"));
        setCommonProperties(*props, p);
        props->setMask(textOf(p, "mask"));
    }
    auto write = std::make_shared<tarnkit::RfidWrite>(props, nullptr);
    // The fields are added one by one in iteration order, so the order of the Python list is the
    // order in which the command receives them.
    forEachField(self, "bit_fields", [&](PyObject* f) {
        write->addBitField(std::make_shared<tarnkit::RfidWriteBitField>(int32Of(f, "bit_count"),
                                                                        numberOf(f, "data_format"), textOf(f, "data")));
    });
    return write;
}

// (props=None, bit_fields=None, mem_bank=None, data_format=None, bit_count=None, data=None):
// a setup record and one field, or the four values of a write of one field to a memory bank.
Ref initRfidWrite(const Call& c) {
    PyObject* self = c[0];
    int given = 0;
    // Counts how many of mem_bank, data_format, bit_count and data were passed. Only 0 and 4 are
    // accepted below; mem_bank and data alone make 2 and end in the TypeError.
    for (std::size_t i = 3; i <= 6; ++i) given += c[i] != Py_None;
    if (given == 0) {
        // Also taken when no argument is given at all: props is then None and bit_fields an empty
        // list.
        setAttrs(self, {{"props", c[1]}, {"bit_fields", fieldList(c[2]).get()}});
    } else if (given == 4 && c[1] == Py_None && c[2] == Py_None) {
        // The records of the stored-form module, imported when needed.
        const std::vector<Ref> records = c.importFrom("VornForm", {"RfidWriteProperties", "RfidWriteBitField"});
        const Ref& propsClass = records[0];
        const Ref& fieldClass = records[1];
        Ref props = pyrt::call(propsClass.get());
        // The single field is the whole write, so its bit count is the total as well: a bit_count
        // of 96 gives a total of 96 and one field of 96 bits.
        pyrt::setAttr(props.get(), "bit_count_total", c[5]);
        pyrt::setAttr(props.get(), "memory_block", c[3]);
        // The field record takes the bit count before the format, the reverse of this
        // constructor's own parameters, hence 5, 4, 6.
        Ref field = pyrt::call(fieldClass.get(), {c[5], c[4], c[6]});
        setAttrs(self, {{"props", props.get()}, {"bit_fields", fieldList(field.get()).get()}});
    } else {
        // Raised before any attribute is set. Partial sets of the four values land here, and so do
        // all four combined with props or a field.
        pyrt::fail(PyExc_TypeError,
                   "RfidWrite() takes props and bit_fields, or mem_bank, data_format, bit_count and data");
    }
    buildRfidWrite(self);
    return pyrt::none();
}

Object buildRfidRead(PyObject* self) {
    std::shared_ptr<tarnkit::RfidReadProperties> props;
    Ref record = pyrt::getAttr(self, "props");
    // Mirrors the write side: the record is read afresh at each build, and None leaves the pointer
    // null. Only the passwords and the AES key, in place of the mask, are specific to reads.
    if (PyObject* p = record.get(); p != Py_None) {
        props = std::make_shared<tarnkit::RfidReadProperties>();
        props->setUnlockPW(textOf(p, "unlock_pw"));
        props->setPermaUnLockPW(textOf(p, "perma_unlock_pw"));
        setCommonProperties(*props, p);
        props->setAesKey(textOf(p, "aes_key"));
    }
    auto read = std::make_shared<tarnkit::RfidRead>(props, nullptr);
    forEachField(self, "bit_fields", [&](PyObject* f) {
        read->addBitField(std::make_shared<tarnkit::RfidReadBitField>(
            int32Of(f, "bit_count"), numberOf(f, "data_format"), int32Of(f, "field_id")));
    });
    return read;
}

Ref initRfidRead(const Call& c) {
    // The constructor takes a single field but the attribute is a list, so callers add further
    // fields by appending to bit_fields.
    setAttrs(c[0], {{"props", c[1]}, {"bit_fields", fieldList(c[2]).get()}});
    buildRfidRead(c[0]);
    return pyrt::none();
}

Object buildVerify(PyObject* self) {
    auto verify = std::make_shared<tarnkit::Verify>();
    verify->setFieldTag(textOf(self, "field_tag"));
    verify->setReportFormat(numberOf(self, "report_format"));
    verify->setHeader(textOf(self, "header"));
    verify->setTrailer(textOf(self, "trailer"));
    return verify;
}

// The header and trailer start empty: the C++ writer then writes "<tag>: " and the printer's \r\n.
Ref initVerify(const Call& c) {
    Ref empty = pyrt::str("");
    // Both attributes can share one object because Python strings are immutable; assigning a new
    // header does not affect the trailer.
    setAttrs(c[0], {{"field_tag", c[1]}, {"report_format", c[2]}, {"header", empty.get()}, {"trailer", empty.get()}});
    buildVerify(c[0]);
    return pyrt::none();
}

// --- Module ------------------------------------------------------------------------------------

void addClass(pyrt::Module& m, const char* name, const pyrt::Signature& init, pyrt::Body initBody,
              pyrt::Body strBody, std::initializer_list<PyObject*> defaults = {}) {
    // The defaults belong to the last parameters of the signature: two None values for Barcode1D
    // make bcd_type and bcd_props optional and leave SR, SC and data required.
    m.define(m.cls(name).method(init, initBody, defaults).method({"__str__", {{"self"}}, "str"}, strBody));
}

void exec(pyrt::Module& m) {
    // Puts VORNRotation among the module's globals, where unrotated looks it up whenever a text or
    // a barcode without a setup is constructed.
    m.importFrom("VORN", {"VORNRotation"});
    PyObject* none = Py_None;
    using pyrt::Param;
    const Param self{"self"}, SR{"SR", "int"}, SC{"SC", "int"}, data{"data", "str"};

    // The constructor bodies read their arguments by position, with self at 0, so reordering or
    // inserting a parameter in any of these signatures means changing the c[...] indices in the
    // matching body.
    addClass(m, "Scale",
             {"__init__", {self, {"units", "VORNScaleUnits"}, {"horz_resolution", "int"}, {"vert_resolution", "int"}}},
             initScale, render<buildScale>);
    // Box and Line take the same arguments; the template argument alone decides which C++ shape is
    // built and whether RD exists.
    const std::vector<Param> shape{self, {"LT", "int"}, SR, SC, {"ER", "int"}, {"EC", "int"}};
    addClass(m, "Box", {"__init__", shape}, initShape<tarnkit::Box>, render<buildShape<tarnkit::Box>>);
    addClass(m, "Line", {"__init__", shape}, initShape<tarnkit::Line>, render<buildShape<tarnkit::Line>>);
    addClass(m, "Alphanumeric", {"__init__", {self, SR, SC, {"VE", "int"}, {"HE", "int"}, data}}, initText,
             render<buildText>);
    addClass(m, "Barcode1D",
             {"__init__", {self, SR, SC, data, {"bcd_type", "VORNBarcodeType1D"}, {"bcd_props", "Barcode1DProperties"}}},
             initBarcode1D, render<buildBarcode1D>, {none, none});
    addClass(m, "Barcode2D",
             {"__init__", {self, SR, SC, data, {"bcd_type", "VORNBarcodeType2D"}, {"bcd_props", "Barcode2DProperties"}}},
             initBarcode2D, render<buildBarcode2D>, {none, none});
    // All six parameters after self are optional to the signature, so it is initRfidWrite that
    // decides which combinations are valid.
    addClass(m, "RfidWrite",
             {"__init__",
              {self, {"props", "RfidWriteProperties"}, {"bit_fields", "RfidWriteBitField"},
               {"mem_bank", "VORNRfidMemBlock"}, {"data_format", "VORNRfidFormat"}, {"bit_count", "int"}, data}},
             initRfidWrite, render<buildRfidWrite>, {none, none, none, none, none, none});
    addClass(m, "RfidRead",
             {"__init__", {self, {"props", "RfidReadProperties"}, {"first_bit_fields", "RfidReadBitField"}}},
             initRfidRead, render<buildRfidRead>, {none, none});
    addClass(m, "Verify", {"__init__", {self, {"field_tag", "str"}, {"report_format", "VORNRfidFormat"}}}, initVerify,
             render<buildVerify>);
}

}  // namespace

PYRT_MODULE(VornInterfaces, exec)
