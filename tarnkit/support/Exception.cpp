/*
 * Builds the exception texts once, at construction, so what() can return a stored string.
 */
#include "tarnkit/support/Exception.h"

namespace tarnkit {

// what_ reads the members, since the parameters are already moved from.
Exception::Exception(std::string name, std::string reason)
    : name_(std::move(name)), reason_(std::move(reason)), what_(name_ + ": " + reason_) {}

UnrecognisedOperation::UnrecognisedOperation(const std::string& className, const std::string& operation)
    : Exception("NSInvalidArgumentException",
                "unrecognised operation " + className + "::" + operation),
      operation_(operation) {}

}  // namespace tarnkit
