#include "pyrt/Traceback.h"

#include <frameobject.h>

namespace pyrt {

// Making the entry runs Python code: the attribute reads, the frame and traceback objects (on
// 3.11 their allocation may run the collector), and dropping a failure to make it.
void addTraceback(const char* path, PyObject* function, int line) {
    intoPython([=] {
        PyObject *type, *value, *traceback;
        PyErr_Fetch(&type, &value, &traceback);
        PyObject* name = PyObject_GetAttrString(function, "__name__");
        PyObject* globals = PyObject_GetAttrString(function, "__globals__");
        PyCodeObject* code = name && globals ? PyCode_NewEmpty(path, PyUnicode_AsUTF8(name), line) : nullptr;
        PyFrameObject* frame = code ? PyFrame_New(PyThreadState_Get(), code, globals, nullptr) : nullptr;
        // Restoring replaces any failure to make the entry by the exception being raised; the
        // entry then goes onto its traceback.
        PyErr_Restore(type, value, traceback);
        if (frame) PyTraceBack_Here(frame);
        Py_XDECREF(frame);
        Py_XDECREF(code);
        Py_XDECREF(globals);
        Py_XDECREF(name);
    });
}

}  // namespace pyrt
