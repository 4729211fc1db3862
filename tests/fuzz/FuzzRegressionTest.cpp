#include <gtest/gtest.h>

#include <filesystem>

#include "fuzz/FuzzTargets.h"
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
