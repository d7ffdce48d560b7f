#pragma once
// How C++ exceptions thrown by a body become Python exceptions.
//
// The trampoline of every native function, the module initialiser and withBlock catch whatever a
// body throws and set a Python exception for it, so bodies that call the C++ cores need no
// try/catch:
//   pyrt::Error                         the Python exception already set
//   tarnkit::Exception                  this module's rules (translate) first, then by name:
//     InvalidArgument, ArgumentException, InvalidArgumentException, NSInvalidArgumentException,
//     InvalidFontNameException, InvalidFormatException, InvalidMemBlockException,
//     InvalidPostalCodeException, UnsupportedFormatException, DataFrameException  -> ValueError
//     IndexOutOfRangeException                                                       -> IndexError
//     tarnkit::UnrecognisedOperation                                        -> NotImplementedError
//     any other name                                                               -> RuntimeError
//   with the exception's reason as the message;
//   std::bad_alloc -> MemoryError; std::out_of_range -> IndexError; any other std::logic_error
//   (std::invalid_argument, std::domain_error, std::length_error) -> ValueError;
//   std::overflow_error -> OverflowError; any other std::exception -> RuntimeError(what());
//   anything else -> RuntimeError("unknown C++ exception").

#include <initializer_list>

#include "pyrt/Ref.h"

namespace pyrt {

// One rule: a tarnkit::Exception of this name (and, when given, exactly this reason) raises
// type(message), message being the reason when none is given.
struct Translation {
    const char* name;
    PyObject* type;
    const char* reason = nullptr;
    const char* message = nullptr;
};

// Sets this module's rules, tried in order before the defaults (pyrt is linked into each module
// on its own, so the rules are the module's). The types are held for the life of the process.
//   pyrt::translate({{"ApplicationException", PyExc_OverflowError, "PDF417 barcode data overflow"}});
void translate(std::initializer_list<Translation> rules);

}  // namespace pyrt
