// The console samples' key poll, as statuswatch loops on it at its prompt: with no key it sleeps
// in each call instead of coming back at once, and a key waiting is seen.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

#include "Example/common/SamplePort.h"
#include "tests/support/ThreadSleeps.h"

namespace tarnkit::test {
namespace {

// Standard input of this process from a pipe while it lives.
class KeysOnStandardInput {
public:
    KeysOnStandardInput() : saved_(::dup(STDIN_FILENO)) {
        if (::pipe2(pipe_, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        ::dup2(pipe_[0], STDIN_FILENO);
    }
    ~KeysOnStandardInput() {
        ::dup2(saved_, STDIN_FILENO);
        for (int fd : {saved_, pipe_[0], pipe_[1]}) ::close(fd);
    }
    KeysOnStandardInput(const KeysOnStandardInput&) = delete;
    KeysOnStandardInput& operator=(const KeysOnStandardInput&) = delete;

    void type(const std::string& keys) const {
        ASSERT_EQ(::write(pipe_[1], keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
    }

private:
    int saved_;
    int pipe_[2] = {-1, -1};
};

TEST(SampleKeyPoll, SleepsInEachPollWithoutAKeyAndSeesAKey) {
    KeysOnStandardInput keys;
    constexpr int polls = 20;
    const long before = sleepsOfThisThread();
    for (int i = 0; i < polls; ++i) EXPECT_FALSE(sampleport::keyWaiting());
    EXPECT_GE(sleepsOfThisThread() - before, polls) << "a poll without a key came back without sleeping";
    keys.type("1\n");
    EXPECT_TRUE(sampleport::keyWaiting());
}

}  // namespace
}  // namespace tarnkit::test
