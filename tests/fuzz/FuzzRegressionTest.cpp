#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzTargets.h"
#include "platform/DebugOutput.h"
#include "support/RegressionInputs.h"

// Every input that ever made a loader fail goes through that loader again on
// every build, with the same entry the fuzzers use.
TEST(FuzzRegressions, EveryKeptInputRunsThroughItsLoader) {
    std::size_t replayed = 0;
    for (const Fuzz::S_Target& target : Fuzz::kTargets) {
        for (const S_RegressionInput& input : RegressionInputs(target.m_name)) {
            SCOPED_TRACE(std::string(target.m_name) + "/" + input.m_name);
            EXPECT_EQ(target.m_entry(input.m_bytes.data(), input.m_bytes.size()), 0);
            ++replayed;
        }
    }
    EXPECT_GE(replayed, 9u);
}

// A folder of kept inputs that names no loader would never be replayed.
TEST(FuzzRegressions, EveryFolderNamesALoader) {
    for (const auto& entry : std::filesystem::directory_iterator(TALVIRA_REGRESSION_INPUTS)) {
        EXPECT_TRUE(entry.is_directory() && Fuzz::FindTarget(entry.path().filename().c_str()) != nullptr)
            << entry.path();
    }
}

// A fuzzer's change to a page leaves its checksum wrong, and a page with a wrong
// checksum never reaches the decoder; the Ogg entry sets the checksums first. The
// kept streams whose pages carry bad checksums must still reach the decoder's
// fault through it, as their copies with good checksums do.
TEST(FuzzRegressions, OggPagesWithBadChecksumsStillReachTheDecoder) {
    const Fuzz::Entry ogg = Fuzz::FindTarget("ogg");
    ASSERT_NE(ogg, nullptr);
    std::size_t replayed = 0;
    for (const S_RegressionInput& input : RegressionInputs("ogg")) {
        SCOPED_TRACE(input.m_name);
        Platform::StartDebugCapture();
        EXPECT_EQ(ogg(input.m_bytes.data(), input.m_bytes.size()), 0);
        const std::vector<std::string> lines = Platform::StopDebugCapture();
        EXPECT_GE(std::count(lines.begin(), lines.end(), "FAILED decoding fuzz.ogg: the stream stops\n"), 1);
        ++replayed;
    }
    EXPECT_GE(replayed, 6u);
}
