// Quorvi.LabelMaker.VORN.Stackwright: the PDF417 encoder for Python over the C++ encoder core.
//
// The encoder's state is the 26 plain instance attributes; each method reads the attributes it
// needs into a core state, runs the core step and writes back what changed (also when the step
// raises). Calls between methods go through the instance, so a subclass's override is used; the
// whole-data and whole-matrix steps run in the core at once while none of the steps they would
// call is overridden.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "pyrt/Class.h"
#include "pyrt/Exceptions.h"
#include "pyrt/Module.h"
#include "pyrt/Traceback.h"
#include "tarnkit/labelmaker/stackwright/StackwrightCore.h"
#include "tarnkit/labelmaker/stackwright/StackwrightTables.h"
#include "tarnkit/support/Exception.h"

using pyrt::Call;
using pyrt::Ref;
namespace core = tarnkit::stackwright;

namespace {

constexpr char kPath[] = "LabelMaker/VORN/Stackwright";
constexpr core::Rules kRules{.charsetNameEndsAtNumber = true, .ratioRoundsHalfToEven = true};

// --- Module state (one interpreter per process; references held for its life) ---------------

// The instance attributes, in the order the constructor creates them.
enum Attr {
    ENCODING_CONTROL, ERROR_CORRECTION, NARROW_BAR_WIDTH, ROW_HEIGHT, QUIET_ZONE, DEFAULT_DATA_COLUMNS,
    GLI_CHARACTER_SET, GLI_USER_DEFINED, GLI_GENERAL_PURPOSE, DATA_CODEWORDS, BARCODE_DATA_POS,
    BARCODE_DATA_LENGTH, BARCODE_BINARY_DATA, ENCODING_MODE, TEXT_ENCODING_MODE, ERROR_CORRECTION_LEVEL,
    ERROR_CORRECTION_LENGTH, DATA_ROWS, DATA_COLUMNS, BAR_COLUMNS, IMAGE_WIDTH, IMAGE_HEIGHT, MATRIX,
    BARCODE_STRING_DATA, ERR_CORR_CODEWORDS, GLI_CHARACTER_SET_NO, ATTR_COUNT
};
constexpr const char* kAttrNames[ATTR_COUNT] = {
    "encoding_control", "error_correction", "narrow_bar_width", "row_height", "quiet_zone",
    "default_data_columns", "global_label_id_character_set", "global_label_id_user_defined",
    "global_label_id_general_purpose", "data_codewords", "barcode_data_pos", "barcode_data_length",
    "barcode_binary_data", "encoding_mode", "text_encoding_mode", "error_correction_level",
    "error_correction_length", "data_rows", "data_columns", "bar_columns", "image_width", "image_height",
    "pdf417_barcode_matrix", "barcode_string_data", "err_corr_codewords", "_global_label_id_character_set_no"};

// The methods that other methods call through the instance (names made once).
enum Step {
    COUNT_DIGITS, COUNT_TEXT, COUNT_BYTES, COUNT_PUNCTUATION, ENCODE_NUMERIC, ENCODE_TEXT, ENCODE_BYTE,
    CALCULATE_ERROR_CORRECTION, CODEWORD_TO_MODULES, SET_IMAGE_SIZE, SET_SIZE, DATA_ENCODING, SET_LEVEL,
    ENCODE_BINARY, IANA, CREATE_MATRIX, STEP_COUNT
};
constexpr const char* kStepNames[STEP_COUNT] = {
    "count_digits", "count_text", "count_bytes", "count_punctuation_with_current_text_count",
    "encode_numeric_segment", "encode_text_segment", "encode_byte_segment", "calculate_error_correction",
    "codeword_to_modules", "set_image_width_and_height", "set_data_rows_and_columns", "data_encoding",
    "set_error_correction_level", "encode_with_binary_data", "_iana_charset_to_encoding", "create_barcode_matrix"};

struct State {
    PyObject* attr[ATTR_COUNT] = {};
    PyObject* step[STEP_COUNT] = {};      // method names
    PyObject* original[STEP_COUNT] = {};  // the module's own functions
    PyObject* control[3] = {};
    PyObject* level[13] = {};
    PyObject* mode[3] = {};
    PyObject* textMode[6] = {};
    PyObject* levelClass = nullptr;
    PyObject* codeword[929] = {};  // the ints 0..928
    PyObject* pattern[3][929] = {};
    PyObject* fact900[5] = {};
    // The last exact bytes object read as data, and its copy for the core: kept while one
    // data_encoding runs, so the steps it calls through the instance copy the data once.
    PyObject* dataObject = nullptr;
    std::shared_ptr<const tarnkit::Bytes> data;
};
State g;

PyObject* keep(Ref r) { return r.release(); }

// --- Small helpers --------------------------------------------------------------------------

Ref get(PyObject* self, Attr a) { return Ref::steal(PyObject_GetAttr(self, g.attr[a])); }
void set(PyObject* self, Attr a, PyObject* value) { pyrt::check(PyObject_SetAttr(self, g.attr[a], value)); }

Ref number(long long v) {
    if (v >= 0 && v < 929) return Ref::borrow(g.codeword[v]);
    return pyrt::integer(v);
}
void setInt(PyObject* self, Attr a, long long v) { set(self, a, number(v).get()); }

// An attribute the core needs as a whole number (ints and bools; other values raise TypeError).
std::int32_t int32(PyObject* value) {
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (v == -1 && PyErr_Occurred()) throw pyrt::Error{};
    if (overflow || v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        pyrt::fail(PyExc_OverflowError, "Python int too large to convert to C int");
    return static_cast<std::int32_t>(v);
}
std::int32_t int32Attr(PyObject* self, Attr a) { return int32(get(self, a).get()); }

// The value of an enumeration member among `members`, or -1 for any other value.
int memberIndex(PyObject* value, PyObject* const* members, int count) {
    for (int i = 0; i < count; ++i)
        if (value == members[i]) return i;
    return -1;
}

// self.<step>(*args)
Ref call(PyObject* self, Step s, std::initializer_list<PyObject*> args = {}) {
    PyObject* stack[5] = {self};
    std::copy(args.begin(), args.end(), stack + 1);
    return Ref::steal(PyObject_VectorcallMethod(g.step[s], stack, 1 + args.size(), nullptr));
}

// Whether self.<step> is the module's own method (not overridden in a subclass or the instance).
bool own(PyObject* self, Step s) {
    Ref method = Ref::steal(PyObject_GetAttr(self, g.step[s]));
    return PyMethod_Check(method.get()) && PyMethod_GET_FUNCTION(method.get()) == g.original[s] &&
           PyMethod_GET_SELF(method.get()) == self;
}

// Runs a core step whose refusal stands for an index outside a list (the lookups of codewords,
// rows and pixels): IndexError with the core's reason. Other refusals go through the module's
// translation (see exec).
template <class F>
auto indexing(F&& f) -> decltype(f()) {
    try {
        return f();
    } catch (const tarnkit::Exception& e) {
        pyrt::raise(PyExc_IndexError, e.reason());
    }
}

// Runs a core step, then writes back what it changed, also when it raises (which goes on).
template <class Step, class WriteBack>
void writingBack(Step&& step, WriteBack&& writeBack) {
    try {
        step();
    } catch (const tarnkit::Exception&) {
        writeBack();
        throw;
    } catch (const pyrt::Error&) {  // from a step the instance overrides
        pyrt::Caught raised = pyrt::Caught::fetch();
        writeBack();
        raised.reraise();
    }
    writeBack();
}

// The input bytes: a bytes-like object, or a sequence of byte values.
std::shared_ptr<const tarnkit::Bytes> bytesOf(PyObject* obj) {
    if (obj == g.dataObject && PyBytes_CheckExact(obj)) return g.data;
    auto out = std::make_shared<tarnkit::Bytes>();
    if (PyObject_CheckBuffer(obj)) {
        Py_buffer view;
        pyrt::check(PyObject_GetBuffer(obj, &view, PyBUF_SIMPLE));
        const auto* p = static_cast<const std::uint8_t*>(view.buf);
        out->assign(p, p + view.len);
        PyBuffer_Release(&view);
    } else {
        Ref items = Ref::steal(PySequence_Fast(obj, "barcode data must be bytes"));
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
        out->reserve(static_cast<std::size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            const long v = PyLong_AsLong(PySequence_Fast_GET_ITEM(items.get(), i));
            if (v == -1 && PyErr_Occurred()) throw pyrt::Error{};
            if (v < 0 || v > 255) pyrt::fail(PyExc_ValueError, "bytes must be in range(0, 256)");
            out->push_back(static_cast<std::uint8_t>(v));
        }
    }
    if (PyBytes_CheckExact(obj)) {
        Py_XSETREF(g.dataObject, Py_NewRef(obj));
        g.data = out;
    }
    return out;
}

// The position and data of the segment steps.
core::EncoderState segmentState(PyObject* self) {
    core::EncoderState s;
    s.barcodeBinaryData = bytesOf(get(self, BARCODE_BINARY_DATA).get());
    s.barcodeDataLength = static_cast<std::int32_t>(s.barcodeBinaryData->size());
    s.barcodeDataPos = int32Attr(self, BARCODE_DATA_POS);
    const int mode = memberIndex(get(self, ENCODING_MODE).get(), g.mode, 3);
    // A mode the core does not know counts as neither text nor numeric: the byte steps latch.
    s.encodingMode = mode < 0 ? tarnkit::EncodingMode::BYTE : static_cast<tarnkit::EncodingMode>(mode);
    const int text = memberIndex(get(self, TEXT_ENCODING_MODE).get(), g.textMode, 6);
    s.textEncodingMode = text < 0 ? tarnkit::TextEncodingMode::UPPER : static_cast<tarnkit::TextEncodingMode>(text);
    return s;
}

void appendCodewords(PyObject* self, const std::vector<std::int32_t>& codewords, std::size_t from = 0) {
    Ref list = get(self, DATA_CODEWORDS);
    for (std::size_t i = from; i < codewords.size(); ++i) {
        Ref v = number(codewords[i]);
        if (PyList_CheckExact(list.get())) pyrt::check(PyList_Append(list.get(), v.get()));
        else pyrt::callMethod(list.get(), "append", {v.get()});
    }
}

// Writes back what a segment step changed, then raises what it raised.
template <class F>
void segment(PyObject* self, core::EncoderState& s, F&& step) {
    const tarnkit::EncodingMode modeBefore = s.encodingMode;
    const tarnkit::TextEncodingMode textBefore = s.textEncodingMode;
    auto writeBack = [&] {
        appendCodewords(self, s.dataCodewords);
        setInt(self, BARCODE_DATA_POS, s.barcodeDataPos);
        if (s.encodingMode != modeBefore) set(self, ENCODING_MODE, g.mode[static_cast<int>(s.encodingMode)]);
        if (s.textEncodingMode != textBefore)
            set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(s.textEncodingMode)]);
    };
    writingBack(step, writeBack);
}

// A count argument of a segment step (an int).
long long countArg(PyObject* count) {
    const long long n = PyLong_AsLongLong(count);
    if (n == -1 && PyErr_Occurred()) throw pyrt::Error{};
    return n;
}

Ref newList(Py_ssize_t n) { return Ref::steal(PyList_New(n)); }
// A list of n references to item.
Ref filledList(Py_ssize_t n, PyObject* item) {
    Ref list = newList(n);
    for (Py_ssize_t i = 0; i < n; ++i) PyList_SET_ITEM(list.get(), i, Py_NewRef(item));
    return list;
}

// --- Settings -------------------------------------------------------------------------------

// The whole number a numeric setter takes: ints and bools; a value that cannot be compared with
// an int raises the comparison's TypeError, any other number the setter's ValueError.
std::optional<std::int32_t> setterNumber(PyObject* value) {
    if (!PyLong_Check(value)) {
        Ref probe = Ref::steal(PyObject_RichCompare(g.codeword[0], value, Py_LE));
        return std::nullopt;
    }
    int overflow = 0;
    const long long v = PyLong_AsLongLongAndOverflow(value, &overflow);
    if (v == -1 && PyErr_Occurred()) throw pyrt::Error{};
    // Far outside every range: any value beyond 32 bits is refused as out of range.
    if (overflow || v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}

// The checked setting, stored as given: the core checks a copy of the settings that bear on it.
template <class Check>
core::EncoderState checkSetting(PyObject* self, PyObject* value, const char* message, Check check) {
    core::EncoderState s;
    s.narrowBarWidth = int32Attr(self, NARROW_BAR_WIDTH);
    s.rowHeight = int32Attr(self, ROW_HEIGHT);
    s.quietZone = int32Attr(self, QUIET_ZONE);
    const auto v = setterNumber(value);
    if (!v) pyrt::raise(PyExc_ValueError, message);
    check(s, *v);
    return s;
}

Ref init(const Call& c) {
    PyObject* self = c[0];
    PyObject* values[ATTR_COUNT] = {
        g.control[0], g.level[10], g.codeword[2], g.codeword[6], g.codeword[4], g.codeword[3], Py_None,
        g.codeword[0], g.codeword[0], nullptr, g.codeword[0], g.codeword[0], Py_None, g.mode[1],
        g.textMode[0], g.level[10], g.codeword[0], g.codeword[0], g.codeword[0], g.codeword[0],
        g.codeword[0], g.codeword[0], Py_None, nullptr, nullptr, g.codeword[0]};
    Ref empty = pyrt::str("");
    for (int a = 0; a < ATTR_COUNT; ++a) {
        if (a == DATA_CODEWORDS || a == ERR_CORR_CODEWORDS) set(self, Attr(a), newList(0).get());
        else if (a == BARCODE_STRING_DATA) set(self, Attr(a), empty.get());
        else set(self, Attr(a), values[a]);
    }
    return pyrt::none();
}

Ref versionNumber(const Call& c) {
    return pyrt::getAttr(c.global("Stackwright").get(), "VersionNumber");
}

Ref totalLength(const Call& c) {
    PyObject* self = c[0];
    Ref length = Ref::steal(PyLong_FromSsize_t(pyrt::length(get(self, DATA_CODEWORDS).get())));
    return Ref::steal(PyNumber_Add(length.get(), get(self, ERROR_CORRECTION_LENGTH).get()));
}

Ref aspect1to2Column(const Call& c) {
    Ref total = pyrt::getAttr(c[0], "total_length");
    long long t = 0;
    if (PyLong_Check(total.get())) {
        int overflow = 0;
        t = PyLong_AsLongLongAndOverflow(total.get(), &overflow);
        if (overflow) t = overflow > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    } else {
        // A real total: it lies at or below a whole threshold exactly when its ceiling does.
        const double d = PyFloat_AsDouble(total.get());
        if (d == -1.0 && PyErr_Occurred()) throw pyrt::Error{};
        t = std::isnan(d) || d > 1e18 ? std::numeric_limits<long long>::max() : d < -1e18 ? -1 : static_cast<long long>(std::ceil(d));
    }
    return number(core::aspect1to2ColumnFor(t));
}

Ref setEncodingControl(const Call& c) {
    for (PyObject* member : g.control) {
        if (pyrt::check(PyObject_RichCompareBool(c[1], member, Py_EQ))) {
            set(c[0], ENCODING_CONTROL, c[1]);
            return pyrt::none();
        }
    }
    pyrt::raise(PyExc_ValueError, "PDF417 Encoding control must be Auto, ByteOnly or TextAndByte. Default is Auto.");
}

Ref setErrorCorrection(const Call& c) {
    PyObject* value = c[1];
    if (memberIndex(value, g.level, 13) < 0) {
        // A value equal to a member's value (the ints 0 to 12) stands for that member.
        Ref member = Ref::maybe(PyObject_CallOneArg(g.levelClass, value));
        if (!member) {
            pyrt::Caught caught = pyrt::Caught::fetch();
            if (!caught.matches(PyExc_Exception)) caught.reraise();
            pyrt::raise(PyExc_ValueError, "PDF417 Error correction request is invalid. Default is Auto normal.");
        }
        set(c[0], ERROR_CORRECTION, member.get());
        return pyrt::none();
    }
    set(c[0], ERROR_CORRECTION, value);
    return pyrt::none();
}

constexpr char kNarrowBarWidth[] = "PDF417 Narrow bar width must be one or more. Default is two.";
constexpr char kRowHeight[] = "PDF417 Row height must be at least 3 times the narrow bar width. Default is six.";
constexpr char kQuietZone[] = "PDF417 Quiet zone must be at least 2 times the narrow bar width. Default is four.";
constexpr char kDefaultDataColumns[] = "PDF417 Default data columns must be 1 to 30. Default is three.";
constexpr char kUserDefined[] =
    "PDF417 Global label identifier user defined value. Must be 810900 to 811799 or zero. "
    "Default is not used or zero value.";
constexpr char kGeneralPurpose[] =
    "PDF417 Global label identifier general purpose value. Must be 900 to 810899 or zero. "
    "Default is not used or zero value.";

// A numeric setter: the core checks (the narrow bar width lifts the row height and the quiet
// zone), the value is stored as given, and a geometry setting recomputes the image size.
template <Attr A, const char* Message, auto Check, bool Geometry>
Ref numericSetter(const Call& c) {
    PyObject* self = c[0];
    const std::int32_t rowHeight = int32Attr(self, ROW_HEIGHT), quietZone = int32Attr(self, QUIET_ZONE);
    const auto s = checkSetting(self, c[1], Message, Check);
    set(self, A, c[1]);
    if constexpr (A == NARROW_BAR_WIDTH) {
        if (s.rowHeight != rowHeight) setInt(self, ROW_HEIGHT, s.rowHeight);
        if (s.quietZone != quietZone) setInt(self, QUIET_ZONE, s.quietZone);
    }
    if (Geometry) call(self, SET_IMAGE_SIZE);
    return pyrt::none();
}

Ref setGlobalLabelIdCharacterSet(const Call& c) {
    PyObject* self = c[0];
    PyObject* name = c[1];
    if (name == Py_None || !pyrt::truth(pyrt::callMethod(name, "strip").get())) {
        set(self, GLI_CHARACTER_SET, Py_None);
        return pyrt::none();
    }
    std::optional<int> part;
    Py_ssize_t size = 0;
    if (const char* text = PyUnicode_Check(name) ? PyUnicode_AsUTF8AndSize(name, &size) : nullptr)
        part = core::charsetPart(std::string(text, static_cast<std::size_t>(size)), kRules);
    PyErr_Clear();  // a name that is no UTF-8 is no character-set name
    if (!part)
        pyrt::raise(PyExc_ValueError,
                    "PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). Default is ISO-8859-1.");
    set(self, GLI_CHARACTER_SET, name);
    setInt(self, GLI_CHARACTER_SET_NO, *part + 2);
    return pyrt::none();
}

Ref ianaCharsetToEncoding(const Call& c) {
    Ref module = Ref::steal(PyImport_ImportModule("encodings.aliases"));
    Ref aliases = pyrt::getAttr(module.get(), "aliases");
    Ref key = pyrt::callMethod(c[0], "lower");
    return pyrt::callMethod(aliases.get(), "get", {key.get(), c[0]});
}

Ref setImageWidthAndHeight(const Call& c) {
    PyObject* self = c[0];
    auto op = [](PyObject* r) { return Ref::steal(r); };
    Ref two = number(2), four = number(4), one = number(1);
    Ref modules = pyrt::getAttr(self, "ModulesInCodeword");
    Ref columns = op(PyNumber_Add(get(self, DATA_COLUMNS).get(), four.get()));
    Ref bars = op(PyNumber_Add(op(PyNumber_Multiply(modules.get(), columns.get())).get(), one.get()));
    set(self, BAR_COLUMNS, bars.get());
    Ref margins = op(PyNumber_Multiply(two.get(), get(self, QUIET_ZONE).get()));
    Ref width = op(PyNumber_Multiply(get(self, NARROW_BAR_WIDTH).get(), get(self, BAR_COLUMNS).get()));
    set(self, IMAGE_WIDTH, op(PyNumber_Add(width.get(), margins.get())).get());
    margins = op(PyNumber_Multiply(two.get(), get(self, QUIET_ZONE).get()));
    Ref height = op(PyNumber_Multiply(get(self, ROW_HEIGHT).get(), get(self, DATA_ROWS).get()));
    set(self, IMAGE_HEIGHT, op(PyNumber_Add(height.get(), margins.get())).get());
    return pyrt::none();
}

// --- Encoding -------------------------------------------------------------------------------

Ref encodeWithStringData(const Call& c) {
    PyObject* self = c[0];
    PyObject* text = c[1];
    if (!pyrt::truth(text)) pyrt::raise(PyExc_ValueError, "PDF417 Input barcode data string is null or empty.");
    set(self, BARCODE_STRING_DATA, text);
    Ref name = get(self, GLI_CHARACTER_SET);
    if (!PyUnicode_Check(name.get()) || PyUnicode_GET_LENGTH(name.get()) == 0) name = pyrt::str("ISO-8859-1");
    Ref codec = call(self, IANA, {name.get()});
    Ref bytes = pyrt::callMethod(text, "encode", {codec.get()});
    call(self, ENCODE_BINARY, {bytes.get()});
    return pyrt::none();
}

Ref encodeWithBinaryData(const Call& c) {
    PyObject* self = c[0];
    set(self, MATRIX, Py_None);
    setInt(self, DATA_ROWS, 0);
    setInt(self, DATA_COLUMNS, 0);
    if (!pyrt::truth(c[1])) pyrt::raise(PyExc_ValueError, "PDF417 Input binary barcode data is null or empty");
    set(self, BARCODE_BINARY_DATA, c[1]);
    call(self, DATA_ENCODING);
    call(self, SET_LEVEL);
    core::EncoderState s;
    s.dataCodewords.resize(static_cast<std::size_t>(pyrt::length(get(self, DATA_CODEWORDS).get())));
    s.errorCorrectionLength = int32Attr(self, ERROR_CORRECTION_LENGTH);
    s.defaultDataColumns = int32Attr(self, DEFAULT_DATA_COLUMNS);
    const core::SymbolSize size = core::automaticSize(s);
    call(self, SET_SIZE, {number(size.rows).get(), number(size.columns).get()});
    return pyrt::none();
}

// The settings the header codewords and the compaction modes come from.
core::EncoderState encodingState(PyObject* self) {
    core::EncoderState s = segmentState(self);
    const int control = memberIndex(get(self, ENCODING_CONTROL).get(), g.control, 3);
    // Any other value is neither AUTO nor BYTE_ONLY: text and byte compaction only.
    s.encodingControl = control < 0 ? tarnkit::EncodingControl::TEXT_AND_BYTE : static_cast<tarnkit::EncodingControl>(control);
    Ref charset = get(self, GLI_CHARACTER_SET);
    if (PyUnicode_Check(charset.get()) && PyUnicode_GET_LENGTH(charset.get()) > 0)
        s.globalLabelIDCharacterSet = pyrt::utf8(charset.get());
    s.globalLabelIDUserDefined = int32Attr(self, GLI_USER_DEFINED);
    s.globalLabelIDGeneralPurpose = int32Attr(self, GLI_GENERAL_PURPOSE);
    return s;
}

// Drops the copy of the data when data_encoding ends: the caller's data is not kept beyond it.
struct DataCopyScope {
    ~DataCopyScope() {
        Py_CLEAR(g.dataObject);
        g.data.reset();
    }
};

Ref dataEncoding(const Call& c) {
    PyObject* self = c[0];
    DataCopyScope scope;
    core::EncoderState s = encodingState(self);
    bool whole = true;
    for (int step = COUNT_DIGITS; step <= ENCODE_BYTE; ++step) whole = whole && own(self, Step(step));
    auto writeBack = [&](bool all) {
        Ref list = newList(0);
        set(self, DATA_CODEWORDS, list.get());
        appendCodewords(self, s.dataCodewords);
        if (!all) return;
        setInt(self, BARCODE_DATA_POS, s.barcodeDataPos);
        setInt(self, BARCODE_DATA_LENGTH, s.barcodeDataLength);
        set(self, ENCODING_MODE, g.mode[static_cast<int>(s.encodingMode)]);
        set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(s.textEncodingMode)]);
    };
    if (whole) {
        // None of the steps is overridden: the core runs them all.
        s.barcodeDataPos = 0;
        writingBack([&] { core::dataEncoding(s); }, [&] { writeBack(true); });
        return pyrt::none();
    }
    core::writeHeaderCodewords(s);
    writeBack(false);
    setInt(self, BARCODE_DATA_POS, 0);
    setInt(self, BARCODE_DATA_LENGTH, s.barcodeDataLength);
    Ref length = number(s.barcodeDataLength);
    if (s.encodingControl == tarnkit::EncodingControl::BYTE_ONLY) {
        call(self, ENCODE_BYTE, {length.get()});
        return pyrt::none();
    }
    set(self, ENCODING_MODE, g.mode[static_cast<int>(tarnkit::EncodingMode::TEXT)]);
    set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(tarnkit::TextEncodingMode::UPPER)]);
    auto atLeast = [](const Ref& count, int n) {
        return pyrt::check(PyObject_RichCompareBool(count.get(), number(n).get(), Py_GE)) != 0;
    };
    while (pyrt::check(PyObject_RichCompareBool(get(self, BARCODE_DATA_POS).get(),
                                                get(self, BARCODE_DATA_LENGTH).get(), Py_LT))) {
        if (s.encodingControl == tarnkit::EncodingControl::AUTO) {
            Ref digits = call(self, COUNT_DIGITS);
            if (atLeast(digits, core::kNumericRunMin)) {
                call(self, ENCODE_NUMERIC, {digits.get()});
                continue;
            }
        }
        Ref text = call(self, COUNT_TEXT);
        if (atLeast(text, core::kTextRunMin)) {
            call(self, ENCODE_TEXT, {text.get()});
            continue;
        }
        call(self, ENCODE_BYTE, {call(self, COUNT_BYTES).get()});
    }
    return pyrt::none();
}

// The counters read the data up to barcode_data_length.
core::EncoderState counterState(PyObject* self) {
    core::EncoderState s = segmentState(self);
    s.barcodeDataLength = int32Attr(self, BARCODE_DATA_LENGTH);
    return s;
}

Ref countDigits(const Call& c) { return number(core::countDigits(counterState(c[0]))); }
Ref countText(const Call& c) { return number(core::countText(counterState(c[0]))); }
Ref countBytes(const Call& c) { return number(core::countBytes(counterState(c[0]))); }

Ref countPunctuation(const Call& c) {
    if (countArg(c[1]) <= 0) return number(0);
    const core::EncoderState s = segmentState(c[0]);
    return number(core::punctuationRunAt(s, s.barcodeDataPos) ? 3 : 0);
}

// Where a compaction step stops before its count: the exception it then raises, after what it
// wrote up to there has been written back.
struct Stop {
    PyObject* type = nullptr;
    const char* message = nullptr;
};
Stop pastTheData() { return {PyExc_IndexError, "index out of range"}; }

// A compaction step over the next `count` bytes: step(state, count, bytes left) runs on the core
// state, what it changed is written back, then the Stop it returned is raised. A count of 0 or
// less writes the step's latch alone; a count past the data writes what the bytes there give.
template <class Step>
Ref compaction(const Call& c, Step&& step) {
    PyObject* self = c[0];
    core::EncoderState s = segmentState(self);
    const long long n = countArg(c[1]);
    if (s.barcodeDataPos < 0 || s.barcodeDataPos > s.barcodeDataLength) pyrt::fail(PyExc_IndexError, "index out of range");
    const long long left = s.barcodeDataLength - s.barcodeDataPos;
    Stop stop;
    segment(self, s, [&] { stop = step(s, n, left); });
    if (stop.type) pyrt::fail(stop.type, stop.message);
    return pyrt::none();
}

std::int32_t count32(long long n) { return static_cast<std::int32_t>(n); }

Ref encodeNumericSegment(const Call& c) {
    return compaction(c, [](core::EncoderState& s, long long n, long long left) {
        // Past the data: the groups of 44 digits before the end are written.
        const long long done = n > left ? left / 44 * 44 : n;
        if (done > 0) {
            core::encodeNumericSegment(s, count32(done));
        } else {
            s.dataCodewords.push_back(core::kLatchNumeric);
            s.encodingMode = tarnkit::EncodingMode::NUMERIC;
        }
        return n > left ? pastTheData() : Stop{};
    });
}

bool isTextByte(std::uint8_t b) { return b == '\t' || b == '\n' || b == '\r' || (b >= 32 && b <= 126); }

Ref encodeTextSegment(const Call& c) {
    PyObject* self = c[0];
    // The punctuation look-ahead through the instance when a subclass overrides it; it reads the
    // position after the byte just taken.
    core::PunctuationLookahead lookahead;
    if (!own(self, COUNT_PUNCTUATION)) {
        lookahead = [self](const core::EncoderState& s, std::int32_t remaining) -> std::int32_t {
            setInt(self, BARCODE_DATA_POS, s.barcodeDataPos + 1);
            Ref result = call(self, COUNT_PUNCTUATION, {number(remaining).get()});
            return pyrt::check(PyObject_RichCompareBool(result.get(), g.codeword[0], Py_GT));
        };
    }
    return compaction(c, [&lookahead](core::EncoderState& s, long long n, long long left) {
        // The bytes up to the first that is no text byte, or to the end of the data.
        const std::uint8_t* d = s.barcodeBinaryData->data() + s.barcodeDataPos;
        const long long reach = n < left ? n : left;
        long long k = 0;
        while (k < reach && isTextByte(d[k])) ++k;
        const bool latch = s.encodingMode != tarnkit::EncodingMode::TEXT;
        if (k > 0) {
            core::encodeTextSegment(s, count32(k), lookahead);
        } else if (latch) {
            s.dataCodewords.push_back(core::kLatchText);
            s.encodingMode = tarnkit::EncodingMode::TEXT;
            s.textEncodingMode = tarnkit::TextEncodingMode::UPPER;
        }
        if (k >= n) return Stop{};
        // Stopped: the values of the bytes taken are dropped, the latch stays.
        s.dataCodewords.resize(latch ? 1 : 0);
        if (k == left) return pastTheData();
        s.barcodeDataPos += 1;  // the byte that has no value was taken
        if (d[k] > 127) return Stop{PyExc_IndexError, "list index out of range"};
        return Stop{PyExc_RuntimeError, s.textEncodingMode == tarnkit::TextEncodingMode::LOWER ? "Program error: Text lower submode."
                                         : s.textEncodingMode == tarnkit::TextEncodingMode::MIXED ? "Program error: Text mixed submode."
                                                                                                : "Program error: Text upper submode."};
    });
}

Ref encodeByteSegment(const Call& c) {
    return compaction(c, [](core::EncoderState& s, long long n, long long left) {
        if (n == 1 && s.encodingMode == tarnkit::EncodingMode::TEXT) {
            // The shift, and the byte when there is one.
            if (left > 0) core::encodeByteSegment(s, 1);
            else s.dataCodewords.push_back(core::kShiftByte);
            return left > 0 ? Stop{} : pastTheData();
        }
        // Past the data: the groups of six before the end, and then the single bytes there.
        const long long done = n <= left ? n : n / 6 > left / 6 ? left / 6 * 6 : left;
        s.encodingMode = tarnkit::EncodingMode::BYTE;  // a latch whatever the mode, even for one byte
        if (done > 0) core::encodeByteSegment(s, count32(done));
        else s.dataCodewords.push_back(0);
        // The latch counts the whole run (a count of 0 or less is a multiple of 6 when n is).
        s.dataCodewords[0] = n % 6 == 0 ? core::kLatchByteMultipleOf6 : core::kLatchByte;
        return n > left ? pastTheData() : Stop{};
    });
}

// --- Error correction -----------------------------------------------------------------------

Ref setErrorCorrectionLevel(const Call& c) {
    PyObject* self = c[0];
    core::EncoderState s;
    const int request = memberIndex(get(self, ERROR_CORRECTION).get(), g.level, 13);
    // Any other value takes the automatic path without adjustment.
    s.errorCorrection = static_cast<tarnkit::ErrorCorrectionLevel>(request < 0 ? 10 : request);
    s.dataCodewords.resize(static_cast<std::size_t>(pyrt::length(get(self, DATA_CODEWORDS).get())));
    core::setErrorCorrectionLevel(s);
    set(self, ERROR_CORRECTION_LEVEL, g.level[static_cast<int>(s.errorCorrectionLevel)]);
    setInt(self, ERROR_CORRECTION_LENGTH, s.errorCorrectionLength);
    return pyrt::none();
}

// The fixed level 0..8 of the current encoding; IndexError for any other, as the coefficient
// lookup of an automatic level fails.
tarnkit::ErrorCorrectionLevel fixedLevel(PyObject* self) {
    const int level = memberIndex(get(self, ERROR_CORRECTION_LEVEL).get(), g.level, 13);
    if (level < 0 || level > 8) pyrt::fail(PyExc_IndexError, "list index out of range");
    return static_cast<tarnkit::ErrorCorrectionLevel>(level);
}

std::vector<std::int32_t> intList(PyObject* list) {
    Ref items = Ref::steal(PySequence_Fast(list, "codewords must be a list"));
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
    std::vector<std::int32_t> out(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) out[static_cast<std::size_t>(i)] = int32(PySequence_Fast_GET_ITEM(items.get(), i));
    return out;
}

Ref calculateErrorCorrection(const Call& c) {
    PyObject* list = c[1];
    const tarnkit::ErrorCorrectionLevel level = fixedLevel(c[0]);
    const std::size_t k = tarnkit::StackwrightTables::errorCorrectionTables()[static_cast<std::size_t>(level)].size();
    std::vector<std::int32_t> grid = intList(list);
    const std::size_t given = grid.size();
    if (grid.empty()) pyrt::fail(PyExc_IndexError, "list index out of range");
    const std::size_t n = grid[0] < 0 ? 0 : static_cast<std::size_t>(grid[0]);
    // A list too short for the codewords is filled as far as it reaches.
    if (n + k > grid.size()) grid.resize(n + k);
    core::calculateErrorCorrection(grid, level);
    for (std::size_t j = n; j < n + k; ++j) {
        if (j >= given) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
        pyrt::check(PySequence_SetItem(list, static_cast<Py_ssize_t>(j), number(grid[j]).get()));
    }
    return pyrt::none();
}

// --- Matrix and pixels ----------------------------------------------------------------------

Ref codewordToModules(const Call& c) {
    const std::int32_t row = int32(c[1]);
    const long long codeword = countArg(c[3]);
    if (codeword < 0 || codeword > 928) pyrt::fail(PyExc_IndexError, "list index out of range");
    const std::uint16_t bits = core::kSymbolPatterns[static_cast<std::size_t>(((row % 3) + 3) % 3)][static_cast<std::size_t>(codeword)];
    Ref cells = Ref::steal(PyObject_GetItem(c[4], c[1]));
    const long long col = countArg(c[2]);
    for (int i = 0; i <= 15; ++i) {
        if (i == 0 || (bits >> (15 - i)) & 1) {
            Ref index = pyrt::integer(col + i);
            pyrt::check(PyObject_SetItem(cells.get(), index.get(), Py_True));
        }
    }
    return pyrt::none();
}

// Rows of cells (0 light, else dark) as new lists of bool. A row equal to the one before is
// copied from it; the references to True and False are counted once per row.
Ref boolRows(const std::uint8_t* cells, std::int32_t rows, std::int32_t width) {
    PyObject* const values[2] = {Py_False, Py_True};
    Ref out = newList(rows);
    const std::uint8_t* previous = nullptr;
    PyObject** previousItems = nullptr;
    Py_ssize_t trues = 0;
    for (std::int32_t r = 0; r < rows; ++r, cells += width) {
        Ref list = newList(width);
        PyObject** items = PySequence_Fast_ITEMS(list.get());
        if (previous && std::memcmp(cells, previous, static_cast<std::size_t>(width)) == 0) {
            std::memcpy(items, previousItems, static_cast<std::size_t>(width) * sizeof(PyObject*));
        } else {
            trues = 0;
            for (std::int32_t x = 0; x < width; ++x) {
                items[x] = values[cells[x] != 0];
                trues += cells[x] != 0;
            }
        }
        Py_SET_REFCNT(Py_True, Py_REFCNT(Py_True) + trues);
        Py_SET_REFCNT(Py_False, Py_REFCNT(Py_False) + (width - trues));
        previous = cells;
        previousItems = items;
        PyList_SET_ITEM(out.get(), r, list.release());
    }
    return out;
}

// The matrix drawn through the instance's own error-correction and symbol-character steps.
Ref matrixThroughInstance(PyObject* self, const core::EncoderState& s, std::int32_t level) {
    const std::int32_t rows = s.dataRows, columns = s.dataColumns, e = s.errorCorrectionLength;
    const auto total = static_cast<long long>(rows) * columns;
    const auto dataLength = static_cast<long long>(s.dataCodewords.size());
    if (total < dataLength) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
    Ref grid = filledList(static_cast<Py_ssize_t>(total), g.codeword[0]);
    for (long long i = 0; i < dataLength; ++i)
        pyrt::check(PyList_SetItem(grid.get(), i, number(s.dataCodewords[static_cast<std::size_t>(i)]).release()));
    long long length = dataLength;
    for (long long pads = total - dataLength - e; pads > 0; --pads)
        pyrt::check(PyList_SetItem(grid.get(), length++, number(core::kPad).release()));
    if (total == 0) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
    pyrt::check(PyList_SetItem(grid.get(), 0, number(length).release()));
    call(self, CALCULATE_ERROR_CORRECTION, {grid.get()});

    const std::int32_t bars = int32Attr(self, BAR_COLUMNS);
    const std::int32_t stopCol = bars - 18, rightCol = stopCol - core::kModulesInCodeword;
    Ref matrix = newList(rows);
    for (std::int32_t r = 0; r < rows; ++r) PyList_SET_ITEM(matrix.get(), r, filledList(bars, Py_False).release());
    for (std::int32_t r = 0; r < rows; ++r) {
        PyObject* row = PyList_GET_ITEM(matrix.get(), r);
        static constexpr char kStart[] = "11111111010101000", kStop[] = "111111101000101001";
        for (int i = 0; i < 17; ++i) pyrt::check(PySequence_SetItem(row, i, kStart[i] == '1' ? Py_True : Py_False));
        for (int i = 0; i < 18; ++i) pyrt::check(PySequence_SetItem(row, stopCol + i, kStop[i] == '1' ? Py_True : Py_False));
        const core::RowIndicators ind = core::rowIndicators(r, rows, columns, level);
        Ref rr = number(r);
        call(self, CODEWORD_TO_MODULES, {rr.get(), number(17).get(), number(ind.left).get(), matrix.get()});
        call(self, CODEWORD_TO_MODULES, {rr.get(), number(rightCol).get(), number(ind.right).get(), matrix.get()});
        for (std::int32_t col = 0; col < columns; ++col) {
            Ref cw = Ref::steal(PySequence_GetItem(grid.get(), static_cast<Py_ssize_t>(r) * columns + col));
            call(self, CODEWORD_TO_MODULES, {rr.get(), number(17 * (col + 2)).get(), cw.get(), matrix.get()});
        }
    }
    return matrix;
}

Ref createBarcodeMatrix(const Call& c) {
    PyObject* self = c[0];
    core::EncoderState s;
    s.dataCodewords = intList(get(self, DATA_CODEWORDS).get());
    s.dataRows = int32Attr(self, DATA_ROWS);
    s.dataColumns = int32Attr(self, DATA_COLUMNS);
    s.errorCorrectionLength = int32Attr(self, ERROR_CORRECTION_LENGTH);
    Ref matrix;
    if (own(self, CALCULATE_ERROR_CORRECTION) && own(self, CODEWORD_TO_MODULES)) {
        s.errorCorrectionLevel = fixedLevel(self);
        // A size that cannot hold the codewords, or a codeword without a symbol character.
        const tarnkit::ModuleMatrix& m =
            indexing([&]() -> const tarnkit::ModuleMatrix& { return core::createBarcodeMatrix(s); });
        matrix = boolRows(m.modules.data(), m.rows, m.columns);
    } else {
        const int level = memberIndex(get(self, ERROR_CORRECTION_LEVEL).get(), g.level, 13);
        matrix = matrixThroughInstance(self, s, level);
    }
    set(self, MATRIX, matrix.get());
    return matrix;
}

Ref convertBarcodeMatrixToPixels(const Call& c) {
    PyObject* self = c[0];
    Ref matrix = get(self, MATRIX);
    if (matrix.get() == Py_None) {
        matrix = call(self, CREATE_MATRIX);
        set(self, MATRIX, matrix.get());
    }
    core::EncoderState s;
    s.narrowBarWidth = int32Attr(self, NARROW_BAR_WIDTH);
    s.rowHeight = int32Attr(self, ROW_HEIGHT);
    s.quietZone = int32Attr(self, QUIET_ZONE);
    s.imageWidth = int32Attr(self, IMAGE_WIDTH);
    s.imageHeight = int32Attr(self, IMAGE_HEIGHT);
    // The matrix as the attributes size it: data_rows rows of bar_columns cells, any true cell dark.
    tarnkit::ModuleMatrix m;
    m.rows = std::max(0, int32Attr(self, DATA_ROWS));
    m.columns = std::max(0, int32Attr(self, BAR_COLUMNS));
    m.modules.resize(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns));
    for (std::int32_t r = 0; r < m.rows; ++r) {
        Ref row = Ref::steal(PySequence_GetItem(matrix.get(), r));
        const bool list = PyList_CheckExact(row.get());
        if (list && PyList_GET_SIZE(row.get()) < m.columns) pyrt::fail(PyExc_IndexError, "list index out of range");
        std::uint8_t* cells = m.row(r);
        for (std::int32_t x = 0; x < m.columns; ++x) {
            if (list) {
                PyObject* cell = PyList_GET_ITEM(row.get(), x);
                cells[x] = cell == Py_True ? 1 : cell == Py_False ? 0 : pyrt::truth(cell);
            } else {
                cells[x] = pyrt::truth(Ref::steal(PySequence_GetItem(row.get(), x)).get());
            }
        }
    }
    s.matrix = std::move(m);
    const tarnkit::PixelImage image = indexing([&] { return core::convertBarcodeMatrixToPixels(s); });

    return boolRows(image.pixels.data(), image.height, image.width);
}

// --- Symbol size ----------------------------------------------------------------------------

// len(data_codewords) + error_correction_length, for the core.
std::int32_t total(PyObject* self) {
    return static_cast<std::int32_t>(pyrt::length(get(self, DATA_CODEWORDS).get())) + int32Attr(self, ERROR_CORRECTION_LENGTH);
}

Ref widthToHeightRatio(const Call& c) {
    PyObject* self = c[0];
    try {
        core::EncoderState s;
        s.dataCodewords.resize(static_cast<std::size_t>(pyrt::length(get(self, DATA_CODEWORDS).get())));
        s.errorCorrectionLength = int32Attr(self, ERROR_CORRECTION_LENGTH);
        s.narrowBarWidth = int32Attr(self, NARROW_BAR_WIDTH);
        s.rowHeight = int32Attr(self, ROW_HEIGHT);
        s.quietZone = int32Attr(self, QUIET_ZONE);
        const double ratio = PyFloat_AsDouble(c[1]);
        if (ratio == -1.0 && PyErr_Occurred()) throw pyrt::Error{};
        const auto size = core::ratioSize(s, ratio, kRules);
        if (!size) return pyrt::boolean(false);
        call(self, SET_SIZE, {number(size->rows).get(), number(size->columns).get()});
        return pyrt::boolean(true);
    } catch (const pyrt::Error&) {
        // Every ordinary exception means no size; an interrupt goes on.
        pyrt::Caught caught = pyrt::Caught::fetch();
        if (!caught.matches(PyExc_Exception)) caught.reraise();
        return pyrt::boolean(false);
    }
}

Ref setDataColumns(const Call& c) {
    PyObject* self = c[0];
    const auto columns = setterNumber(c[1]);
    if (!columns) return pyrt::none();
    const std::int32_t rows = core::rowsForColumns(total(self), *columns);
    if (!rows) return pyrt::none();
    call(self, SET_SIZE, {number(rows).get(), c[1]});
    set(self, MATRIX, Py_None);
    return pyrt::none();
}

Ref setDataRows(const Call& c) {
    PyObject* self = c[0];
    auto op = [](PyObject* r) { return Ref::steal(r); };
    Ref t = pyrt::getAttr(self, "total_length");
    Ref sum = op(PyNumber_Subtract(op(PyNumber_Add(t.get(), c[1])).get(), number(1).get()));
    Ref columns = op(PyNumber_FloorDivide(sum.get(), c[1]));
    call(self, SET_SIZE, {c[1], columns.get()});
    return pyrt::none();
}

Ref setDataRowsAndColumns(const Call& c) {
    PyObject* self = c[0];
    const bool changed = pyrt::check(PyObject_RichCompareBool(c[2], get(self, DATA_COLUMNS).get(), Py_NE)) ||
                         pyrt::check(PyObject_RichCompareBool(c[1], get(self, DATA_ROWS).get(), Py_NE));
    if (!changed) return pyrt::none();
    set(self, DATA_ROWS, c[1]);
    set(self, DATA_COLUMNS, c[2]);
    set(self, MATRIX, Py_None);
    call(self, SET_IMAGE_SIZE);
    return pyrt::none();
}

// --- StackwrightTables ----------------------------------------------------------------------

template <class Table>
Ref textTable(const Table& table) {
    Ref list = newList(128);
    for (Py_ssize_t i = 0; i < 128; ++i) PyList_SET_ITEM(list.get(), i, Py_NewRef(g.codeword[table[static_cast<std::size_t>(i)]]));
    return list;
}

Ref fact900(const Call&) {
    Ref list = newList(5);
    for (Py_ssize_t i = 0; i < 5; ++i) PyList_SET_ITEM(list.get(), i, Py_NewRef(g.fact900[i]));
    return list;
}

Ref factBigInt900(const Call& c) {
    Ref decimal = pyrt::getAttr(c.global("decimal").get(), "Decimal");
    Ref list = newList(0);
    Ref last = pyrt::call(decimal.get(), {number(1).get()});
    pyrt::check(PyList_Append(list.get(), last.get()));
    for (int i = 1; i < 15; ++i) {
        Ref factor = pyrt::call(decimal.get(), {number(900).get()});
        last = Ref::steal(PyNumber_Multiply(last.get(), factor.get()));
        pyrt::check(PyList_Append(list.get(), last.get()));
    }
    return list;
}

Ref textToUpper(const Call&) { return textTable(core::kTextUpper); }
Ref textToLower(const Call&) { return textTable(core::kTextLower); }
Ref textToMixed(const Call&) { return textTable(core::kTextMixed); }
Ref textToPunct(const Call&) { return textTable(core::kTextPunct); }

Ref errorCorrectionTables(const Call&) {
    const auto& tables = tarnkit::StackwrightTables::errorCorrectionTables();
    Ref list = newList(9);
    for (Py_ssize_t l = 0; l < 9; ++l) {
        const auto& coefficients = tables[static_cast<std::size_t>(l)];
        Ref inner = newList(static_cast<Py_ssize_t>(coefficients.size()));
        for (std::size_t j = 0; j < coefficients.size(); ++j)
            PyList_SET_ITEM(inner.get(), static_cast<Py_ssize_t>(j), Py_NewRef(g.codeword[coefficients[j]]));
        PyList_SET_ITEM(list.get(), l, inner.release());
    }
    return list;
}

Ref codewordTable(const Call&) {
    Ref list = newList(3);
    for (Py_ssize_t k = 0; k < 3; ++k) {
        Ref inner = newList(929);
        for (Py_ssize_t i = 0; i < 929; ++i) PyList_SET_ITEM(inner.get(), i, Py_NewRef(g.pattern[k][i]));
        PyList_SET_ITEM(list.get(), k, inner.release());
    }
    return list;
}

// --- Module body ----------------------------------------------------------------------------

// The literal pool: names and integers made once.
void makePool() {
    for (int a = 0; a < ATTR_COUNT; ++a) g.attr[a] = keep(Ref::steal(PyUnicode_InternFromString(kAttrNames[a])));
    for (int s = 0; s < STEP_COUNT; ++s) g.step[s] = keep(Ref::steal(PyUnicode_InternFromString(kStepNames[s])));
    for (int i = 0; i < 929; ++i) g.codeword[i] = keep(pyrt::integer(i));
    for (int k = 0; k < 3; ++k)
        for (int i = 0; i < 929; ++i) g.pattern[k][i] = keep(pyrt::integer(core::kSymbolPatterns[k][i]));
    for (int i = 0; i < 5; ++i) g.fact900[i] = keep(pyrt::integer(static_cast<long long>(tarnkit::StackwrightTables::fact900()[i])));
}

template <std::size_t N>
Ref enumeration(pyrt::Module& m, const char* name, const char* const (&members)[N], PyObject** out) {
    pyrt::ClassBuilder b(m.globals(), name);
    b.base(pyrt::lookupGlobal(m.globals(), "Enum").get());
    for (std::size_t i = 0; i < N; ++i) b.attr(members[i], g.codeword[i]);
    Ref cls = b.build();
    for (std::size_t i = 0; i < N; ++i) out[i] = keep(pyrt::getAttr(cls.get(), members[i]));
    m.add(name, cls.get());
    return cls;
}

Ref pattern(const char* bits) {
    Ref list = newList(0);
    for (; *bits; ++bits) pyrt::check(PyList_Append(list.get(), *bits == '1' ? Py_True : Py_False));
    return list;
}

// A method body whose exceptions name the module's source path in their traceback.
template <pyrt::BodyFunction B>
constexpr pyrt::BodyFunction t = &pyrt::traced<kPath, B>;

void exec(pyrt::Module& m) {
    // The core's refusals: "InvalidArgument" is ValueError with its reason, the text step's
    // "Program error" RuntimeError; too much data is OverflowError.
    pyrt::translate({{"ApplicationException", PyExc_OverflowError, "PDF417 barcode data overflow"}});
    makePool();
    m.import("math");
    m.importFrom("enum", {"Enum"}, 0);
    m.importFrom("typing", {"List"}, 0);
    m.import("decimal");
    m.importFrom("functools", {"lru_cache"}, 0);

    static const char* const control[] = {"AUTO", "BYTE_ONLY", "TEXT_AND_BYTE"};
    static const char* const level[] = {"LEVEL_0", "LEVEL_1", "LEVEL_2", "LEVEL_3", "LEVEL_4", "LEVEL_5", "LEVEL_6",
                                        "LEVEL_7", "LEVEL_8", "AUTO_LOW", "AUTO_NORMAL", "AUTO_MEDIUM", "AUTO_HIGH"};
    static const char* const mode[] = {"BYTE", "TEXT", "NUMERIC"};
    static const char* const text[] = {"UPPER", "LOWER", "MIXED", "PUNCT", "SHIFT_UPPER", "SHIFT_PUNCT"};
    enumeration(m, "EncodingControl", control, g.control);
    g.levelClass = keep(enumeration(m, "ErrorCorrectionLevel", level, g.level));
    enumeration(m, "EncodingMode", mode, g.mode);
    enumeration(m, "TextEncodingMode", text, g.textMode);

    PyObject* globals = m.globals();
    pyrt::ClassBuilder sw(globals, "Stackwright");
    Ref maxCodewords = number(929);
    sw.attr("VersionNumber", pyrt::str("Ver. 2.2 - 2020-09-08").get())
        .attr("MaxCodewords", maxCodewords.get())
        .attr("MOD", maxCodewords.get())
        .attr("ModulesInCodeword", number(17).get())
        .attr("DataRowsMin", number(3).get())
        .attr("DataRowsMax", number(90).get())
        .attr("DataColumnsMin", number(1).get())
        .attr("DataColumnsMax", number(30).get())
        .attr("StartCodeword", pattern("11111111010101000").get())
        .attr("StopCodeword", pattern("111111101000101001").get())
        .attr("SwitchToTextMode", number(core::kLatchText).get())
        .attr("SwitchToByteMode", number(core::kLatchByte).get())
        .attr("SwitchToNumericMode", number(core::kLatchNumeric).get())
        .attr("ShiftToByteMode", number(core::kShiftByte).get())
        .attr("SwitchToByteModeForSix", number(core::kLatchByteMultipleOf6).get())
        .attr("GliUserDefined", number(core::kGliUserDefined).get())
        .attr("GliGeneralPurpose", number(core::kGliGeneralPurpose).get())
        .attr("GliCharacterSet", number(core::kGliCharacterSet).get());
    Ref getter = pyrt::function(globals, {"total_length", {{"self"}}}, t<totalLength>, {}, "Stackwright.total_length");
    Ref property = pyrt::call(reinterpret_cast<PyObject*>(&PyProperty_Type), {getter.get()});
    sw.method({"__init__", {{"self"}}}, t<init>)
        .staticMethod({"version_number", {}}, t<versionNumber>)
        .attr("total_length", property.get())
        .method({"aspect1to2_column", {{"self"}}}, t<aspect1to2Column>)
        .method({"set_encoding_control", {{"self"}, {"encoding_control"}}}, t<setEncodingControl>)
        .method({"set_error_correction", {{"self"}, {"error_correction"}}}, t<setErrorCorrection>)
        .method({"set_narrow_bar_width", {{"self"}, {"narrow_bar_width"}}}, t<numericSetter<NARROW_BAR_WIDTH, kNarrowBarWidth, core::checkedSetNarrowBarWidth, true>>)
        .method({"set_row_height", {{"self"}, {"row_height"}}}, t<numericSetter<ROW_HEIGHT, kRowHeight, core::checkedSetRowHeight, true>>)
        .method({"set_quiet_zone", {{"self"}, {"quiet_zone"}}}, t<numericSetter<QUIET_ZONE, kQuietZone, core::checkedSetQuietZone, true>>)
        .method({"set_default_data_columns", {{"self"}, {"default_data_columns"}}}, t<numericSetter<DEFAULT_DATA_COLUMNS, kDefaultDataColumns, core::checkedSetDefaultDataColumns, false>>)
        .method({"set_global_label_id_character_set", {{"self"}, {"global_label_id_character_set"}}},
                t<setGlobalLabelIdCharacterSet>)
        .method({"set_global_label_id_user_defined", {{"self"}, {"global_label_id_user_defined"}}},
                t<numericSetter<GLI_USER_DEFINED, kUserDefined, core::checkedSetGlobalLabelIDUserDefined, false>>)
        .method({"set_global_label_id_general_purpose", {{"self"}, {"global_label_id_general_purpose"}}},
                t<numericSetter<GLI_GENERAL_PURPOSE, kGeneralPurpose, core::checkedSetGlobalLabelIDGeneralPurpose, false>>)
        .method({"encode_with_string_data", {{"self"}, {"string_data"}}}, t<encodeWithStringData>)
        .method({"encode_with_binary_data", {{"self"}, {"binary_data"}}}, t<encodeWithBinaryData>)
        .method({"width_to_height_ratio", {{"self"}, {"ratio"}}}, t<widthToHeightRatio>)
        .method({"set_data_columns", {{"self"}, {"data_columns"}}}, t<setDataColumns>)
        .method({"set_data_rows", {{"self"}, {"data_rows"}}}, t<setDataRows>)
        .method({"set_data_rows_and_columns", {{"self"}, {"data_rows"}, {"data_columns"}}}, t<setDataRowsAndColumns>)
        .method({"set_image_width_and_height", {{"self"}}}, t<setImageWidthAndHeight>)
        .method({"convert_barcode_matrix_to_pixels", {{"self"}}}, t<convertBarcodeMatrixToPixels>)
        .method({"create_barcode_matrix", {{"self"}}}, t<createBarcodeMatrix>)
        .method({"calculate_error_correction", {{"self"}, {"codewords"}}}, t<calculateErrorCorrection>)
        .method({"codeword_to_modules", {{"self"}, {"row"}, {"col"}, {"codeword"}, {"matrix"}}}, t<codewordToModules>)
        .method({"set_error_correction_level", {{"self"}}}, t<setErrorCorrectionLevel>)
        .method({"data_encoding", {{"self"}}}, t<dataEncoding>)
        .method({"encode_numeric_segment", {{"self"}, {"total_count"}}}, t<encodeNumericSegment>)
        .method({"count_digits", {{"self"}}}, t<countDigits>)
        .method({"count_text", {{"self"}}}, t<countText>)
        .method({"count_punctuation_with_current_text_count", {{"self"}, {"current_text_count"}}}, t<countPunctuation>)
        .method({"count_bytes", {{"self"}}}, t<countBytes>)
        .method({"encode_text_segment", {{"self"}, {"total_count"}}}, t<encodeTextSegment>)
        .method({"encode_byte_segment", {{"self"}, {"count"}}}, t<encodeByteSegment>)
        .staticMethod({"_iana_charset_to_encoding", {{"charset_name"}}}, t<ianaCharsetToEncoding>);
    Ref stackwright = sw.build();
    for (int s = 0; s < STEP_COUNT; ++s) g.original[s] = keep(Ref::steal(PyObject_GetAttr(stackwright.get(), g.step[s])));
    m.add("Stackwright", stackwright.get());

    pyrt::ClassBuilder tables(globals, "StackwrightTables");
    tables.staticMethod({"fact_900", {}}, t<fact900>)
        .staticMethod({"fact_big_int_900", {}}, t<factBigInt900>)
        .staticMethod({"text_to_upper", {}}, t<textToUpper>)
        .staticMethod({"text_to_lower", {}}, t<textToLower>)
        .staticMethod({"text_to_mixed", {}}, t<textToMixed>)
        .staticMethod({"text_to_punct", {}}, t<textToPunct>)
        .staticMethod({"error_correction_tables", {}}, t<errorCorrectionTables>)
        .staticMethod({"codeword_table", {}}, t<codewordTable>);
    m.add("StackwrightTables", tables.build().get());
}

}  // namespace

PYRT_MODULE(Stackwright, exec)
