// Quorvi.Json.KeyScanner: lookups of keys, dotted paths and element members in one JSON text.
//
// Parsing and writing are Python's own json module (json.loads with its defaults; json.dumps,
// with indent=4 for the "Content" block), and plain texts are str() of the value, so the results
// are exactly those of the standard library. The only exception caught is json.JSONDecodeError.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// json.loads(text); nothing when it raises json.JSONDecodeError (whose instance goes to *error).
bool parse(const Call& c, PyObject* text, Ref& data, Ref* error = nullptr) {
    Ref json = c.global("json");
    Ref loads = pyrt::getAttr(json.get(), "loads");
    // A failed call gives null here with the Python exception still pending, which is what the
    // fetch below picks up.
    PyObject* parsed = pyrt::intoPython([&] { return PyObject_CallOneArg(loads.get(), text); });
    if (parsed) {
        data = Ref::steal(parsed);
        return true;
    }
    // The handler's class is looked up once the exception is held, as `except json.X:` does.
    pyrt::Caught caught = pyrt::Caught::fetch();
    Ref decodeError = pyrt::getAttr(json.get(), "JSONDecodeError");
    // Anything else goes on to the caller, such as the TypeError json.loads raises for an argument
    // that is not text or bytes.
    if (!caught.matches(decodeError.get())) caught.reraise();
    if (error) *error = caught.value;
    return false;
}

Ref dumps(const Call& c, PyObject* value, bool indented = false) {
    Ref json = c.global("json");
    Ref write = pyrt::getAttr(json.get(), "dumps");
    // The default layout puts a space after commas and colons and escapes non-ASCII characters, so
    // {"a":1} comes back as {"a": 1}.
    if (!indented) return pyrt::call(write.get(), {value});
    // Kept in a named Ref because the argument list holds only a bare pointer to it.
    Ref four = pyrt::integer(4);
    return pyrt::call(write.get(), {value}, {{"indent", four.get()}});
}

// data.get(name): an AttributeError for a top level that is not an object, as in Python.
Ref member(PyObject* data, PyObject* name) { return pyrt::callMethod(data, "get", {name}); }
Ref member(PyObject* data, const char* name) { return member(data, pyrt::str(name).get()); }

// Python's bool is a subclass of int, so True and False count as numbers here.
bool isNumber(PyObject* v) { return PyLong_Check(v) || PyFloat_Check(v); }
bool isContainer(PyObject* v) { return PyDict_Check(v) || PyList_Check(v); }

// A value as text: a str unchanged, an object or array as JSON text, anything else str().
Ref plainOrJson(const Call& c, PyObject* value) {
    if (PyUnicode_Check(value)) return Ref::borrow(value);
    // The spelling depends on depth: a bare true or null goes through str() and reads True or
    // None, while inside an object or array it stays true or null.
    if (isContainer(value)) return dumps(c, value);
    return pyrt::toStr(value);
}

// print(text), through the builtin that a module-level name may shadow.
void print(const Call& c, PyObject* text) {
    Ref printer = c.global("print");
    pyrt::call(printer.get(), {text});
}

// KeyScanner.<name>(args...), the class looked up among the module's names now.
Ref scanner(const Call& c, const char* name, std::initializer_list<PyObject*> args) {
    Ref cls = c.global("KeyScanner");
    return pyrt::callMethod(cls.get(), name, args);
}

// Instances carry no state; all the lookups are static methods.
Ref init(const Call&) { return pyrt::none(); }

Ref hasKey(const Call& c) {
    Ref data;
    if (!parse(c, c[1], data)) return pyrt::boolean(false);
    // This is Python's "in" on whatever the top level is: keys of an object, elements of an array,
    // a substring of a string. A number raises TypeError. A key whose value is null counts as
    // present.
    return pyrt::boolean(pyrt::check(pyrt::intoPython([&] { return PySequence_Contains(data.get(), c[0]); })) != 0);
}

// Tests for one key directly inside the top-level "Content" object. The text is not split at dots,
// so "a.b" matches only a key spelled exactly that way.
Ref hasKeyAtPath(const Call& c) {
    Ref data;
    if (!parse(c, c[1], data)) return pyrt::boolean(false);
    Ref content = member(data.get(), "Content");
    if (PyDict_Check(content.get()) && pyrt::truth(content.get())) {
        return pyrt::boolean(pyrt::check(pyrt::intoPython([&] { return PySequence_Contains(content.get(), c[0]); })) != 0);
    }
    return pyrt::boolean(false);
}

// Text that does not parse, a missing key and a null value all give the empty string, so a caller
// cannot tell them apart.
Ref getKeyValue(const Call& c) {
    Ref data;
    if (!parse(c, c[1], data)) return pyrt::str("");
    // "Content" is treated apart: only a non-empty object is returned, indented by 4. A "Content"
    // that is a string, an array or {} gives the empty string.
    if (pyrt::equal(c[0], pyrt::str("Content").get())) {
        Ref content = member(data.get(), "Content");
        if (PyDict_Check(content.get()) && pyrt::truth(content.get())) return dumps(c, content.get(), true);
        return pyrt::str("");
    }
    Ref value = member(data.get(), c[0]);
    if (value.get() == Py_None) return pyrt::str("");
    return plainOrJson(c, value.get());
}

// With {"a":{"b":5}}, "a.b" gives the text 5 and "a.b.c" gives None, because 5 is not an object to
// step into. A missing last key, as in "a.x", leaves a Python None that plainOrJson turns into the
// text None.
Ref getKeyValueAtPath(const Call& c) {
    Ref data;
    if (!parse(c, c[1], data)) return pyrt::none();
    Ref keys = pyrt::callMethod(c[0], "split", {pyrt::str(".").get()});
    // Starts at the whole document and is replaced by one member per key. An empty path still
    // splits into one empty key, so it looks up "" and does not return the document.
    Ref value = data;
    Ref iterator = Ref::steal(pyrt::intoPython([&] { return PyObject_GetIter(keys.get()); }));
    while (Ref key = Ref::maybe(pyrt::intoPython([&] { return PyIter_Next(iterator.get()); }))) {
        if (!PyDict_Check(value.get())) return pyrt::none();
        value = member(value.get(), key.get());
    }
    // PyIter_Next returns null both at the end and on an error, so only this test separates the
    // two.
    if (PyErr_Occurred()) throw pyrt::Error{};
    return plainOrJson(c, value.get());
}

Ref getKeyValuePairsFromElementList(const Call& c) {
    PyObject* elemName = c[0];
    Ref data;
    Ref error;
    // A parse failure is printed, not raised, and the caller gets an empty dict.
    if (!parse(c, c[1], data, &error)) {
        Ref line = pyrt::strFormat("Error parsing JSON: %S", error.get());
        print(c, line.get());
        return Ref::steal(pyrt::intoPython([] { return PyDict_New(); }));
    }
    Ref result = Ref::steal(pyrt::intoPython([] { return PyDict_New(); }));
    // An empty name selects the whole top level; if that is not an object, the result stays empty
    // and nothing is printed.
    if (!pyrt::truth(elemName)) {
        if (PyDict_Check(data.get())) {
            scanner(c, "convert_dictionary_values_to_strings", {data.get(), result.get()});
        }
        return result;
    }
    Ref element = member(data.get(), elemName);
    // Tests truth, not presence, so an element that exists but holds {}, [], "", 0, false or null
    // is reported as not found too.
    if (!pyrt::truth(element.get())) {
        Ref line = pyrt::strFormat("Error: Element '%S' not found in JSON data.", elemName);
        print(c, line.get());
        return result;
    }
    // An object spreads its own keys into the result; anything else becomes one entry under
    // elemName. {"a":{"x":1}} gives x: "1", while {"a":[1,2]} gives a: "[1, 2]".
    if (PyDict_Check(element.get())) {
        scanner(c, "convert_dictionary_values_to_strings", {element.get(), result.get()});
    } else if (PyUnicode_Check(element.get())) {
        pyrt::setItem(result.get(), elemName, element.get());
    } else {
        pyrt::setItem(result.get(), elemName, dumps(c, element.get()).get());
    }
    return result;
}

// Writes into the caller's dict, replacing keys already there. {"n":5,"d":{"k":1},"l":[1]} adds n
// as "5" and d as {"k": 1} in text form, while l is skipped with a printed line, as null would be.
Ref convertDictionaryValuesToStrings(const Call& c) {
    PyObject* target = c[1];
    Ref items = pyrt::callMethod(c[0], "items");
    Ref iterator = Ref::steal(pyrt::intoPython([&] { return PyObject_GetIter(items.get()); }));
    while (Ref item = Ref::maybe(pyrt::intoPython([&] { return PyIter_Next(iterator.get()); }))) {
        Ref pair = Ref::steal(pyrt::intoPython([&] { return PySequence_Fast(item.get(), "cannot unpack non-iterable object"); }));
        if (PySequence_Fast_GET_SIZE(pair.get()) != 2) pyrt::fail(PyExc_ValueError, "expected 2 values to unpack");
        // Key and value are borrowed from pair, so pair must stay alive for the rest of the loop
        // body.
        PyObject* key = PySequence_Fast_GET_ITEM(pair.get(), 0);
        PyObject* value = PySequence_Fast_GET_ITEM(pair.get(), 1);
        if (PyUnicode_Check(value)) {
            pyrt::setItem(target, key, value);
        } else if (isNumber(value)) {
            pyrt::setItem(target, key, pyrt::toStr(value).get());
        } else if (PyDict_Check(value)) {
            Ref text;
            // Only a dict handed in directly can fail here, for example one holding a set or
            // itself. Such a key is reported and skipped, and the rest are still converted.
            if (pyrt::raises([&] { text = dumps(c, value); })) {
                pyrt::Caught caught = pyrt::Caught::fetch();
                if (!caught.matches(PyExc_TypeError) && !caught.matches(PyExc_ValueError)) caught.reraise();
                Ref line = pyrt::strFormat("Error converting dict to JSON string for key '%S': %S", key,
                                           caught.value.get());
                print(c, line.get());
                continue;
            }
            pyrt::setItem(target, key, text.get());
        } else {
            Ref line = pyrt::strFormat("Unsupported type for conversion to string for key '%S'", key);
            print(c, line.get());
        }
    }
    // As in getKeyValueAtPath, a null from the iterator may be an error, which must not pass for
    // the end.
    if (PyErr_Occurred()) throw pyrt::Error{};
    return pyrt::none();
}

// The message is the only argument here but the second one of has_key_at_path. The "To" it looks
// for is inside "Content", whereas getMessageIdFromJson reads the one at the top level.
Ref isSolicitedMessageInJson(const Call& c) {
    return scanner(c, "has_key_at_path", {pyrt::str("To").get(), c[0]});
}

Ref isCommandSuccessInJson(const Call& c) {
    // A missing command or unparsable text comes back as the empty string, so the comparison is
    // simply False. The match is exact, including case.
    Ref command = scanner(c, "get_key_value", {pyrt::str("Command").get(), c[0]});
    Ref success = pyrt::str("Success");
    return Ref::steal(pyrt::intoPython([&] { return PyObject_RichCompare(command.get(), success.get(), Py_EQ); }));
}

// KeyScanner.get_key_value(name, msg_str), or "" when that is empty.
Ref envelopeText(const Call& c, const char* name) {
    Ref value = scanner(c, "get_key_value", {pyrt::str(name).get(), c[0]});
    return pyrt::truth(value.get()) ? value : pyrt::str("");
}

Ref getMessageIdFromJson(const Call& c) { return envelopeText(c, "To"); }
Ref getExpectedMessageIdOnResponseFromJson(const Call& c) { return envelopeText(c, "From"); }

void exec(pyrt::Module& m) {
    // parse and dumps look json up among the module's names on each call, so this import has to
    // put it there first.
    m.import("json");
    // Inside this function the name hides the scanner helper defined above.
    pyrt::ClassBuilder scanner(m.globals(), "KeyScanner");
    // The methods after __init__ are static and get no self, so c[0] is their first listed
    // parameter; changing the order of a list changes what its handler reads.
    scanner.method({"__init__", {{"self"}}}, init)
        .staticMethod({"has_key", {{"key"}, {"json_str"}}}, hasKey)
        .staticMethod({"has_key_at_path", {{"key_path"}, {"json_str"}}}, hasKeyAtPath)
        .staticMethod({"get_key_value", {{"key"}, {"json_str"}}}, getKeyValue)
        .staticMethod({"get_key_value_at_path", {{"key_path"}, {"json_str"}}}, getKeyValueAtPath)
        .staticMethod({"get_key_value_pairs_from_element_list", {{"elem_name"}, {"json_data"}}},
                      getKeyValuePairsFromElementList)
        .staticMethod({"convert_dictionary_values_to_strings", {{"dict_obj"}, {"attr_dict"}}},
                      convertDictionaryValuesToStrings)
        .staticMethod({"is_solicited_message_in_json", {{"msg_str"}}}, isSolicitedMessageInJson)
        .staticMethod({"is_command_success_in_json", {{"msg_str"}}}, isCommandSuccessInJson)
        .staticMethod({"get_message_id_from_json", {{"msg_str"}}}, getMessageIdFromJson)
        .staticMethod({"get_expected_message_id_on_response_from_json", {{"msg_str"}}},
                      getExpectedMessageIdOnResponseFromJson);
    m.add("KeyScanner", scanner.build().get());
}

}  // namespace

PYRT_MODULE(KeyScanner, exec)
