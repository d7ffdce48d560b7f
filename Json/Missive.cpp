// Quorvi.Json.Missive: the package's bridge to the C++ JSON transport, for ProfileStore.
//
// It offers the transport (JsonComm over a TcpComm link), the process-wide connection registry
// (JsonCommController), the request envelope (JsonStringBuilder), the link kinds (CommType) and
// the lookups (KeyScanner, the package's own module), all over the library linked statically.
// Blocking calls release the GIL; a request waits in slices so that Ctrl-C interrupts it.

#include "pyrt/Class.h"
#include "pyrt/Module.h"

#include <pthread.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <limits>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "tarnkit/connections/link/IComm.h"
#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonCommController.h"
#include "tarnkit/messaging/core/JsonStringBuilder.h"
#include "tarnkit/support/Clock.h"
#include "tarnkit/support/Exception.h"

using pyrt::Call;
using pyrt::Ref;

namespace {

// --- C++ objects held by Python instances ----------------------------------------------------

constexpr const char* kLinkCapsule = "Quorvi.Json.Missive.TcpComm";
constexpr const char* kCommCapsule = "Quorvi.Json.Missive.JsonComm";
constexpr const char* kRegistryCapsule = "Quorvi.Json.Missive.JsonCommController";

template <class T>
void releaseCapsule(PyObject* capsule) {
    delete static_cast<std::shared_ptr<T>*>(
        pyrt::intoPython([capsule] { return PyCapsule_GetPointer(capsule, PyCapsule_GetName(capsule)); }));
}

// Stores a shared reference in the instance attribute `attribute`.
template <class T>
void hold(PyObject* self, const char* attribute, const char* name, std::shared_ptr<T> object) {
    auto box = std::make_unique<std::shared_ptr<T>>(std::move(object));
    Ref capsule = pyrt::capsule(box.get(), name, releaseCapsule<T>);
    box.release();  // the capsule's now
    pyrt::setAttr(self, attribute, capsule.get());
}

// What `attribute` holds; ValueError when it is no capsule of that name.
template <class T>
std::shared_ptr<T> held(PyObject* self, const char* attribute, const char* name) {
    Ref capsule = pyrt::getAttr(self, attribute);
    return *static_cast<std::shared_ptr<T>*>(pyrt::capsulePointer(capsule.get(), name));
}

std::optional<std::string> optionalText(PyObject* value) {
    if (value == Py_None) return std::nullopt;
    return pyrt::utf8(value);
}

// --- Requests that Ctrl-C can interrupt ------------------------------------------------------

// A transport runs one request at a time. A request's worker thread starts when the transport is
// free of the package's other requests, so a caller interrupted while it waits for its turn leaves
// nothing behind. One interrupted while its request runs leaves the worker to wait out the window
// on its own (a stray): the worker then ends by itself, and exit waits for the strays, at most one
// a transport.
struct Requests {
    std::mutex mutex;
    std::condition_variable changed;
    std::set<const tarnkit::JsonComm*> busy;  // transports with a worker
    std::size_t strays = 0;
};

// Never destroyed: a stray may end while the process exits.
Requests& requests() {
    static Requests& state = *new Requests;
    return state;
}

void waitForStrays() {
    Requests& r = requests();
    std::unique_lock<std::mutex> lock(r.mutex);
    r.changed.wait(lock, [&] { return r.strays == 0; });
}

struct Pending {
    bool finished = false;
    bool abandoned = false;
    std::optional<std::string> reply;
    std::exception_ptr error;
};

void runRequest(std::shared_ptr<tarnkit::JsonComm> comm, const std::string& frame, std::int32_t timeout,
                const std::shared_ptr<Pending>& pending) {
    pthread_setname_np(pthread_self(), "tarnkit-request");
    const tarnkit::JsonComm* key = comm.get();
    std::optional<std::string> reply;
    std::exception_ptr error;
    try {
        reply = comm->sendAndWaitForResponse(frame, timeout);
    } catch (...) {
        error = std::current_exception();
    }
    comm.reset();  // a stray may hold the last reference: the transport ends before exit goes on
    Requests& r = requests();
    std::lock_guard<std::mutex> lock(r.mutex);
    r.busy.erase(key);
    pending->reply = std::move(reply);
    pending->error = error;
    pending->finished = true;
    if (pending->abandoned) --r.strays;
    r.changed.notify_all();
}

// A caller's request: what it sends, and its worker once the request has its turn.
struct Caller {
    std::shared_ptr<tarnkit::JsonComm> comm;
    std::string frame;
    std::int32_t timeout;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    std::thread worker{};
};

// How long a caller waits without the GIL at a time: a signal handler runs within it.
constexpr std::chrono::milliseconds kSlice{100};

// Waits up to one slice for the transport to be free of the package's other requests, and starts
// the worker as soon as it is, under the same lock: the turn is never taken without a worker (a
// caller that the interpreter parks at shutdown holds none). True when the worker runs.
bool startOnTurn(Caller& caller) {
    Requests& r = requests();
    std::unique_lock<std::mutex> lock(r.mutex);
    if (!r.changed.wait_for(lock, kSlice, [&] { return !r.busy.count(caller.comm.get()); })) return false;
    caller.worker = std::thread(runRequest, caller.comm, std::move(caller.frame), caller.timeout, caller.pending);
    r.busy.insert(caller.comm.get());
    return true;
}

// Waits up to one slice for the worker's result. True when it is there.
bool awaitResult(Caller& caller) {
    Requests& r = requests();
    std::unique_lock<std::mutex> lock(r.mutex);
    return r.changed.wait_for(lock, kSlice, [&] { return caller.pending->finished; });
}

// An interrupted caller leaves a worker that is still running to wait out the window as a stray.
void leave(Caller& caller) {
    if (!caller.worker.joinable()) return;  // still waiting for its turn: nothing was sent
    Requests& r = requests();
    {
        std::lock_guard<std::mutex> lock(r.mutex);
        if (!caller.pending->finished) {
            caller.pending->abandoned = true;
            ++r.strays;
        }
    }
    caller.worker.detach();
}

std::optional<std::string> interruptibleRequest(std::shared_ptr<tarnkit::JsonComm> comm, std::string frame,
                                                std::int32_t timeout) {
    Caller caller{.comm = std::move(comm), .frame = std::move(frame), .timeout = timeout};
    // The two steps, one slice at a time without the GIL; signal handlers run between slices.
    bool started = false;
    for (;;) {
        if (!started) {
            started = pyrt::withoutGil([&] { return startOnTurn(caller); });
        } else if (pyrt::withoutGil([&] { return awaitResult(caller); })) {
            break;
        }
        if (pyrt::intoPython([] { return PyErr_CheckSignals(); }) < 0) {
            leave(caller);
            throw pyrt::Error{};
        }
    }
    pyrt::withoutGil([&] { caller.worker.join(); });
    if (caller.pending->error) std::rethrow_exception(caller.pending->error);
    return caller.pending->reply;
}

// --- TcpComm ---------------------------------------------------------------------------------

Ref linkInit(const Call& c) {
    std::string host = pyrt::utf8(c[1]);
    unsigned long long port = pyrt::intoPython([&] { return PyLong_AsUnsignedLongLong(c[2]); });
    if (port == static_cast<unsigned long long>(-1) && PyErr_Occurred()) throw pyrt::Error{};
    auto link = tarnkit::TcpComm::withIPAddress(host, port);
    if (!link) pyrt::failFormat(PyExc_ValueError, "Invalid descriptor format: %U", c[1]);
    hold(c[0], "_link", kLinkCapsule, link);
    return pyrt::none();
}

Ref linkOpen(const Call& c) {
    auto link = held<tarnkit::TcpComm>(c[0], "_link", kLinkCapsule);
    pyrt::withoutGil([&] { link->open(); });
    return pyrt::none();
}

Ref linkClose(const Call& c) {
    auto link = held<tarnkit::TcpComm>(c[0], "_link", kLinkCapsule);
    pyrt::withoutGil([&] { link->close(); });
    return pyrt::none();
}

Ref linkIsConnected(const Call& c) {
    auto link = held<tarnkit::TcpComm>(c[0], "_link", kLinkCapsule);
    return pyrt::boolean(pyrt::withoutGil([&] { return link->isConnected(); }));
}

// --- JsonComm --------------------------------------------------------------------------------

// A Python JsonComm around a transport, made without running __init__.
Ref wrapComm(const Call& c, std::shared_ptr<tarnkit::JsonComm> comm) {
    Ref cls = c.global("JsonComm");
    Ref obj = pyrt::callMethod(cls.get(), "__new__", {cls.get()});
    hold(obj.get(), "_comm", kCommCapsule, std::move(comm));
    return obj;
}

Ref commInit(const Call& c) {
    std::shared_ptr<tarnkit::IComm> link;
    if (c[1] != Py_None) {
        Ref linkClass = c.global("TcpComm");
        if (!pyrt::check(pyrt::intoPython([&] { return PyObject_IsInstance(c[1], linkClass.get()); }))) {
            pyrt::fail(PyExc_TypeError, "connection must be a TcpComm or None");
        }
        link = held<tarnkit::TcpComm>(c[1], "_link", kLinkCapsule);
    }
    Ref kinds = c.global("CommType");
    Ref kind = pyrt::isMember(c[2], kinds.get()) ? pyrt::getAttr(c[2], "value") : Ref::borrow(c[2]);
    long commType = pyrt::intoPython([&] { return PyLong_AsLong(kind.get()); });
    if (commType == -1 && PyErr_Occurred()) throw pyrt::Error{};
    hold(c[0], "_comm", kCommCapsule, std::make_shared<tarnkit::JsonComm>(link, commType));
    return pyrt::none();
}

Ref commSendAndWait(const Call& c) {
    auto comm = held<tarnkit::JsonComm>(c[0], "_comm", kCommCapsule);
    std::string frame = pyrt::utf8(c[1]);
    long long timeout = pyrt::intoPython([&] { return PyLong_AsLongLong(c[2]); });
    if (timeout == -1 && PyErr_Occurred()) throw pyrt::Error{};
    timeout = std::clamp<long long>(timeout, std::numeric_limits<std::int32_t>::min(),
                                    std::numeric_limits<std::int32_t>::max());
    auto reply = interruptibleRequest(comm, std::move(frame), static_cast<std::int32_t>(timeout));
    // A reply that was not valid UTF-8 reads as nothing usable: the empty text.
    return pyrt::str(reply.value_or(""));
}

Ref commDispose(const Call& c) {
    auto comm = held<tarnkit::JsonComm>(c[0], "_comm", kCommCapsule);
    pyrt::withoutGil([&] { comm->dispose(); });
    return pyrt::none();
}

// --- JsonCommController ----------------------------------------------------------------------

Ref registryInit(const Call& c) {
    hold(c[0], "_registry", kRegistryCapsule, std::make_shared<tarnkit::JsonCommController>());
    return pyrt::none();
}

// The one registry of the process, wrapped once and kept on the class.
Ref registryShared(const Call& c) {
    Ref cls = c.global("JsonCommController");
    Ref existing = Ref::maybe(pyrt::intoPython([&] { return PyObject_GetAttrString(cls.get(), "_shared"); }));
    if (existing) return existing;
    pyrt::clearError();
    Ref obj = pyrt::callMethod(cls.get(), "__new__", {cls.get()});
    hold(obj.get(), "_registry", kRegistryCapsule, tarnkit::JsonCommController::sharedInstance());
    pyrt::setAttr(cls.get(), "_shared", obj.get());
    return obj;
}

Ref registryCreate(const Call& c) {
    auto registry = held<tarnkit::JsonCommController>(c[0], "_registry", kRegistryCapsule);
    std::string descriptor = pyrt::utf8(c[1]);
    auto comm = pyrt::withoutGil([&] { return registry->createMgmtCommWithCommDescriptor(descriptor); });
    return wrapComm(c, std::move(comm));
}

Ref registryRelease(const Call& c) {
    auto registry = held<tarnkit::JsonCommController>(c[0], "_registry", kRegistryCapsule);
    std::string descriptor = pyrt::utf8(c[1]);
    pyrt::withoutGil([&] { registry->releaseMgmtCommWithCommDescriptor(descriptor); });
    return pyrt::none();
}

// --- JsonStringBuilder -----------------------------------------------------------------------

Ref randomId(const Call&) { return pyrt::str(tarnkit::JsonStringBuilder::getRandomIdJson()); }

Ref createFrame(const Call& c) {
    std::string frame;
    std::optional<std::string> refusal;
    try {
        frame = tarnkit::JsonStringBuilder::createMsgFrameWithFromId(optionalText(c[0]), optionalText(c[1]),
                                                                    optionalText(c[2]), optionalText(c[3]),
                                                                    optionalText(c[4]));
    } catch (const tarnkit::Exception& e) {
        refusal = e.reason();
    }
    // The exception is made once the handler has ended (pyrt::failureOf).
    if (refusal) pyrt::fail(PyExc_ValueError, refusal->c_str());
    return pyrt::str(frame);
}

// --- Test seam -------------------------------------------------------------------------------

// Runs the library's fixed pauses and timeouts `speed` times faster (1 or None: real time).
Ref setClockSpeed(const Call& c) {
    if (c[0] == Py_None) {
        tarnkit::Clock::setCurrent(nullptr);
        return pyrt::none();
    }
    double speed = pyrt::intoPython([&] { return PyFloat_AsDouble(c[0]); });
    if (speed == -1.0 && PyErr_Occurred()) throw pyrt::Error{};
    if (!(speed > 0)) pyrt::fail(PyExc_ValueError, "speed must be above 0");
    tarnkit::Clock::setCurrent(speed == 1.0 ? nullptr : std::make_shared<tarnkit::ScaledClock>(speed));
    return pyrt::none();
}

// Text parameters: the binder refuses anything but a str (or a subclass of it) with a TypeError
// naming the parameter.
pyrt::Param textParam(const char* name) { return {name, "str", pyrt::Check::Text}; }
pyrt::Param optionalTextParam(const char* name) { return {name, "Optional[str]", pyrt::Check::OptionalText}; }

void exec(pyrt::Module& m) {
    static bool exitHook = false;
    if (!exitHook) {
        exitHook = Py_AtExit(waitForStrays) == 0;
    }
    m.importFrom("KeyScanner", {"KeyScanner"});

    Ref enumBase = pyrt::attribute("enum", "Enum");
    pyrt::ClassBuilder kinds(m.globals(), "CommType");
    kinds.base(enumBase.get())
        .attr("USB_COMM", pyrt::integer(tarnkit::CommType::USB_COMM).get())
        .attr("BT_COMM", pyrt::integer(tarnkit::CommType::BT_COMM).get())
        .attr("TCP_COMM", pyrt::integer(tarnkit::CommType::TCP_COMM).get());
    m.add("CommType", kinds.build().get());

    pyrt::ClassBuilder link(m.globals(), "TcpComm");
    link.method({"__init__", {{"self"}, textParam("ip_address"), {"port"}}}, linkInit)
        .method({"open", {{"self"}}}, linkOpen)
        .method({"close", {{"self"}}}, linkClose)
        .method({"is_connected", {{"self"}}}, linkIsConnected);
    m.add("TcpComm", link.build().get());

    pyrt::ClassBuilder comm(m.globals(), "JsonComm");
    comm.method({"__init__", {{"self"}, {"connection"}, {"comm_type"}}}, commInit)
        .method({"send_and_wait_for_response", {{"self"}, textParam("msg"), {"timeout"}}}, commSendAndWait)
        .method({"dispose", {{"self"}}}, commDispose);
    m.add("JsonComm", comm.build().get());

    pyrt::ClassBuilder registry(m.globals(), "JsonCommController");
    registry.method({"__init__", {{"self"}}}, registryInit)
        .staticMethod({"shared_instance", {}}, registryShared)
        .method({"create_mgmt_comm_with_comm_descriptor", {{"self"}, textParam("comm_descriptor")}}, registryCreate)
        .method({"release_mgmt_comm_with_comm_descriptor", {{"self"}, textParam("comm_descriptor")}}, registryRelease);
    m.add("JsonCommController", registry.build().get());

    pyrt::ClassBuilder builder(m.globals(), "JsonStringBuilder");
    builder.staticMethod({"get_random_id_json", {}}, randomId)
        .staticMethod({"create_msg_frame",
                       {optionalTextParam("from_id"), optionalTextParam("track_id"), optionalTextParam("command"),
                        optionalTextParam("content"), optionalTextParam("to_id")}},
                      createFrame);
    m.add("JsonStringBuilder", builder.build().get());

    m.def({"_set_clock_speed", {{"speed"}}}, setClockSpeed);
}

}  // namespace

PYRT_MODULE(Missive, exec)
