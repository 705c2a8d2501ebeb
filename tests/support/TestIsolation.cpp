// ctest runs each test in a process of its own, but a whole binary run (a
// debugger, a filter over several suites) must not depend on the order:
// what a test leaves in the process-wide state is put back after it.
#include "platform/core/Log.h"
#include "progress/Balls.h"
#include "progress/Maps.h"

#include <gtest/gtest.h>

namespace rv {
namespace {

class TestIsolation : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { level_ = log::Level(); }
    void OnTestEnd(const ::testing::TestInfo&) override {
        // A game started by a test sets the level from its options.
        log::SetLevel(level_);
        // A replaced ball or map list would be the next game's list.
        Balls::ForgetShared();
        Maps::ForgetShared();
    }

    LogLevel level_ = LogLevel::Info;
};

const bool kRegistered = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new TestIsolation);
    return true;
}();

}  // namespace
}  // namespace rv
