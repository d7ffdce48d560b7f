#pragma once
// Traceback entries for native functions: an exception that leaves a function body gets an entry
// naming the function and a source path, as a frame of Python code would add.

#include "pyrt/Function.h"
#include "pyrt/Ref.h"

namespace pyrt {

// Adds "File <path>, line <line>, in <name of function>" to the traceback of the exception that
// is set. Leaves the exception as it is when the entry cannot be made.
void addTraceback(const char* path, PyObject* function, int line = 1);

// A body that adds its traceback entry under `Path` to every exception leaving it:
//   .method({"scale", {{"self"}}}, pyrt::traced<kPath, scale>)
template <const char* Path, BodyFunction B>
Ref traced(const Call& c) {
    Ref result;
    if (detail::completes([&] { result = B(c); })) return result;
    addTraceback(Path, c.function());
    throw Error{};
}

}  // namespace pyrt
