// The life of a transport's transceiver thread, started and stopped from every thread: from the
// caller's, from another, and from a log sink on the thread itself. One thread runs at most, once:
// stopped, it does not start again, and no call waits for the thread from inside it. And threads
// that a log sink ends: the receiving thread, and a thread whose lines a lock holds back.

#include <gtest/gtest.h>

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include "tarnkit/connections/link/TcpComm.h"
#include "tarnkit/messaging/transport/JsonComm.h"
#include "tarnkit/messaging/transport/JsonConnection.h"
#include "tarnkit/support/Log.h"
#include "tests/cpp/lifetime/SinkCallBack.h"
#include "tests/cpp/messaging/transport/FakeLink.h"
#include "tests/support/Eventually.h"
#include "tests/support/LogCapture.h"
#include "tests/support/ThreadCount.h"
#include "tests/support/simulator/PrinterSimulator.h"

namespace tarnkit {
namespace {

using namespace std::chrono_literals;
using test::eventually;

// Generous: a row that works takes a fraction of a second; one that deadlocks never ends.
constexpr auto kLifeBound = 20s;
const std::string kFirstWindow = "--------->>>> NEW MsgFrameSplitterAsync started";
const std::string kThreadStopped = "JsonMsgTransceiverTask: Stopped";

std::size_t receivingThreads() {
    std::size_t n = 0;
    for (const auto& name : test::liveLibraryThreads()) n += name == "tarnkit-rx";
    return n;
}

// A printer on loopback and the transport under test, by default over a link to it, its
// transceiver not started.
struct RxBench {
    RxBench() {
        link->open();
        EXPECT_TRUE(printer.waitForOpenConnections(printer.managementPort(), 1, 5s));
    }
    test::FastClock fast{test::kSimulatorClockSpeed};
    test::PrinterSimulator printer;
    std::shared_ptr<TcpComm> link = TcpComm::withIPAddress(printer.address(), printer.managementPort());
    std::shared_ptr<JsonComm> comm = std::make_shared<JsonComm>(link, CommType::TCP_COMM);
};

struct LifeRow {
    const char* name;
    std::function<test::SinkCallBack(RxBench&)> make;
};

void PrintTo(const LifeRow& row, std::ostream* out) { *out << row.name; }

// Starts the transceiver and waits until its thread runs.
void startAndWait(JsonComm& comm) {
    comm.start();
    EXPECT_TRUE(eventually([] { return receivingThreads() == 1; }));
}

std::vector<LifeRow> lifeRows() {
    return {
        {"SinkStopsAndStartsItAtItsFirstWindow",
         [](RxBench& bench) {
             auto comm = bench.comm;
             return test::SinkCallBack{kFirstWindow, "tarnkit-rx", [comm] { comm->start(); },
                                       [comm] {
                                           comm->stop();
                                           comm->start();
                                       }};
         }},
        {"SinkStopsItWhileAnotherThreadStartsIt",
         [](RxBench& bench) {
             auto comm = bench.comm;
             return test::SinkCallBack{kFirstWindow, "tarnkit-rx", [comm] { comm->start(); },
                                       [comm] {
                                           comm->stop();
                                           std::async(std::launch::async, [comm] { comm->start(); }).wait();
                                       }};
         }},
        // The thread's last line, while stop() waits for it.
        {"SinkOnTheStoppingThreadStartsIt",
         [](RxBench& bench) {
             auto comm = bench.comm;
             return test::SinkCallBack{kThreadStopped, "tarnkit-rx",
                                       [comm] {
                                           startAndWait(*comm);
                                           comm->stop();
                                       },
                                       [comm] { comm->start(); }};
         }},
        {"SinkOnTheStoppingThreadStartsItWhileStopExAndStartRunElsewhere",
         [](RxBench& bench) {
             auto comm = bench.comm;
             return test::SinkCallBack{kThreadStopped, "tarnkit-rx",
                                       [comm] {
                                           startAndWait(*comm);
                                           comm->stopEx();
                                           comm->start();
                                       },
                                       [comm] { comm->start(); }};
         }},
        // The registry's disposal of a connection waits for its transport's thread.
        {"SinkOnTheStoppingThreadStartsADisposedConnection",
         [](RxBench& bench) {
             auto connection = std::make_shared<JsonConnection>(bench.printer.address());
             connection->open();
             bench.comm = connection->getJsonComm();  // the transport under test
             return test::SinkCallBack{kThreadStopped, "tarnkit-rx",
                                       [connection] {
                                           startAndWait(*connection->getJsonComm());
                                           connection->dispose();
                                       },
                                       [connection] { connection->getJsonComm()->start(); }};
         }},
    };
}

class OneThread : public ::testing::TestWithParam<LifeRow> {};

// Each shape returns within the bound and leaves no receiving thread once the transceiver has
// been stopped, while the transport lives on.
TEST_P(OneThread, StoppedStaysStopped) {
    auto bench = std::make_unique<RxBench>();
    auto scenario = std::make_shared<test::SinkCallBack>(GetParam().make(*bench));
    const std::string stuck = test::runSinkCallBack(scenario, kLifeBound);
    if (!stuck.empty()) {
        bench.release();  // the threads stuck in the row still use it
        FAIL() << stuck;
    }
    EXPECT_TRUE(eventually([] { return receivingThreads() == 0; }, 10s)) << receivingThreads() << " still run";
    bench->comm->start();
    bench->comm->jsonMsgTransceiverTask();
    EXPECT_EQ(receivingThreads(), 0u);
}

INSTANTIATE_TEST_SUITE_P(TransceiverLife, OneThread, ::testing::ValuesIn(lifeRows()),
                         [](const auto& info) { return std::string(info.param.name); });

// Runs f on a thread of its own; false when it has not returned within the bound (the thread is
// then left to it, with what f holds).
bool returnsWithin(std::chrono::milliseconds bound, std::function<void()> f) {
    auto done = std::make_shared<std::promise<void>>();
    auto returned = done->get_future();
    std::thread([f = std::move(f), done] {
        f();
        done->set_value();
    }).detach();
    return returned.wait_for(bound) == std::future_status::ready;
}

// stop() and start() in a loop on one thread race dispose() on another: one thread ever runs, and
// once dispose() has returned none runs any more.
TEST(TransceiverLife, NothingStartsOnceDisposeHasReturned) {
    test::FastClock fast;
    for (int round = 0; round < 1000; ++round) {
        test::LogCapture log;
        auto comm = std::make_shared<JsonComm>(std::make_shared<test::FakeLink>(), CommType::TCP_COMM);
        comm->start();
        auto disposed = std::make_shared<std::atomic<bool>>(false);
        auto cycles = std::make_shared<std::atomic<int>>(0);
        auto cycled = std::make_shared<std::promise<void>>();
        std::thread([comm, disposed, cycles, cycled] {
            while (!disposed->load()) {
                comm->stop();
                comm->start();
                ++*cycles;
            }
            cycled->set_value();
        }).detach();
        // dispose() comes after a few cycles, a different number each round.
        while (cycles->load() < round % 8) std::this_thread::yield();
        comm->dispose();
        *disposed = true;
        ASSERT_EQ(cycled->get_future().wait_for(kLifeBound), std::future_status::ready) << "round " << round;
        ASSERT_TRUE(returnsWithin(kLifeBound, [comm] { comm->joinTransceiver(); })) << "round " << round;
        ASSERT_EQ(receivingThreads(), 0u) << "round " << round;
        ASSERT_EQ(log.count("JsonMsgTransceiverTask: Started"), 1u) << "round " << round;
    }
}

// The ways a sink can end the thread that wrote its line.
struct Ending {
    const char* name;
    void (*end)();
};
const Ending kEndings[] = {
    {"pthread_exit", [] { pthread_exit(nullptr); }},
    {"cancellation", [] {
         pthread_cancel(pthread_self());
         pthread_testcancel();
     }},
};

// A sink that ends the thread that wrote the line ends that thread only: held back under a lock (a
// request's "Received data" line, let out when the request releases its lock) or not, by
// pthread_exit or by cancellation at a point inside the sink. The transport stays usable.
TEST(LogSinkThatEndsItsThread, EndsOnlyThatThread) {
    test::FastClock fast;
    for (const Ending& ending : kEndings) {
        for (bool held : {true, false}) {
            SCOPED_TRACE(std::string(ending.name) + (held ? ", held line" : ", plain line"));
            auto comm = std::make_shared<JsonComm>(nullptr, CommType::TCP_COMM);
            const std::string line = held ? "Received data: " : "a plain line";
            auto victim = std::make_shared<std::atomic<pthread_t>>();
            log::Sink previous = log::setSink([&ending, victim, line](std::string_view written) {
                if (pthread_equal(pthread_self(), victim->load()) && written.rfind(line, 0) == 0) ending.end();
            });
            std::atomic<bool> carriedOn{false};
            std::thread thread([&] {
                victim->store(pthread_self());
                if (held) {
                    comm->sendAndWaitForResponse("{}", 500);
                } else {
                    log::line(line);
                }
                carriedOn = true;
            });
            thread.join();
            log::setSink(std::move(previous));
            EXPECT_FALSE(carriedOn);
            // The request's lock was released as the thread ended.
            EXPECT_EQ(comm->sendAndWaitForResponse("{}", 500), std::optional<std::string>(""));
        }
    }
}

// The receiving thread ended by a sink at its first window: it gives the link back and counts as
// ended, so stop() returns and a request reads its reply itself.
TEST(LogSinkThatEndsItsThread, TheReceivingThreadEndsAndTheTransportCarriesOn) {
    for (const Ending& ending : kEndings) {
        SCOPED_TRACE(ending.name);
        auto bench = std::make_shared<RxBench>();
        bench->printer.on("Cfg.Item", [](const test::Request& r) {
            return std::vector{test::send(test::replyTo(r, "Success", "{\"Speed\": \"4\"}"))};
        });
        log::Sink previous = log::setSink([&ending](std::string_view written) {
            if (written.rfind(kFirstWindow, 0) == 0 && test::currentThreadName() == "tarnkit-rx") ending.end();
        });
        bench->comm->start();
        EXPECT_TRUE(eventually([] { return receivingThreads() == 0; }));
        log::setSink(std::move(previous));
        ASSERT_TRUE(returnsWithin(kLifeBound, [bench] { bench->comm->stop(); }));
        const std::string request = "{\"Command\": \"Cfg.Item\", \"From\": \"42\", \"TrackNo\": \"init\"}";
        EXPECT_NE(bench->comm->sendAndWaitForResponse(request, 3000).value_or("").find("\"To\": \"42\""),
                  std::string::npos);
    }
}

}  // namespace
}  // namespace tarnkit
