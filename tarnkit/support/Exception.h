#pragma once
// Named exceptions: every misuse the library reports carries a name and a reason.

#include <exception>
#include <string>

namespace tarnkit {

class Exception : public std::exception {
public:
    Exception(std::string name, std::string reason);

    const std::string& name() const noexcept { return name_; }
    const std::string& reason() const noexcept { return reason_; }
    // "name: reason"
    const char* what() const noexcept override { return what_.c_str(); }

private:
    std::string name_;
    std::string reason_;
    std::string what_;
};

// Raised by an abstract base for an operation that no subclass supplied.
class UnrecognisedOperation : public Exception {
public:
    // className and operation as the caller knows them, e.g. ("AComm", "open").
    UnrecognisedOperation(const std::string& className, const std::string& operation);

    const std::string& operation() const noexcept { return operation_; }

private:
    std::string operation_;
};

}  // namespace tarnkit
