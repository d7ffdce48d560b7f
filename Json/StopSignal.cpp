// Quorvi.Json.StopSignal: a one-shot cancellation flag with a running flag under one condition.
//
// The state is the plain instance attributes condition, is_cancelled and _is_running; every
// method but cancel_and_wait runs inside `with self.condition:` (a re-entrant lock).

#include "pyrt/Class.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// Lets one thread ask for a stop while others poll for it or sleep until it comes. The constructor
// makes the condition and both flags, cancel flips the flags and wakes the waiters, and the query
// and wait bodies read them under the same lock by way of guarded. No method sets the flags back,
// so one object serves for one stop.
template <class Body>
Ref guarded(PyObject* self, Body&& body) {
    Ref condition = pyrt::getAttr(self, "condition");
    return pyrt::withBlock(condition.get(), body);
}

Ref init(const Call& c) {
    PyObject* self = c[0];
    Ref threading = c.global("threading");
    Ref condition = pyrt::callMethod(threading.get(), "Condition");
    pyrt::setAttr(self, "condition", condition.get());
    pyrt::setAttr(self, "is_cancelled", Py_False);
    pyrt::setAttr(self, "_is_running", Py_True);
    return pyrt::none();
}

Ref cancel(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        pyrt::setAttr(self, "is_cancelled", Py_True);
        pyrt::setAttr(self, "_is_running", Py_False);
        // Both flags change before the notify, and the lock is held until the block ends, so a
        // woken waiter finds is_cancelled True.
        pyrt::callMethod(pyrt::getAttr(self, "condition").get(), "notify_all");
        return pyrt::none();
    });
}

Ref isCancellationRequested(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] { return pyrt::getAttr(self, "is_cancelled"); });
}

Ref waitForCancellation(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        // wait gives up the lock while it sleeps, which lets cancel in, and takes it back before
        // it returns. The flag is tested again after each wake-up, and a call made after cancel
        // returns without sleeping.
        while (!pyrt::truth(pyrt::getAttr(self, "is_cancelled").get())) {
            pyrt::callMethod(pyrt::getAttr(self, "condition").get(), "wait");
        }
        return pyrt::none();
    });
}

Ref isRunning(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] { return pyrt::getAttr(self, "_is_running"); });
}

Ref cancelAndWait(const Call& c) {
    PyObject* self = c[0];
    // The lock is free between the two calls. cancel has already set the flag, so the wait loop
    // ends at once.
    pyrt::callMethod(self, "cancel");
    pyrt::callMethod(self, "wait_for_cancellation");
    return pyrt::none();
}

void exec(pyrt::Module& m) {
    m.import("threading");
    pyrt::ClassBuilder signal(m.globals(), "StopSignal");
    signal.method({"__init__", {{"self"}}}, init)
        .method({"cancel", {{"self"}}}, cancel)
        .method({"is_cancellation_requested", {{"self"}}}, isCancellationRequested)
        .method({"wait_for_cancellation", {{"self"}}}, waitForCancellation)
        .method({"is_running", {{"self"}}}, isRunning)
        .method({"cancel_and_wait", {{"self"}}}, cancelAndWait);
    m.add("StopSignal", signal.build().get());
}

}  // namespace

PYRT_MODULE(StopSignal, exec)
