// The lock on a fixed loopback address: a second holder, as another test suite on this machine
// would be, waits until the first lets go.
#include "FixedAddresses.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

namespace samples::test {
namespace {

using namespace std::chrono_literals;

TEST(FixedAddressLock, SecondHolderWaitsForTheFirst)
{
    const std::string address = "127.0.0.111";  // no sample uses it
    std::optional<AddressLock> first(std::in_place, address);
    std::atomic<bool> taken{false};
    std::thread second([&] {
        AddressLock lock(address);  // its own open file, as in another process
        taken = true;
    });
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(taken) << "both held the address at once";
    first.reset();
    second.join();
    EXPECT_TRUE(taken);
}

}  // namespace
}  // namespace samples::test
