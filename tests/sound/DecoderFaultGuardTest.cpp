#include <gtest/gtest.h>

#include <csignal>
#include <thread>

#include "engine/resource/sound/DecoderFaultGuard.h"

using Orvin::Resource::SoundManager::RunGuarded;

// The decoder's own divide faults are replayed by the stream tests; here the
// fault is raised directly, which the sanitizers let through as the hardware's would be.
TEST(DecoderFaultGuard, FaultInsideTheCallReturnsFalseAndLaterCallsStillRun) {
    int reached = 0;
    auto faulting = [&] {
        ++reached;
        std::raise(SIGFPE);
        reached += 100;  // never runs
    };
    auto plain = [&] { reached += 10; };
    auto nested = [&] { reached += RunGuarded(faulting) ? 1000 : 10000; };

    EXPECT_FALSE(RunGuarded(faulting));
    EXPECT_EQ(reached, 1);
    EXPECT_TRUE(RunGuarded(plain));
    EXPECT_EQ(reached, 11);
    EXPECT_TRUE(RunGuarded(nested));  // the inner guard catches it, the outer call ends normally
    EXPECT_EQ(reached, 10012);

    bool on_other_thread = true;  // the audio thread decodes too
    std::thread([&] { on_other_thread = RunGuarded(faulting); }).join();
    EXPECT_FALSE(on_other_thread);
    EXPECT_FALSE(RunGuarded(faulting));
}
