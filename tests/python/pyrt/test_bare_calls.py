"""Every call of the C API in the modules, in pyrt and in the probe that may set an exception or run
Python code goes through intoPython: inside its argument, or in a helper that makes the call
there (pyrt's, and Stackwright's into). On 3.11 making an exception may run the collector, and a
thread that the shutting-down interpreter ends there must stop before any frame that holds
references. Outside stay the calls that can do neither.

The sources are read as text: a call is inside intoPython when it stands between the parentheses
of intoPython(...) or into(...). Calls through function pointers (arith(PyNumber_Add, ...)) and
type slots are not seen here."""

import pathlib
import re

ROOT = pathlib.Path(__file__).resolve().parents[3]
FOLDERS = ("Json", "LabelMaker", "pyrt", "tests/python/pyrt/probe")

# Calls that set no exception and run no Python code: tests of types, the macros that read or
# write a field, the error indicator's inspection, and a few that report failure otherwise.
NEVER_FAIL = re.compile(r"""
    Py\w+_Check(Exact)? | PyObject_CheckBuffer | PyBuffer_IsContiguous
  | Py_(TYPE|NewRef|XNewRef|REFCNT|SET_REFCNT|VISIT)
  | Py(Tuple|List)_(GET|SET)_ITEM | PyTuple_GET_SIZE | PySequence_Fast_(GET_ITEM|GET_SIZE|ITEMS)
  | PyBytes_(AS_STRING|GET_SIZE) | PyFloat_AS_DOUBLE | PyUnicode_GET_LENGTH
  | PyMethod_GET_(FUNCTION|SELF) | PyVectorcall_NARGS
  | PyErr_(Occurred|ExceptionMatches|GivenExceptionMatches|Fetch)
  | PyUnicode_CompareWithASCIIString | PyObject_GC_UnTrack | PyEval_GetBuiltins | PyEval_SaveThread
  | PyModuleDef_Init | Py_AtExit
""", re.VERBOSE)

# Single calls judged on their own: (file, the statement).
JUDGED = {
    # A function's dealloc releases its type, which functionType() keeps: never the last reference.
    ("pyrt/Function.cpp", "Py_DECREF(type);"),
}

CALL = re.compile(r"\b(_?Py[A-Za-z0-9]*_\w+)\s*\(")
WRAPPER = re.compile(r"\b(intoPython|into)\s*\(")
TOKEN = re.compile(r'//[^\n]*|/\*.*?\*/|R"([^(]*)\(.*?\)\1"|"(\\.|[^"\\])*"|\'(\\.|[^\'\\])*\'', re.DOTALL)


def code_only(text):
    """The text with comments and literals blanked out, line breaks kept."""
    return TOKEN.sub(lambda m: re.sub(r"[^\n]", " ", m.group()), text)


def wrapped_spans(code):
    spans = []
    for match in WRAPPER.finditer(code):
        depth, i = 0, match.end() - 1
        while True:
            depth += {"(": 1, ")": -1}.get(code[i], 0)
            if depth == 0:
                break
            i += 1
        spans.append((match.end(), i))
    return spans


def bare_calls(path):
    code = code_only(path.read_text())
    lines = code.splitlines()
    spans = wrapped_spans(code)
    name = path.relative_to(ROOT).as_posix()
    for match in CALL.finditer(code):
        api = match.group(1)
        if NEVER_FAIL.fullmatch(api) or any(start <= match.start() < end for start, end in spans):
            continue
        line = code.count("\n", 0, match.start()) + 1
        if (name, lines[line - 1].strip()) not in JUDGED:
            yield f"{name}:{line}: {api}"


def sources():
    for folder in FOLDERS:
        yield from sorted(p for p in (ROOT / folder).rglob("*") if p.suffix in (".cpp", ".h"))


def test_calls_that_may_fail_or_run_python_code_go_through_into_python():
    assert [bare for path in sources() for bare in bare_calls(path)] == []


def test_the_reading_sees_calls_outside_and_inside():
    # A fixture in the sources' own shapes: literals and comments hide names, nested parentheses
    # stay inside the wrapper.
    code = code_only('''
        Ref a = Ref::steal(PyUnicode_Concat(x, y));   // PyList_Append(z) in a comment
        Ref b = Ref::steal(intoPython([&] { return PyNumber_Add(f(x), g(y)); }));
        const char* s = "PyErr_SetString(";  char c = ')';
        Py_DECREF(b);
    ''')
    spans = wrapped_spans(code)
    found = {m.group(1): any(s <= m.start() < e for s, e in spans) for m in CALL.finditer(code)}
    assert found == {"PyUnicode_Concat": False, "PyNumber_Add": True, "Py_DECREF": False}
