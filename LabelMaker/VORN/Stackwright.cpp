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
#include <exception>
#include <limits>
#include <memory>
#include <optional>
#include <string>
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
constexpr core::Rules kRules{
    .charsetNameEndsAtNumber = true, .ratioRoundsHalfToEven = true, .punctuationLookaheadPastSegment = true};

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

// The class constants the steps read from the instance's class at each call.
enum Constant {
    DATA_COLUMNS_MIN, DATA_COLUMNS_MAX, DATA_ROWS_MIN, DATA_ROWS_MAX, MODULES_IN_CODEWORD, START_CODEWORD,
    STOP_CODEWORD, SWITCH_TO_TEXT_MODE, CONSTANT_COUNT
};
constexpr const char* kConstantNames[CONSTANT_COUNT] = {
    "DataColumnsMin", "DataColumnsMax", "DataRowsMin", "DataRowsMax", "ModulesInCodeword", "StartCodeword",
    "StopCodeword", "SwitchToTextMode"};
constexpr char kStartPattern[] = "11111111010101000", kStopPattern[] = "111111101000101001";

struct State {
    PyObject* attr[ATTR_COUNT] = {};
    PyObject* constant[CONSTANT_COUNT] = {};         // names
    PyObject* constantValue[CONSTANT_COUNT] = {};    // the class's own values (patterns as private copies)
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
    // While data_encoding runs (depth of its calls), the last exact bytes object read as data
    // and its copy for the core, so the steps it calls through the instance copy the data once.
    int encodingDepth = 0;
    PyObject* dataObject = nullptr;
    std::shared_ptr<const tarnkit::Bytes> data;
};
State g;

PyObject* keep(Ref r) { return r.release(); }

// --- Steps into Python ----------------------------------------------------------------------
// Every C API step that may run Python code (a method or property of a subclass, an operator,
// __index__, __del__, the collector) or set an exception (whose making may run the collector)
// goes through pyrt::intoPython; its arguments are made before, outside it.

// The new reference a step gives (NULL: an exception is set).
template <class F>
Ref into(F&& f) {
    return Ref::steal(pyrt::intoPython(f));
}
// a <op> b for a number operator of the C API (PyNumber_Add, ...).
Ref arith(PyObject* (*op)(PyObject*, PyObject*), PyObject* a, PyObject* b) {
    return into([&] { return op(a, b); });
}
// PyLong_AsLongLongAndOverflow, which takes __index__ of what is no int.
long long asLongLong(PyObject* value, int* overflow) {
    const long long v = pyrt::intoPython([&] { return PyLong_AsLongLongAndOverflow(value, overflow); });
    if (v == -1 && PyErr_Occurred()) throw pyrt::Error{};
    return v;
}

// --- Small helpers --------------------------------------------------------------------------

Ref get(PyObject* self, Attr a) { return into([&] { return PyObject_GetAttr(self, g.attr[a]); }); }
void set(PyObject* self, Attr a, PyObject* value) {
    pyrt::check(pyrt::intoPython([&] { return PyObject_SetAttr(self, g.attr[a], value); }));
}

Ref number(long long v) {
    if (v >= 0 && v < 929) return Ref::borrow(g.codeword[v]);
    return pyrt::integer(v);
}
void setInt(PyObject* self, Attr a, long long v) { set(self, a, number(v).get()); }

// An attribute the core needs as a whole number (ints and bools; other values raise TypeError).
std::int32_t int32(PyObject* value) {
    int overflow = 0;
    const long long v = asLongLong(value, &overflow);
    if (overflow || v > std::numeric_limits<std::int32_t>::max() || v < std::numeric_limits<std::int32_t>::min())
        pyrt::fail(PyExc_OverflowError, "Python int too large to convert to C int");
    return static_cast<std::int32_t>(v);
}
std::int32_t int32Attr(PyObject* self, Attr a) { return int32(get(self, a).get()); }

// A whole number (ints and bools; other values raise TypeError), held to 32 bits: a size beyond
// them is refused by the same comparisons as the largest one within.
std::int32_t saturated(PyObject* value) {
    int overflow = 0;
    const long long v = asLongLong(value, &overflow);
    if (overflow > 0 || v > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (overflow < 0 || v < std::numeric_limits<std::int32_t>::min()) return std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(v);
}
std::int32_t saturatedAttr(PyObject* self, Attr a) { return saturated(get(self, a).get()); }

// self.<constant>: the class's value, or what a subclass or the instance puts in its place.
Ref constant(PyObject* self, Constant k) { return into([&] { return PyObject_GetAttr(self, g.constant[k]); }); }

// Whether the constant read equals the class's own value (the patterns are compared with private
// copies, so a pattern changed in place is seen).
bool ownConstant(PyObject* value, Constant k) {
    return value == g.constantValue[k] || pyrt::equal(value, g.constantValue[k]);
}

// The size ranges and character width as the instance's class gives them.
core::Limits limitsOf(PyObject* self) {
    core::Limits l;
    l.columnsMin = saturated(constant(self, DATA_COLUMNS_MIN).get());
    l.columnsMax = saturated(constant(self, DATA_COLUMNS_MAX).get());
    l.rowsMin = saturated(constant(self, DATA_ROWS_MIN).get());
    l.rowsMax = saturated(constant(self, DATA_ROWS_MAX).get());
    l.modules = saturated(constant(self, MODULES_IN_CODEWORD).get());
    return l;
}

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
    return into([&] { return PyObject_VectorcallMethod(g.step[s], stack, 1 + args.size(), nullptr); });
}

// Whether self.<step> is the module's own method (not overridden in a subclass or the instance).
bool own(PyObject* self, Step s) {
    Ref method = into([&] { return PyObject_GetAttr(self, g.step[s]); });
    return PyMethod_Check(method.get()) && PyMethod_GET_FUNCTION(method.get()) == g.original[s] &&
           PyMethod_GET_SELF(method.get()) == self;
}

// Runs a core step whose refusal stands for an index outside a list (the lookups of codewords,
// rows and pixels): IndexError with the core's reason. Other refusals go through the module's
// translation (see exec). Python code runs only once the handler has ended (pyrt::failureOf).
template <class F>
auto indexing(F&& f) -> decltype(f()) {
    std::string refusal;
    try {
        return f();
    } catch (const tarnkit::Exception& e) {
        refusal = e.reason();
    }
    pyrt::raise(PyExc_IndexError, refusal);
}

// Runs a core step, then writes back what it changed, also when it raises (which goes on).
template <class Step, class WriteBack>
void writingBack(Step&& step, WriteBack&& writeBack) {
    std::exception_ptr refused;
    bool raised = false;  // by a step the instance overrides
    try {
        step();
    } catch (const tarnkit::Exception&) {
        refused = std::current_exception();
    } catch (const pyrt::Error&) {
        raised = true;
    }
    if (raised) {
        pyrt::Caught caught = pyrt::Caught::fetch();
        writeBack();
        caught.reraise();
    }
    writeBack();
    if (refused) std::rethrow_exception(refused);
}

// The items of a list or tuple as they are, of anything else as list() gives them.
Ref itemsOf(PyObject* obj) {
    return PyList_CheckExact(obj) || PyTuple_CheckExact(obj) ? Ref::borrow(obj) : into([&] { return PySequence_List(obj); });
}

// The input bytes: a buffer of one byte an item as its bytes, anything else item by item (each
// an int 0..255, as bytes() takes them).
std::shared_ptr<const tarnkit::Bytes> bytesOf(PyObject* obj) {
    if (obj == g.dataObject && PyBytes_CheckExact(obj)) return g.data;
    auto out = std::make_shared<tarnkit::Bytes>();
    bool raw = false;
    if (PyObject_CheckBuffer(obj)) {
        pyrt::Buffer buffer(obj, PyBUF_FULL_RO);
        const Py_buffer& view = buffer.view();
        raw = view.itemsize == 1 && PyBuffer_IsContiguous(&view, 'C');
        if (raw) {
            const auto* p = static_cast<const std::uint8_t*>(view.buf);
            out->assign(p, p + view.len);
        }
    }
    if (!raw) {
        pyrt::length(obj);  // len() as the counters take it
        Ref items = itemsOf(obj);
        const Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
        out->reserve(static_cast<std::size_t>(n));
        for (Py_ssize_t i = 0; i < n; ++i) {
            PyObject* item = PySequence_Fast_GET_ITEM(items.get(), i);
            const long v = pyrt::intoPython([&] { return PyLong_AsLong(item); });
            if (v == -1 && PyErr_Occurred()) throw pyrt::Error{};
            if (v < 0 || v > 255) pyrt::fail(PyExc_ValueError, "bytes must be in range(0, 256)");
            out->push_back(static_cast<std::uint8_t>(v));
        }
    }
    if (g.encodingDepth > 0 && PyBytes_CheckExact(obj)) {
        pyrt::replaceSlot(g.dataObject, Py_NewRef(obj));
        g.data = out;
    }
    return out;
}

constexpr char kNegativePosition[] = "PDF417 Data position must not be negative.";

// barcode_data_pos, which the steps that read the data take as it is, but never below 0: a
// negative position would read the data from its end, out of order.
std::int32_t position(PyObject* self) {
    const std::int32_t pos = saturatedAttr(self, BARCODE_DATA_POS);
    if (pos < 0) pyrt::raise(PyExc_IndexError, kNegativePosition);
    return pos;
}

// Raises what data[index] raises at an index past the data (the container's own IndexError).
[[noreturn]] void readPast(PyObject* data, long long index) {
    Ref i = pyrt::integer(index);
    Ref item = Ref::maybe(pyrt::intoPython([&] { return PyObject_GetItem(data, i.get()); }));
    if (!item) throw pyrt::Error{};
    pyrt::fail(PyExc_IndexError, "index out of range");
}

// The data's bytes, read when a step first reads a byte at `pos`. Data that cannot be read raises
// what data[pos] raises (None is not subscriptable), else what reading it raised.
std::shared_ptr<const tarnkit::Bytes> dataAt(PyObject* data, long long pos) {
    std::shared_ptr<const tarnkit::Bytes> bytes;
    if (!pyrt::raises([&] { bytes = bytesOf(data); })) return bytes;
    pyrt::Caught failed = pyrt::Caught::fetch();
    Ref i = pyrt::integer(pos);
    Ref item = Ref::maybe(pyrt::intoPython([&] { return PyObject_GetItem(data, i.get()); }));
    if (!item) throw pyrt::Error{};
    failed.reraise();
}

// The modes of the segment steps, and whether the attributes held members (a step that sets a
// mode stores it also where a value the core does not know stood for it).
struct Modes {
    bool modeMember = true, textMember = true;
};

core::EncoderState modeState(PyObject* self, Modes& modes) {
    core::EncoderState s;
    const int mode = memberIndex(get(self, ENCODING_MODE).get(), g.mode, 3);
    // A mode the core does not know counts as neither text nor numeric: the steps latch.
    modes.modeMember = mode >= 0;
    s.encodingMode = mode < 0 ? tarnkit::EncodingMode::BYTE : static_cast<tarnkit::EncodingMode>(mode);
    const int text = memberIndex(get(self, TEXT_ENCODING_MODE).get(), g.textMode, 6);
    modes.textMember = text >= 0;
    s.textEncodingMode = text < 0 ? tarnkit::TextEncodingMode::UPPER : static_cast<tarnkit::TextEncodingMode>(text);
    return s;
}

// Appends the codewords to data_codewords; a text latch at the front is written as `latch` (the
// class's SwitchToTextMode) when given.
void appendCodewords(PyObject* self, const std::vector<std::int32_t>& codewords, PyObject* latch = nullptr) {
    Ref list = get(self, DATA_CODEWORDS);
    for (std::size_t i = 0; i < codewords.size(); ++i) {
        Ref v = i == 0 && latch && codewords[0] == core::kLatchText ? Ref::borrow(latch) : number(codewords[i]);
        if (PyList_CheckExact(list.get())) pyrt::append(list.get(), v.get());
        else pyrt::callMethod(list.get(), "append", {v.get()});
    }
}

// Writes back what a segment step changed, then raises what it raised. A step that latches sets
// the mode (and the text latch the sub-mode) even where the attribute held another value.
template <class F>
void segment(PyObject* self, core::EncoderState& s, const Modes& modes, F&& step, PyObject* latch = nullptr) {
    const tarnkit::EncodingMode modeBefore = s.encodingMode;
    const tarnkit::TextEncodingMode textBefore = s.textEncodingMode;
    const std::int32_t posBefore = s.barcodeDataPos;
    auto writeBack = [&] {
        appendCodewords(self, s.dataCodewords, latch);
        if (s.barcodeDataPos != posBefore) setInt(self, BARCODE_DATA_POS, s.barcodeDataPos);
        const bool latched = !s.dataCodewords.empty() && s.dataCodewords[0] != core::kShiftByte;
        if (s.encodingMode != modeBefore || (latched && !modes.modeMember))
            set(self, ENCODING_MODE, g.mode[static_cast<int>(s.encodingMode)]);
        const bool textLatched = latched && s.dataCodewords[0] == core::kLatchText && modeBefore != tarnkit::EncodingMode::TEXT;
        if (s.textEncodingMode != textBefore || (textLatched && !modes.textMember))
            set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(s.textEncodingMode)]);
    };
    writingBack(step, writeBack);
}

// A count argument of a segment step or a codeword: an int (ints beyond 64 bits held to +-2^62,
// which no data reaches).
long long countArg(PyObject* count) {
    int overflow = 0;
    const long long n = asLongLong(count, &overflow);
    if (overflow) return overflow > 0 ? (1LL << 62) : -(1LL << 62);
    return n;
}

Ref newList(Py_ssize_t n) { return into([&] { return PyList_New(n); }); }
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
        Ref probe = into([&] { return PyObject_RichCompare(g.codeword[0], value, Py_LE); });
        return std::nullopt;
    }
    return saturated(value);
}

// lower <= v <= upper, the lower bound compared first, with Python's comparisons: the bounds may
// come from attributes and class constants.
bool within(PyObject* lower, PyObject* v, PyObject* upper) {
    return pyrt::compare(lower, v, Py_LE) && pyrt::compare(v, upper, Py_LE);
}

Ref times(long long k, PyObject* value) { return arith(PyNumber_Multiply, number(k).get(), value); }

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
    Ref length = pyrt::integer(pyrt::length(get(self, DATA_CODEWORDS).get()));
    return arith(PyNumber_Add, length.get(), get(self, ERROR_CORRECTION_LENGTH).get());
}

Ref aspect1to2Column(const Call& c) {
    Ref total = pyrt::getAttr(c[0], "total_length");
    long long t = 0;
    if (PyLong_Check(total.get())) {
        int overflow = 0;
        t = asLongLong(total.get(), &overflow);
        if (overflow) t = overflow > 0 ? std::numeric_limits<long long>::max() : std::numeric_limits<long long>::min();
    } else {
        // A real total: it lies at or below a whole threshold exactly when its ceiling does.
        const double d = pyrt::intoPython([&] { return PyFloat_AsDouble(total.get()); });
        if (d == -1.0 && PyErr_Occurred()) throw pyrt::Error{};
        t = std::isnan(d) || d > 1e18 ? std::numeric_limits<long long>::max() : d < -1e18 ? -1 : static_cast<long long>(std::ceil(d));
    }
    return number(core::aspect1to2ColumnFor(t));
}

Ref setEncodingControl(const Call& c) {
    for (PyObject* member : g.control) {
        if (pyrt::equal(c[1], member)) {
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
        Ref member = Ref::maybe(pyrt::intoPython([&] { return PyObject_CallOneArg(g.levelClass, value); }));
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

// A numeric setter: checks the value against bounds made of only what the setting's own rule
// reads (attributes and class constants as they are), stores it as given, then does the
// setting's follow-up.
template <Attr A, const char* Message>
Ref numericSetter(const Call& c) {
    PyObject* self = c[0];
    PyObject* v = c[1];
    if (!setterNumber(v)) pyrt::raise(PyExc_ValueError, Message);
    bool accepted = false;
    if constexpr (A == NARROW_BAR_WIDTH) accepted = within(number(1).get(), v, number(100).get());
    if constexpr (A == ROW_HEIGHT) accepted = within(times(3, get(self, NARROW_BAR_WIDTH).get()).get(), v, number(300).get());
    if constexpr (A == QUIET_ZONE) accepted = within(times(2, get(self, NARROW_BAR_WIDTH).get()).get(), v, number(200).get());
    if constexpr (A == DEFAULT_DATA_COLUMNS)
        accepted = within(constant(self, DATA_COLUMNS_MIN).get(), v, constant(self, DATA_COLUMNS_MAX).get());
    if constexpr (A == GLI_USER_DEFINED)
        accepted = !pyrt::compare(v, number(0).get(), Py_NE) || within(pyrt::integer(810900).get(), v, pyrt::integer(811799).get());
    if constexpr (A == GLI_GENERAL_PURPOSE)
        accepted = !pyrt::compare(v, number(0).get(), Py_NE) || within(number(900).get(), v, pyrt::integer(810899).get());
    if (!accepted) pyrt::raise(PyExc_ValueError, Message);
    set(self, A, v);
    if constexpr (A == NARROW_BAR_WIDTH) {
        // A wider module lifts the row height and the quiet zone; a narrower one lowers neither.
        for (auto [a, k] : {std::pair{ROW_HEIGHT, 3}, std::pair{QUIET_ZONE, 2}}) {
            Ref least = times(k, v);
            if (pyrt::compare(get(self, a).get(), least.get(), Py_LT)) set(self, a, least.get());
        }
    }
    if constexpr (A == NARROW_BAR_WIDTH || A == ROW_HEIGHT || A == QUIET_ZONE) call(self, SET_IMAGE_SIZE);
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
    std::string text;
    if (PyUnicode_Check(name)) {
        if (pyrt::raises([&] { text = pyrt::utf8(name); }))
            pyrt::clearError();  // a name that is no UTF-8 is no character-set name
        else
            part = core::charsetPart(text, kRules);
    }
    if (!part)
        pyrt::raise(PyExc_ValueError,
                    "PDF417 Character set code in error. Must be ISO-8859-n (1-9, 13, 15). Default is ISO-8859-1.");
    set(self, GLI_CHARACTER_SET, name);
    setInt(self, GLI_CHARACTER_SET_NO, *part + 2);
    return pyrt::none();
}

Ref ianaCharsetToEncoding(const Call& c) {
    Ref module = into([] { return PyImport_ImportModule("encodings.aliases"); });
    Ref aliases = pyrt::getAttr(module.get(), "aliases");
    Ref key = pyrt::callMethod(c[0], "lower");
    return pyrt::callMethod(aliases.get(), "get", {key.get(), c[0]});
}

Ref setImageWidthAndHeight(const Call& c) {
    PyObject* self = c[0];
    Ref two = number(2), four = number(4), one = number(1);
    Ref modules = pyrt::getAttr(self, "ModulesInCodeword");
    Ref columns = arith(PyNumber_Add, get(self, DATA_COLUMNS).get(), four.get());
    Ref bars = arith(PyNumber_Add, arith(PyNumber_Multiply, modules.get(), columns.get()).get(), one.get());
    set(self, BAR_COLUMNS, bars.get());
    Ref margins = arith(PyNumber_Multiply, two.get(), get(self, QUIET_ZONE).get());
    Ref width = arith(PyNumber_Multiply, get(self, NARROW_BAR_WIDTH).get(), get(self, BAR_COLUMNS).get());
    set(self, IMAGE_WIDTH, arith(PyNumber_Add, width.get(), margins.get()).get());
    margins = arith(PyNumber_Multiply, two.get(), get(self, QUIET_ZONE).get());
    Ref height = arith(PyNumber_Multiply, get(self, ROW_HEIGHT).get(), get(self, DATA_ROWS).get());
    set(self, IMAGE_HEIGHT, arith(PyNumber_Add, height.get(), margins.get()).get());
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

// A state whose total length is len(data_codewords) + error_correction_length, for the size
// steps: the sum is all they read, so it is held whole in the error-correction length.
core::EncoderState totalState(PyObject* self) {
    core::EncoderState s;
    const long long sum = static_cast<long long>(pyrt::length(get(self, DATA_CODEWORDS).get())) +
                          saturatedAttr(self, ERROR_CORRECTION_LENGTH);
    s.errorCorrectionLength = static_cast<std::int32_t>(std::clamp<long long>(sum, 0, std::numeric_limits<std::int32_t>::max()));
    return s;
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
    core::EncoderState s = totalState(self);
    s.defaultDataColumns = int32Attr(self, DEFAULT_DATA_COLUMNS);
    const core::SymbolSize size = core::automaticSize(s, limitsOf(self));
    call(self, SET_SIZE, {number(size.rows).get(), number(size.columns).get()});
    return pyrt::none();
}

// The compaction modes the data step may use: any value other than AUTO and BYTE_ONLY allows text
// and byte compaction only.
tarnkit::EncodingControl encodingControl(PyObject* self) {
    const int control = memberIndex(get(self, ENCODING_CONTROL).get(), g.control, 3);
    return control < 0 ? tarnkit::EncodingControl::TEXT_AND_BYTE : static_cast<tarnkit::EncodingControl>(control);
}

// The header codewords after the length slot, from the attributes as they are: the character
// set's number is int() of the name after its first nine characters, the label identifiers are
// divided as given (a value no codeword can hold is refused when the matrix is drawn).
void appendHeader(PyObject* self, PyObject* list) {
    auto append = [list](const Ref& v) { pyrt::append(list, v.get()); };
    Ref charset = get(self, GLI_CHARACTER_SET);
    if (PyUnicode_Check(charset.get()) && PyUnicode_GET_LENGTH(charset.get()) > 0) {
        Ref part = into([&] { return PyUnicode_Substring(charset.get(), 9, PY_SSIZE_T_MAX); });
        Ref n = into([&] { return PyLong_FromUnicodeObject(part.get(), 10); });
        append(number(core::kGliCharacterSet));
        append(arith(PyNumber_Add, n.get(), number(2).get()));
    }
    Ref general = get(self, GLI_GENERAL_PURPOSE);
    if (pyrt::compare(general.get(), number(0).get(), Py_NE)) {
        append(number(core::kGliGeneralPurpose));
        Ref high = arith(PyNumber_FloorDivide, general.get(), number(900).get());
        append(arith(PyNumber_Subtract, high.get(), number(1).get()));
        append(arith(PyNumber_Remainder, general.get(), number(900).get()));
    }
    Ref user = get(self, GLI_USER_DEFINED);
    if (pyrt::compare(user.get(), number(0).get(), Py_NE)) {
        append(number(core::kGliUserDefined));
        Ref base = pyrt::integer(810900);
        append(arith(PyNumber_Subtract, user.get(), base.get()));
    }
}

// While data_encoding runs, the data is copied for the core once; nothing is kept after it.
struct DataCopyScope {
    DataCopyScope() { ++g.encodingDepth; }
    ~DataCopyScope() {
        if (--g.encodingDepth > 0) return;
        pyrt::clearSlot(g.dataObject);
        g.data.reset();
    }
};

Ref dataEncoding(const Call& c) {
    PyObject* self = c[0];
    DataCopyScope scope;
    Ref list = newList(0);
    pyrt::append(list.get(), g.codeword[0]);
    set(self, DATA_CODEWORDS, list.get());
    appendHeader(self, list.get());
    setInt(self, BARCODE_DATA_POS, 0);
    const Py_ssize_t length = pyrt::length(get(self, BARCODE_BINARY_DATA).get());
    set(self, BARCODE_DATA_LENGTH, pyrt::integer(length).get());
    const tarnkit::EncodingControl control = encodingControl(self);

    bool whole = ownConstant(constant(self, SWITCH_TO_TEXT_MODE).get(), SWITCH_TO_TEXT_MODE);
    for (int step = COUNT_DIGITS; step <= ENCODE_BYTE; ++step) whole = whole && own(self, Step(step));
    std::shared_ptr<const tarnkit::Bytes> bytes;
    if (whole) {
        // Data that cannot be read goes through the steps, which fail where they first read it.
        if (pyrt::raises([&] { bytes = bytesOf(get(self, BARCODE_BINARY_DATA).get()); })) {
            pyrt::Caught failed = pyrt::Caught::fetch();
            if (!failed.matches(PyExc_Exception)) failed.reraise();
            whole = false;
        }
        // No data: the steps set the modes, or write the byte latch, as for any data.
        if (bytes && bytes->empty()) whole = false;
    }
    if (whole) {
        // None of the steps is overridden: the core runs them all.
        Modes modes;
        core::EncoderState s = modeState(self, modes);
        s.barcodeBinaryData = bytes;
        s.barcodeDataLength = static_cast<std::int32_t>(s.barcodeBinaryData->size());
        s.encodingControl = control;
        writingBack([&] { core::encodeData(s, kRules); },
                    [&] {
                        appendCodewords(self, s.dataCodewords);
                        setInt(self, BARCODE_DATA_POS, s.barcodeDataPos);
                        setInt(self, BARCODE_DATA_LENGTH, s.barcodeDataLength);
                        set(self, ENCODING_MODE, g.mode[static_cast<int>(s.encodingMode)]);
                        set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(s.textEncodingMode)]);
                    });
        return pyrt::none();
    }
    if (control == tarnkit::EncodingControl::BYTE_ONLY) {
        call(self, ENCODE_BYTE, {get(self, BARCODE_DATA_LENGTH).get()});
        return pyrt::none();
    }
    set(self, ENCODING_MODE, g.mode[static_cast<int>(tarnkit::EncodingMode::TEXT)]);
    set(self, TEXT_ENCODING_MODE, g.textMode[static_cast<int>(tarnkit::TextEncodingMode::UPPER)]);
    auto atLeast = [](const Ref& count, int n) {
        return pyrt::compare(count.get(), number(n).get(), Py_GE);
    };
    while (pyrt::compare(get(self, BARCODE_DATA_POS).get(), get(self, BARCODE_DATA_LENGTH).get(), Py_LT)) {
        if (control == tarnkit::EncodingControl::AUTO) {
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

// A counter: reads the bytes from barcode_data_pos while they are below barcode_data_length, as
// count(state) counts them; none is read at or past that length (a new encoder counts 0, 0, 1).
// A read past the data raises what the data's own index raises there.
template <class Count>
Ref counter(PyObject* self, Count&& count, std::int32_t nothingRead) {
    const std::int32_t pos = position(self);
    const std::int32_t length = saturatedAttr(self, BARCODE_DATA_LENGTH);
    if (pos >= length) return number(nothingRead);
    Ref data = get(self, BARCODE_BINARY_DATA);
    core::EncoderState s;
    s.barcodeBinaryData = dataAt(data.get(), pos);
    s.barcodeDataPos = pos;
    s.barcodeDataLength = length;
    const std::int32_t result = count(s);
    // The counters stop before the end of what they may read only at a byte that ends the run.
    const long long end = std::min<long long>(length, static_cast<long long>(s.barcodeBinaryData->size()));
    if (end < length && (pos >= end || pos + result == end)) readPast(data.get(), std::max<long long>(pos, end));
    return number(result);
}

Ref countDigits(const Call& c) { return counter(c[0], core::countDigits, 0); }
Ref countText(const Call& c) { return counter(c[0], core::countText, 0); }
Ref countBytes(const Call& c) { return counter(c[0], core::countBytes, 1); }

// Reads the three bytes from the position up to the end of the data (past it: no punctuation).
Ref countPunctuation(const Call& c) {
    if (pyrt::compare(c[1], g.codeword[0], Py_LE)) return number(0);
    PyObject* self = c[0];
    core::EncoderState s;
    s.barcodeDataPos = position(self);
    s.barcodeBinaryData = dataAt(get(self, BARCODE_BINARY_DATA).get(), s.barcodeDataPos);
    s.barcodeDataLength = static_cast<std::int32_t>(s.barcodeBinaryData->size());
    return number(core::punctuationRunAt(s, s.barcodeDataPos) ? 3 : 0);
}

// Where a compaction step stops before its count: the exception it then raises, after what it
// wrote up to there has been written back. `past`: it reached the end of the data.
struct Stop {
    PyObject* type = nullptr;
    const char* message = nullptr;
    bool past = false;
};
Stop pastTheData() { return {nullptr, nullptr, true}; }

// A compaction step over the next `count` bytes: step(state, count, bytes left) runs on the core
// state, what it changed is written back, then the Stop it returned is raised. A count of 0 or
// less writes the step's latch alone and reads nothing; a count past the data writes what the
// bytes there give, then raises what the data's index raises at its end. A count that is no int
// gets the latch of a count of 0, then the TypeError of its first use as a number of bytes (which
// the numeric step makes only while the count is above 0).
enum class NonIntCount { REFUSED, USED, USED_ABOVE_0 };
template <class Step>
Ref compaction(const Call& c, Step&& step, PyObject* latch = nullptr, NonIntCount nonInt = NonIntCount::REFUSED) {
    PyObject* self = c[0];
    const bool whole = nonInt == NonIntCount::REFUSED || PyIndex_Check(c[1]);
    Modes modes;
    core::EncoderState s = modeState(self, modes);
    const long long n = whole ? countArg(c[1]) : 0;
    s.barcodeDataPos = position(self);
    Ref data = get(self, BARCODE_BINARY_DATA);
    // Data that cannot be read fails at the first read, after the latch.
    std::optional<pyrt::Caught> unreadable;
    if (n > 0 && pyrt::raises([&] { s.barcodeBinaryData = dataAt(data.get(), s.barcodeDataPos); })) {
        unreadable = pyrt::Caught::fetch();
    }
    if (!s.barcodeBinaryData) s.barcodeBinaryData = std::make_shared<const tarnkit::Bytes>();
    const long long size = static_cast<long long>(s.barcodeBinaryData->size());
    s.barcodeDataLength = static_cast<std::int32_t>(size);
    const long long left = std::max<long long>(0, size - s.barcodeDataPos);
    Stop stop;
    segment(self, s, modes, [&] { stop = step(s, n, left); }, latch);
    if (stop.past) {
        if (unreadable) unreadable->reraise();
        readPast(data.get(), std::max<long long>(s.barcodeDataPos, size));
    }
    if (stop.type) pyrt::fail(stop.type, stop.message);
    if (!whole && (nonInt == NonIntCount::USED || pyrt::compare(c[1], g.codeword[0], Py_GT)))
        into([&] { return PyNumber_Index(c[1]); });
    return pyrt::none();
}

std::int32_t count32(long long n) { return static_cast<std::int32_t>(n); }

bool isDigit(std::uint8_t b) { return b >= '0' && b <= '9'; }

// The codewords of a group that holds a byte other than a digit, as int() reads the group's text
// behind a 1 (its own ValueError for what it cannot read).
void appendOddGroup(core::EncoderState& s, const std::uint8_t* group, long long g) {
    std::string text = "1";
    for (long long i = 0; i < g; ++i) text += static_cast<char>(group[i]);
    const auto size = static_cast<Py_ssize_t>(text.size());
    Ref latin = into([&] { return PyUnicode_DecodeLatin1(text.data(), size, nullptr); });
    Ref value = into([&] { return PyLong_FromUnicodeObject(latin.get(), 10); });
    // Its base-900 digits, the most significant first.
    std::vector<std::int32_t> digits;
    Ref base = number(900);
    do {
        Ref pair = arith(PyNumber_Divmod, value.get(), base.get());
        digits.push_back(int32(PyTuple_GET_ITEM(pair.get(), 1)));
        value = Ref::borrow(PyTuple_GET_ITEM(pair.get(), 0));
    } while (pyrt::truth(value.get()));
    s.dataCodewords.insert(s.dataCodewords.end(), digits.rbegin(), digits.rend());
}

Ref encodeNumericSegment(const Call& c) {
    return compaction(c, [](core::EncoderState& s, long long n, long long) {
        s.dataCodewords.push_back(core::kLatchNumeric);
        s.encodingMode = tarnkit::EncodingMode::NUMERIC;
        // Group by group of 44: a group is read (the position moves past it) before its number is made.
        for (long long remaining = n; remaining > 0;) {
            const long long g = std::min<long long>(remaining, 44);
            if (g > static_cast<long long>(s.barcodeDataLength) - s.barcodeDataPos) return pastTheData();
            const std::uint8_t* group = s.barcodeBinaryData->data() + s.barcodeDataPos;
            if (std::all_of(group, group + g, isDigit)) {
                core::appendNumericGroups(s, count32(g));
            } else {
                s.barcodeDataPos += count32(g);
                appendOddGroup(s, group, g);
            }
            remaining -= g;
        }
        return Stop{};
    }, nullptr, NonIntCount::USED_ABOVE_0);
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
            return pyrt::compare(result.get(), g.codeword[0], Py_GT);
        };
    }
    Ref latch = constant(self, SWITCH_TO_TEXT_MODE);
    return compaction(c, [&lookahead](core::EncoderState& s, long long n, long long left) {
        // The bytes up to the first that is no text byte, or to the end of the data.
        const long long reach = n < left ? n : left;
        const std::uint8_t* d = reach > 0 ? s.barcodeBinaryData->data() + s.barcodeDataPos : nullptr;
        long long k = 0;
        while (k < reach && isTextByte(d[k])) ++k;
        if (s.encodingMode != tarnkit::EncodingMode::TEXT) {
            s.dataCodewords.push_back(core::kLatchText);
            s.encodingMode = tarnkit::EncodingMode::TEXT;
            s.textEncodingMode = tarnkit::TextEncodingMode::UPPER;
        }
        if (k >= n) {
            if (k > 0) core::encodeTextSegment(s, count32(k), lookahead, kRules);
            return Stop{};
        }
        // Stopped at byte k: its values are dropped; the latch, the sub-mode reached (no pad) and
        // the position stay.
        if (k > 0) s.textEncodingMode = core::textSubModeReached(s, count32(k), lookahead, kRules);
        s.barcodeDataPos += count32(k);
        if (k == left) return pastTheData();
        s.barcodeDataPos += 1;  // the byte that has no value was taken
        if (d[k] > 127) return Stop{PyExc_IndexError, "list index out of range"};
        return Stop{PyExc_RuntimeError, s.textEncodingMode == tarnkit::TextEncodingMode::LOWER ? "Program error: Text lower submode."
                                         : s.textEncodingMode == tarnkit::TextEncodingMode::MIXED ? "Program error: Text mixed submode."
                                                                                                : "Program error: Text upper submode."};
    }, latch.get(), NonIntCount::USED);
}

Ref encodeByteSegment(const Call& c) {
    // Whether the count is a multiple of 6, also for counts beyond 64 bits.
    const long long count = countArg(c[1]);
    bool sixes = count % 6 == 0;
    if (count == (1LL << 62) || count == -(1LL << 62)) {
        Ref rest = arith(PyNumber_Remainder, c[1], number(6).get());
        sixes = !pyrt::truth(rest.get());
    }
    return compaction(c, [sixes](core::EncoderState& s, long long n, long long left) {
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
        s.dataCodewords[0] = sixes ? core::kLatchByteMultipleOf6 : core::kLatchByte;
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

// The fixed level 0..8 of the current encoding, as the coefficient lookup reads it: the `value`
// of error_correction_level (AttributeError for a value without one); IndexError for a value
// outside 0..8, as the lookup fails for the automatic levels (a negative one is refused too: the
// row indicators would carry it).
tarnkit::ErrorCorrectionLevel fixedLevel(PyObject* self) {
    Ref level = get(self, ERROR_CORRECTION_LEVEL);
    long long index = memberIndex(level.get(), g.level, 13);
    if (index < 0) {
        Ref value = pyrt::getAttr(level.get(), "value");
        index = PyLong_Check(value.get()) ? saturated(value.get()) : -1;
    }
    if (index < 0 || index > 8) pyrt::fail(PyExc_IndexError, "list index out of range");
    return static_cast<tarnkit::ErrorCorrectionLevel>(index);
}

std::size_t correctionLength(tarnkit::ErrorCorrectionLevel level) {
    return tarnkit::StackwrightTables::errorCorrectionTables()[static_cast<std::size_t>(level)].size();
}

constexpr char kLengthRefused[] = "PDF417 Error correction length does not match the error correction level.";

// The count E of error-correction codewords, error_correction_length, against the level's: a
// longer count runs out of coefficients (IndexError, as their lookup fails); a shorter one would
// give codewords no reader can correct with, and is refused.
void checkLength(long long length, tarnkit::ErrorCorrectionLevel level) {
    const auto needed = static_cast<long long>(correctionLength(level));
    if (length > needed) pyrt::fail(PyExc_IndexError, "list index out of range");
    if (length < needed) pyrt::raise(PyExc_IndexError, kLengthRefused);
}

// A codeword as the arithmetic modulo 929 takes it: any int, as its remainder 0..928.
std::int32_t mod929(PyObject* value) {
    int overflow = 0;
    const long long v = asLongLong(value, &overflow);
    if (!overflow) return static_cast<std::int32_t>((v % 929 + 929) % 929);
    Ref rest = arith(PyNumber_Remainder, value, number(929).get());
    return static_cast<std::int32_t>(pyrt::intoPython([&] { return PyLong_AsLong(rest.get()); }));
}

Ref calculateErrorCorrection(const Call& c) {
    PyObject* self = c[0];
    PyObject* codewords = c[1];
    const long long length = saturatedAttr(self, ERROR_CORRECTION_LENGTH);
    const tarnkit::ErrorCorrectionLevel level = fixedLevel(self);
    // codewords[0] is the count n of codewords to protect; they are read one by one (an index past
    // the list fails at once, before anything is written), then the registers go to n, n + 1, ...
    Ref first = pyrt::getItem(codewords, g.codeword[0]);
    checkLength(length, level);
    int overflow = 0;
    const long long n = asLongLong(first.get(), &overflow);
    const long long count = overflow > 0 ? std::numeric_limits<long long>::max() : overflow < 0 || n < 0 ? 0 : n;
    Py_ssize_t size = pyrt::intoPython([&] { return PyObject_Length(codewords); });
    if (size < 0) {
        pyrt::clearError();  // no len(): read until an index fails
        size = PY_SSIZE_T_MAX;
    }
    const bool list = PyList_CheckExact(codewords);
    std::vector<std::int32_t> data;
    data.reserve(static_cast<std::size_t>(std::min<long long>(count, size)));
    for (long long i = 0; i < count; ++i) {
        if (list && i < size) {
            data.push_back(mod929(PyList_GET_ITEM(codewords, static_cast<Py_ssize_t>(i))));
        } else {
            Ref item = pyrt::getItem(codewords, pyrt::integer(i).get());
            data.push_back(mod929(item.get()));
        }
    }
    std::vector<std::int32_t> out(static_cast<std::size_t>(length));
    core::errorCorrectionCodewords(data, static_cast<std::int32_t>(level), out);
    for (std::size_t j = 0; j < out.size(); ++j) {
        Ref index = arith(PyNumber_Add, first.get(), number(static_cast<long long>(j)).get());
        pyrt::setItem(codewords, index.get(), number(out[j]).get());
    }
    return pyrt::none();
}

// --- Matrix and pixels ----------------------------------------------------------------------

// The only refusals of the matrix and pixel steps that are the module's own (the rest are the
// IndexError texts of the list operations that would fail).
constexpr char kWidthRefused[] = "PDF417 Bar columns must be ModulesInCodeword x (data columns + 4) + 1.";
constexpr char kQuietZoneRefused[] = "PDF417 Quiet zone must not be negative.";

Ref codewordToModules(const Call& c) {
    PyObject* self = c[0];
    Ref cells = pyrt::getItem(c[4], c[1]);
    pyrt::setItem(cells.get(), c[2], Py_True);
    Ref rest = arith(PyNumber_Remainder, c[1], number(3).get());  // row % 3, for any int row
    const long long cluster = countArg(rest.get());
    const long long codeword = countArg(c[3]);
    if (cluster < 0 || cluster > 2 || codeword < 0 || codeword > 928) pyrt::fail(PyExc_IndexError, "list index out of range");
    const std::uint16_t bits = core::kSymbolPatterns[static_cast<std::size_t>(cluster)][static_cast<std::size_t>(codeword)];
    // Modules 1 to ModulesInCodeword - 1 from bit 14 down; past bit 0 the mask is empty.
    const std::int32_t modules = saturated(constant(self, MODULES_IN_CODEWORD).get());
    const long long col = countArg(c[2]);
    for (int i = 1; i < modules && i <= 15; ++i) {
        if ((bits >> (15 - i)) & 1) {
            Ref index = pyrt::integer(col + i);
            pyrt::setItem(cells.get(), index.get(), Py_True);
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

// What the matrix step reads, as whole numbers.
struct MatrixInput {
    std::vector<std::int32_t> data;  // data_codewords
    std::int32_t rows = 0, columns = 0, length = 0, bars = 0;
    long long slots() const { return static_cast<long long>(rows) * columns; }
    // The data codewords and pads in front of the error correction (the length descriptor).
    long long dataLength() const { return std::max<long long>(slots() - length, static_cast<long long>(data.size())); }
};

MatrixInput matrixInput(PyObject* self) {
    MatrixInput in;
    Ref list = get(self, DATA_CODEWORDS);
    pyrt::length(list.get());
    Ref items = itemsOf(list.get());
    const Py_ssize_t n = PySequence_Fast_GET_SIZE(items.get());
    in.data.resize(static_cast<std::size_t>(n));
    for (Py_ssize_t i = 0; i < n; ++i) in.data[static_cast<std::size_t>(i)] = saturated(PySequence_Fast_GET_ITEM(items.get(), i));
    in.rows = saturatedAttr(self, DATA_ROWS);
    in.columns = saturatedAttr(self, DATA_COLUMNS);
    in.length = saturatedAttr(self, ERROR_CORRECTION_LENGTH);
    in.bars = saturatedAttr(self, BAR_COLUMNS);
    return in;
}

[[noreturn]] void noCharacter() { pyrt::fail(PyExc_IndexError, "list index out of range"); }

// Refuses, before anything is built, a grid the data codewords do not fit, as its first write
// past the end would.
void checkGrid(const MatrixInput& in, long long needed) {
    if (in.slots() < needed || in.slots() <= 0) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
}

// Refuses a row width other than the one the data columns give: rows of another width would
// overlap the columns or leave a gap before the right row indicator.
void checkWidth(const MatrixInput& in, std::int32_t modules) {
    if (in.bars != static_cast<long long>(modules) * (static_cast<long long>(in.columns) + 4) + 1)
        pyrt::raise(PyExc_IndexError, kWidthRefused);
}

bool hasCharacter(long long codeword) { return codeword >= 0 && codeword <= 928; }

// Refuses what has no symbol character: data codewords after the length slot, the length
// descriptor and the pad.
void checkCodewords(const MatrixInput& in, long long pad) {
    for (std::size_t i = 1; i < in.data.size(); ++i)
        if (!hasCharacter(in.data[i])) noCharacter();
    const long long length = in.dataLength();
    if (!hasCharacter(length) || (length > static_cast<long long>(in.data.size()) && !hasCharacter(pad))) noCharacter();
}

// Refuses a size whose row indicators have no symbol character: no symbol has so many rows or
// columns, and their grid and rows are not made.
void checkIndicators(const MatrixInput& in, std::int32_t level) {
    // Indicators grow with the row: the first and the last three rows hold the extremes.
    if (in.rows > 100 || in.columns > 929) noCharacter();
    for (std::int32_t r = 0; r < in.rows; r = r == 2 && in.rows > 6 ? in.rows - 3 : r + 1) {
        const core::RowIndicators ind = core::rowIndicators(r, in.rows, in.columns, level);
        if (!hasCharacter(ind.left) || !hasCharacter(ind.right)) noCharacter();
    }
}

constexpr char kSizeRefused[] =
    "PDF417 Symbol size must be 3 to 90 rows of 1 to 30 columns, hold every codeword and no more than 928.";

// The checks of the matrix step, in the order its steps would fail, before anything is built:
// the grid, the level and count of the error correction, the row width and the row indicators.
// Returns the level.
tarnkit::ErrorCorrectionLevel checkMatrix(PyObject* self, const MatrixInput& in, std::int32_t modules) {
    checkGrid(in, static_cast<long long>(in.data.size()));
    const tarnkit::ErrorCorrectionLevel level = fixedLevel(self);
    checkLength(in.length, level);
    checkGrid(in, static_cast<long long>(in.data.size()) + in.length);
    checkWidth(in, modules);
    checkIndicators(in, static_cast<std::int32_t>(level));
    return level;
}

// What is left to refuse once every codeword has a symbol character: a size no reader takes.
void checkSymbolSize(const MatrixInput& in) {
    if (in.rows < core::kDataRowsMin || in.rows > core::kDataRowsMax || in.columns < core::kDataColumnsMin ||
        in.columns > core::kDataColumnsMax || in.slots() > core::kMaxSymbolCodewords)
        pyrt::raise(PyExc_IndexError, kSizeRefused);
}

// The matrix drawn through the instance's own error-correction and symbol-character steps and
// the class's constants.
Ref matrixThroughInstance(PyObject* self, const MatrixInput& in) {
    Ref start = constant(self, START_CODEWORD), stop = constant(self, STOP_CODEWORD);
    Ref pad = constant(self, SWITCH_TO_TEXT_MODE);
    const std::int32_t modules = saturated(constant(self, MODULES_IN_CODEWORD).get());
    const auto level = static_cast<std::int32_t>(checkMatrix(self, in, modules));
    if (own(self, CODEWORD_TO_MODULES)) checkCodewords(in, PyLong_Check(pad.get()) ? saturated(pad.get()) : -1);
    const long long total = in.slots(), dataLength = static_cast<long long>(in.data.size());
    Ref grid = filledList(static_cast<Py_ssize_t>(total), g.codeword[0]);
    // Each store releases the item it replaces.
    auto store = [&grid](long long i, Ref item) {
        pyrt::check(pyrt::intoPython([&] { return PyList_SetItem(grid.get(), static_cast<Py_ssize_t>(i), item.release()); }));
    };
    for (long long i = 0; i < dataLength; ++i) store(i, number(in.data[static_cast<std::size_t>(i)]));
    long long length = dataLength;
    for (long long pads = total - dataLength - in.length; pads > 0; --pads) store(length++, pad);
    store(0, number(length));
    call(self, CALCULATE_ERROR_CORRECTION, {grid.get()});

    const Py_ssize_t startLength = pyrt::length(start.get()), stopLength = pyrt::length(stop.get());
    const long long stopCol = static_cast<long long>(in.bars) - stopLength, rightCol = stopCol - modules;
    const std::int32_t rows = std::max(in.rows, 0);
    Ref matrix = newList(rows);
    for (std::int32_t r = 0; r < rows; ++r) PyList_SET_ITEM(matrix.get(), r, filledList(std::max(in.bars, 0), Py_False).release());
    auto copyInto = [](PyObject* row, PyObject* pattern, long long at) {
        Ref items = itemsOf(pattern);
        for (Py_ssize_t i = 0; i < PySequence_Fast_GET_SIZE(items.get()); ++i) {
            Ref index = pyrt::integer(at + i);
            pyrt::setItem(row, index.get(), PySequence_Fast_GET_ITEM(items.get(), i));
        }
    };
    for (std::int32_t r = 0; r < rows; ++r) {
        PyObject* row = PyList_GET_ITEM(matrix.get(), r);
        copyInto(row, start.get(), 0);
        copyInto(row, stop.get(), stopCol);
        const core::RowIndicators ind = core::rowIndicators(r, in.rows, in.columns, level);
        Ref rr = number(r);
        call(self, CODEWORD_TO_MODULES, {rr.get(), number(startLength).get(), number(ind.left).get(), matrix.get()});
        call(self, CODEWORD_TO_MODULES, {rr.get(), number(rightCol).get(), number(ind.right).get(), matrix.get()});
        for (std::int32_t col = 0; col < in.columns; ++col) {
            const Py_ssize_t slot = static_cast<Py_ssize_t>(r) * in.columns + col;
            Ref cw = into([&] { return PySequence_GetItem(grid.get(), slot); });
            Ref at = number(static_cast<long long>(modules) * (col + 2));
            call(self, CODEWORD_TO_MODULES, {rr.get(), at.get(), cw.get(), matrix.get()});
        }
    }
    checkSymbolSize(in);
    return matrix;
}

Ref createBarcodeMatrix(const Call& c) {
    PyObject* self = c[0];
    MatrixInput in = matrixInput(self);
    const bool ownConstants = ownConstant(constant(self, MODULES_IN_CODEWORD).get(), MODULES_IN_CODEWORD) &&
                              ownConstant(constant(self, START_CODEWORD).get(), START_CODEWORD) &&
                              ownConstant(constant(self, STOP_CODEWORD).get(), STOP_CODEWORD) &&
                              ownConstant(constant(self, SWITCH_TO_TEXT_MODE).get(), SWITCH_TO_TEXT_MODE);
    Ref matrix;
    if (ownConstants && own(self, CALCULATE_ERROR_CORRECTION) && own(self, CODEWORD_TO_MODULES)) {
        const tarnkit::ErrorCorrectionLevel level = checkMatrix(self, in, core::kModulesInCodeword);
        checkCodewords(in, core::kPad);
        checkSymbolSize(in);
        core::EncoderState s;
        // The length slot is overwritten; no data codewords draw a symbol of pads alone.
        s.dataCodewords = std::move(in.data);
        if (s.dataCodewords.empty()) s.dataCodewords.push_back(0);
        s.dataCodewords[0] = 0;
        s.dataRows = in.rows;
        s.dataColumns = in.columns;
        s.errorCorrectionLength = in.length;
        s.errorCorrectionLevel = level;
        const tarnkit::ModuleMatrix& m =
            indexing([&]() -> const tarnkit::ModuleMatrix& { return core::createBarcodeMatrix(s); });
        matrix = boolRows(m.modules.data(), m.rows, m.columns);
    } else {
        matrix = matrixThroughInstance(self, in);
    }
    set(self, MATRIX, matrix.get());
    return matrix;
}

// The first and the last dark cell of a matrix row (-1: none).
struct DarkCells {
    long long first = -1, last = -1;
};

// Refuses an image that a dark module falls outside of, with the IndexError of the first write
// the drawing would make outside it: the rows in order, each dark module as a block of pixel
// rows, each pixel row from the left; a light module writes nothing.
void checkImage(const std::vector<DarkCells>& dark, long long n, long long h, long long q, long long width,
                long long height) {
    for (std::size_t r = 0; r < dark.size(); ++r) {
        if (dark[r].first < 0) continue;
        const long long top = q + static_cast<long long>(r) * h;
        if (top >= height) pyrt::fail(PyExc_IndexError, "list index out of range");
        if (q + (dark[r].first + 1) * n > width) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
        if (top + h > height) pyrt::fail(PyExc_IndexError, "list index out of range");
        if (q + (dark[r].last + 1) * n > width) pyrt::fail(PyExc_IndexError, "list assignment index out of range");
    }
}

Ref lightImage(long long width, long long height) {
    Ref image = newList(static_cast<Py_ssize_t>(height));
    for (long long y = 0; y < height; ++y) PyList_SET_ITEM(image.get(), y, filledList(width, Py_False).release());
    return image;
}

Ref convertBarcodeMatrixToPixels(const Call& c) {
    PyObject* self = c[0];
    // The matrix first, built and stored when none is; then the geometry as it stands.
    Ref matrix = get(self, MATRIX);
    if (matrix.get() == Py_None) {
        matrix = call(self, CREATE_MATRIX);
        set(self, MATRIX, matrix.get());
    }
    // The matrix as the attributes size it: data_rows rows of bar_columns cells, any true cell dark.
    tarnkit::ModuleMatrix m;
    m.rows = std::max(0, saturatedAttr(self, DATA_ROWS));
    m.columns = std::max(0, saturatedAttr(self, BAR_COLUMNS));
    const long long width = saturatedAttr(self, IMAGE_WIDTH), height = saturatedAttr(self, IMAGE_HEIGHT);
    const long long q = saturatedAttr(self, QUIET_ZONE);
    const long long h = saturatedAttr(self, ROW_HEIGHT), n = saturatedAttr(self, NARROW_BAR_WIDTH);
    // A module of no width or height draws nothing: the image is all light.
    const bool draws = n > 0 && h > 0;
    if (draws && q < 0) pyrt::raise(PyExc_IndexError, kQuietZoneRefused);
    const long long w = std::max(0LL, width), hh = std::max(0LL, height);
    if (w * hh > (1LL << 31)) pyrt::fail(PyExc_MemoryError, "PDF417 Image is larger than 2^31 pixels.");
    if (m.columns > 0 && m.rows > 0) {
        // Every row is there and long enough before anything of their size is made.
        if (pyrt::length(matrix.get()) < m.rows) pyrt::fail(PyExc_IndexError, "list index out of range");
        for (std::int32_t r = 0; r < m.rows; ++r) {
            Ref row = into([&] { return PySequence_GetItem(matrix.get(), r); });
            if (pyrt::length(row.get()) < m.columns) pyrt::fail(PyExc_IndexError, "list index out of range");
        }
    }
    if (!draws || m.rows == 0 || m.columns == 0) return lightImage(w, hh);
    m.modules.resize(static_cast<std::size_t>(m.rows) * static_cast<std::size_t>(m.columns));
    std::vector<DarkCells> dark(static_cast<std::size_t>(m.rows));
    long long lastRow = -1, lastColumn = -1;
    for (std::int32_t r = 0; r < m.rows; ++r) {
        Ref row = into([&] { return PySequence_GetItem(matrix.get(), r); });
        const bool list = PyList_CheckExact(row.get());
        std::uint8_t* cells = m.row(r);
        DarkCells& d = dark[static_cast<std::size_t>(r)];
        for (std::int32_t x = 0; x < m.columns; ++x) {
            if (list) {
                PyObject* cell = PyList_GET_ITEM(row.get(), x);
                cells[x] = cell == Py_True ? 1 : cell == Py_False ? 0 : pyrt::truth(cell);
            } else {
                cells[x] = pyrt::truth(into([&] { return PySequence_GetItem(row.get(), x); }).get());
            }
            if (cells[x]) {
                if (d.first < 0) d.first = x;
                d.last = x;
            }
        }
        if (d.last >= 0) {
            lastRow = r;
            lastColumn = std::max(lastColumn, d.last);
        }
    }
    checkImage(dark, n, h, q, width, height);
    if (lastRow < 0) return lightImage(w, hh);
    // The light columns on the right and rows at the bottom draw nothing: the matrix without them
    // fits the image.
    core::EncoderState s;
    s.matrix.emplace();
    s.matrix->rows = static_cast<std::int32_t>(lastRow + 1);
    s.matrix->columns = static_cast<std::int32_t>(lastColumn + 1);
    s.matrix->modules.resize(static_cast<std::size_t>(s.matrix->rows) * static_cast<std::size_t>(s.matrix->columns));
    for (std::int32_t r = 0; r < s.matrix->rows; ++r)
        std::memcpy(s.matrix->row(r), m.row(r), static_cast<std::size_t>(s.matrix->columns));
    s.narrowBarWidth = static_cast<std::int32_t>(n);
    s.rowHeight = static_cast<std::int32_t>(h);
    s.quietZone = static_cast<std::int32_t>(q);
    s.imageWidth = static_cast<std::int32_t>(width);
    s.imageHeight = static_cast<std::int32_t>(height);
    const tarnkit::PixelImage image = indexing([&] { return core::convertBarcodeMatrixToPixels(s); });
    return boolRows(image.pixels.data(), image.height, image.width);
}

// --- Symbol size ----------------------------------------------------------------------------

Ref widthToHeightRatio(const Call& c) {
    PyObject* self = c[0];
    bool sized = false;
    const bool raised = pyrt::raises([&] {
        core::EncoderState s = totalState(self);
        s.narrowBarWidth = int32Attr(self, NARROW_BAR_WIDTH);
        s.rowHeight = int32Attr(self, ROW_HEIGHT);
        s.quietZone = int32Attr(self, QUIET_ZONE);
        const double ratio = pyrt::intoPython([&] { return PyFloat_AsDouble(c[1]); });
        if (ratio == -1.0 && PyErr_Occurred()) throw pyrt::Error{};
        const auto size = core::ratioSize(s, ratio, kRules, limitsOf(self));
        if (!size) return;
        call(self, SET_SIZE, {number(size->rows).get(), number(size->columns).get()});
        sized = true;
    });
    if (raised) {
        // Every ordinary exception means no size; an interrupt goes on.
        pyrt::Caught caught = pyrt::Caught::fetch();
        if (!caught.matches(PyExc_Exception)) caught.reraise();
    }
    return pyrt::boolean(sized);
}

Ref setDataColumns(const Call& c) {
    PyObject* self = c[0];
    const auto columns = setterNumber(c[1]);
    if (!columns) return pyrt::none();
    const std::int32_t rows = core::rowsForColumns(totalState(self).errorCorrectionLength, *columns, limitsOf(self));
    if (!rows) return pyrt::none();
    call(self, SET_SIZE, {number(rows).get(), c[1]});
    set(self, MATRIX, Py_None);
    return pyrt::none();
}

Ref setDataRows(const Call& c) {
    PyObject* self = c[0];
    Ref t = pyrt::getAttr(self, "total_length");
    Ref sum = arith(PyNumber_Subtract, arith(PyNumber_Add, t.get(), c[1]).get(), number(1).get());
    Ref columns = arith(PyNumber_FloorDivide, sum.get(), c[1]);
    call(self, SET_SIZE, {c[1], columns.get()});
    return pyrt::none();
}

Ref setDataRowsAndColumns(const Call& c) {
    PyObject* self = c[0];
    const bool changed = pyrt::compare(c[2], get(self, DATA_COLUMNS).get(), Py_NE) ||
                         pyrt::compare(c[1], get(self, DATA_ROWS).get(), Py_NE);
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
    pyrt::append(list.get(), last.get());
    for (int i = 1; i < 15; ++i) {
        Ref factor = pyrt::call(decimal.get(), {number(900).get()});
        last = arith(PyNumber_Multiply, last.get(), factor.get());
        pyrt::append(list.get(), last.get());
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
    auto name = [](const char* text) { return keep(into([text] { return PyUnicode_InternFromString(text); })); };
    for (int a = 0; a < ATTR_COUNT; ++a) g.attr[a] = name(kAttrNames[a]);
    for (int s = 0; s < STEP_COUNT; ++s) g.step[s] = name(kStepNames[s]);
    for (int k = 0; k < CONSTANT_COUNT; ++k) g.constant[k] = name(kConstantNames[k]);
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
    for (; *bits; ++bits) pyrt::append(list.get(), *bits == '1' ? Py_True : Py_False);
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
        .attr("StartCodeword", pattern(kStartPattern).get())
        .attr("StopCodeword", pattern(kStopPattern).get())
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
        .method({"set_narrow_bar_width", {{"self"}, {"narrow_bar_width"}}}, t<numericSetter<NARROW_BAR_WIDTH, kNarrowBarWidth>>)
        .method({"set_row_height", {{"self"}, {"row_height"}}}, t<numericSetter<ROW_HEIGHT, kRowHeight>>)
        .method({"set_quiet_zone", {{"self"}, {"quiet_zone"}}}, t<numericSetter<QUIET_ZONE, kQuietZone>>)
        .method({"set_default_data_columns", {{"self"}, {"default_data_columns"}}}, t<numericSetter<DEFAULT_DATA_COLUMNS, kDefaultDataColumns>>)
        .method({"set_global_label_id_character_set", {{"self"}, {"global_label_id_character_set"}}},
                t<setGlobalLabelIdCharacterSet>)
        .method({"set_global_label_id_user_defined", {{"self"}, {"global_label_id_user_defined"}}},
                t<numericSetter<GLI_USER_DEFINED, kUserDefined>>)
        .method({"set_global_label_id_general_purpose", {{"self"}, {"global_label_id_general_purpose"}}},
                t<numericSetter<GLI_GENERAL_PURPOSE, kGeneralPurpose>>)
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
    for (int s = 0; s < STEP_COUNT; ++s) g.original[s] = keep(into([&] { return PyObject_GetAttr(stackwright.get(), g.step[s]); }));
    m.add("Stackwright", stackwright.get());
    for (int k = 0; k < CONSTANT_COUNT; ++k)
        g.constantValue[k] = k == START_CODEWORD ? keep(pattern(kStartPattern))
                             : k == STOP_CODEWORD ? keep(pattern(kStopPattern))
                                                  : keep(into([&] { return PyObject_GetAttr(stackwright.get(), g.constant[k]); }));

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
