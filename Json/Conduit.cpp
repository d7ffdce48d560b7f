// Quorvi.Json.Conduit: a first-in first-out channel of Python objects with a completed flag.
//
// The state is plain instance attributes (data_queue, condition, completed, capacity,
// channel_id) that callers may read and reassign; every method looks them up each time and runs
// its whole body inside `with self.condition:`, so a caller holding the (re-entrant) condition
// can call the methods as one step.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// Builds the Python class Conduit, a list used as a queue under a condition that also carries the
// wake-ups. send appends an item and wakes one waiter; the receiving and waiting methods sleep
// until there is an item or the channel is completed; complete, reset and set_empty wake all
// waiters to look again. Completion stops send and ends the waiting but leaves the list alone, so
// remaining items can still be taken. The small helpers take no lock themselves and must be called
// from inside guarded.
Ref attr(PyObject* self, const char* name) { return pyrt::getAttr(self, name); }

// `with self.condition: <body>`
template <class Body>
Ref guarded(PyObject* self, Body&& body) {
    // Held for the whole block, so the condition that was entered stays alive even if the body or
    // another thread reassigns self.condition.
    Ref condition = attr(self, "condition");
    return pyrt::withBlock(condition.get(), body);
}

// Uses Python truth, so a caller's replacement queue decides through its own __bool__ or __len__.
bool queueHoldsItems(PyObject* self) { return pyrt::truth(attr(self, "data_queue").get()); }
bool isCompleted(PyObject* self) { return pyrt::truth(attr(self, "completed").get()); }

// self.data_queue.pop(0)
Ref takeOldest(PyObject* self) {
    // The later items move up one place. pop(0) on an empty list raises IndexError, so callers
    // test for items first.
    Ref queue = attr(self, "data_queue");
    Ref zero = pyrt::integer(0);
    return pyrt::callMethod(queue.get(), "pop", {zero.get()});
}

// Callers go straight on to use the queue after this call, so they depend on it not returning.
void raiseEmpty(const Call& c) {
    Ref cls = c.global("QueueEmptyException");
    pyrt::raise(cls.get(), "Queue is empty");
}

Ref init(const Call& c) {
    PyObject* self = c[0];
    Ref list = Ref::steal(pyrt::intoPython([] { return PyList_New(0); }));
    pyrt::setAttr(self, "data_queue", list.get());
    Ref threading = c.global("threading");
    // Condition() without an argument creates its own RLock; with a plain Lock, a caller already
    // holding it would block on its own method call.
    Ref condition = pyrt::callMethod(threading.get(), "Condition");
    pyrt::setAttr(self, "condition", condition.get());
    pyrt::setAttr(self, "completed", Py_False);
    pyrt::setAttr(self, "capacity", pyrt::integer(0).get());
    pyrt::setAttr(self, "channel_id", pyrt::str("").get());
    return pyrt::none();
}

Ref send(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        // A message sent after completion is dropped silently, and send still returns None.
        if (!isCompleted(self)) {
            Ref queue = attr(self, "data_queue");
            pyrt::callMethod(queue.get(), "append", {c[1]});
            // One new item can satisfy only one receiver, so a single waiter is woken.
            pyrt::callMethod(attr(self, "condition").get(), "notify");
        }
        return pyrt::none();
    });
}

Ref receive(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        // A loop, because a wake-up promises nothing: another receiver may have taken the item
        // first, and set_empty and reset wake waiters without adding one.
        while (!queueHoldsItems(self) && !isCompleted(self)) {
            pyrt::callMethod(attr(self, "condition").get(), "wait");
        }
        // Completion counts only once the queue is drained: with two items left, two calls return
        // them and the third raises.
        if (isCompleted(self) && !queueHoldsItems(self)) {
            Ref cls = c.global("ChannelCompletedException");
            pyrt::raise(cls.get(), "Channel has been completed");
        }
        return takeOldest(self);
    });
}

Ref setCompleted(const Call& c, PyObject* value) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        pyrt::setAttr(self, "completed", value);
        // Every waiter must look again: after complete they stop waiting, after reset those with
        // an empty queue go back to sleep.
        pyrt::callMethod(attr(self, "condition").get(), "notify_all");
        return pyrt::none();
    });
}

Ref complete(const Call& c) { return setCompleted(c, Py_True); }
Ref reset(const Call& c) { return setCompleted(c, Py_False); }

// The answer can be out of date once the condition is released, unless the caller holds it around
// this call.
Ref isEmpty(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] { return pyrt::boolean(pyrt::length(attr(self, "data_queue").get()) == 0); });
}

Ref front(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        if (!queueHoldsItems(self)) raiseEmpty(c);
        return pyrt::getItem(attr(self, "data_queue").get(), pyrt::integer(0).get());
    });
}

// Discards the item and returns None; receive and try_read are the ways to take one and keep it.
Ref pop(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        if (!queueHoldsItems(self)) raiseEmpty(c);
        takeOldest(self);
        return pyrt::none();
    });
}

Ref waitToRead(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        while (!queueHoldsItems(self) && !isCompleted(self)) {
            pyrt::callMethod(attr(self, "condition").get(), "wait");
        }
        // Without an item, the attribute itself is returned, so a caller who stored 1 in completed
        // gets 1 back, not True.
        return queueHoldsItems(self) ? pyrt::boolean(true) : attr(self, "completed");
    });
}

Ref waitToReadWithTimeout(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        if (queueHoldsItems(self) || isCompleted(self)) return pyrt::boolean(true);
        // Waits once, with no loop. With a timeout of 5 seconds, a set_empty after 1 second ends
        // the wait, and the result is then completed, normally False, 4 seconds early.
        Ref woken = pyrt::callMethod(attr(self, "condition").get(), "wait", {c[1]});
        if (!pyrt::truth(woken.get())) return woken;
        return queueHoldsItems(self) ? pyrt::boolean(true) : attr(self, "completed");
    });
}

// The flag tells an empty queue, (False, None), from a stored None, (True, None).
Ref tryRead(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        if (!queueHoldsItems(self)) return pyrt::tuple({Py_False, Py_None});
        Ref item = takeOldest(self);
        return pyrt::tuple({Py_True, item.get()});
    });
}

Ref setCapacity(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        pyrt::setAttr(self, "capacity", c[1]);
        return pyrt::none();
    });
}

Ref getAt(const Call& c) {
    PyObject* self = c[0];
    PyObject* index = c[1];
    return guarded(self, [&] {
        Ref queue = attr(self, "data_queue");
        Ref size = pyrt::integer(pyrt::length(queue.get()));
        // Only the upper end is tested here. With three items, 3 raises this error, -1 returns the
        // last item, and -4 is refused by the list itself.
        if (pyrt::compare(index, size.get(), Py_GE)) {
            pyrt::fail(PyExc_IndexError, "Index out of range");
        }
        return pyrt::getItem(queue.get(), index);
    });
}

Ref size(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] { return pyrt::integer(pyrt::length(attr(self, "data_queue").get())); });
}

Ref getId(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] { return attr(self, "channel_id"); });
}

Ref setEmpty(const Call& c) {
    PyObject* self = c[0];
    return guarded(self, [&] {
        // Empties the same list object in place and leaves completed as it was.
        pyrt::callMethod(attr(self, "data_queue").get(), "clear");
        pyrt::callMethod(attr(self, "condition").get(), "notify_all");
        return pyrt::none();
    });
}

void exec(pyrt::Module& m) {
    m.import("threading");
    // The methods find these classes by name among the module's globals when they raise, so the
    // names here and there must agree.
    for (const char* name : {"ChannelCompletedException", "QueueEmptyException"}) {
        m.add(name, pyrt::ClassBuilder(m.globals(), name).base(PyExc_Exception).build().get());
    }
    pyrt::ClassBuilder conduit(m.globals(), "Conduit");
    // The parameter order fixes the index each handler reads: in send, c[0] is self and c[1] is
    // msg.
    conduit.method({"__init__", {{"self"}}}, init)
        .method({"send", {{"self"}, {"msg"}}}, send)
        .method({"receive", {{"self"}}}, receive)
        .method({"complete", {{"self"}}}, complete)
        .method({"reset", {{"self"}}}, reset)
        .method({"is_empty", {{"self"}}}, isEmpty)
        .method({"front", {{"self"}}}, front)
        .method({"pop", {{"self"}}}, pop)
        .method({"wait_to_read", {{"self"}}}, waitToRead)
        .method({"wait_to_read_with_timeout", {{"self"}, {"timeout"}}}, waitToReadWithTimeout)
        .method({"try_read", {{"self"}}}, tryRead)
        .method({"set_capacity", {{"self"}, {"new_capacity"}}}, setCapacity)
        .method({"get_at", {{"self"}, {"index"}}}, getAt)
        .method({"size", {{"self"}}}, size)
        .method({"get_id", {{"self"}}}, getId)
        .method({"set_empty", {{"self"}}}, setEmpty);
    m.add("Conduit", conduit.build().get());
}

}  // namespace

PYRT_MODULE(Conduit, exec)
