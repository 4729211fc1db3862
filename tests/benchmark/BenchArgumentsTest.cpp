/*
 * Runs the benchmark program as a separate process, once for each row of a table of command lines,
 * and checks how it ended and what it printed. The shell writes the program's two output streams
 * to files in a temporary folder, and these are read back once it has ended. A refused row expects
 * exit status 2, nothing on the standard output and a complaint with the usage on the error
 * stream. An accepted row expects status 0 and an output that opens with the counts used.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// A file that cannot be opened reads as an empty string, just as an empty file does.
std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Each row sets one of the last two members and leaves the other null.
struct S_ArgumentCase {
    const char* m_arguments;  // as a shell would pass them
    const char* m_refused;    // the argument named in the refusal; null when the run must go ahead
    const char* m_counts;     // the counts the run reports having used
};

// Each count is digits alone, within its range; what is not a count stops the
// benchmark with its usage before the window opens, instead of being read as
// some count it was not.
TEST(BenchArgumentsTest, WhatIsNotACountIsRefusedWithTheUsage) {
    // 4294967297 is 2^32 + 1 and would pass as 1 if it were cut to 32 bits. Leading zeros are
    // accepted: 0003 is reported as 3 and 00 as 0.
    const S_ArgumentCase cases[] = {
        {"abc", "\"abc\" is not a count of frames", nullptr},
        {"-1", "\"-1\" is not a count of frames", nullptr},
        {"0", "\"0\" is not a count of frames", nullptr},
        {"1x", "\"1x\" is not a count of frames", nullptr},
        {"+3", "\"+3\" is not a count of frames", nullptr},
        {"' 3'", "\" 3\" is not a count of frames", nullptr},
        {"2.5", "\"2.5\" is not a count of frames", nullptr},
        {"''", "\"\" is not a count of frames", nullptr},
        {"1000001", "\"1000001\" is not a count of frames", nullptr},
        {"99999999999999999999", "\"99999999999999999999\" is not a count of frames", nullptr},
        {"2 abc", "\"abc\" is not a count of objects", nullptr},
        {"2 0 -5", "\"-5\" is not a count of particles", nullptr},
        {"2 0 0 4294967297", "\"4294967297\" is not a count of colliders", nullptr},
        {"2 0 0 0 0", "at most 4 counts", nullptr},
        {"2 0 0 0", nullptr, "2 frames: 0 script objects, 0 particles, 0 colliders\n"},
        {"0003 1 2 00", nullptr, "3 frames: 1 script objects, 2 particles, 0 colliders\n"},
    };
    const fs::path game_folder = fs::current_path();
    const C_TempWorkingFolder folder;
    const fs::path out_path = folder.Path() / "out.txt";
    const fs::path err_path = folder.Path() / "err.txt";
    for (const S_ArgumentCase& c : cases) {
        SCOPED_TRACE(c.m_arguments);
        // The arguments go in unquoted, so the shell splits "2 abc" in two and turns '' into one
        // empty argument. The drivers named here apply only where the caller has set none. A run
        // that hangs is ended after 120 seconds with a status that fails either kind of row.
        const std::string command = "cd '" + game_folder.string() +
                                    "' && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "
                                    "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} timeout 120 '" TALVIRA_BENCH "' " +
                                    c.m_arguments + " > '" + out_path.string() + "' 2> '" + err_path.string() + "'";
        const int wait_status = std::system(command.c_str());
        const std::string out = ReadText(out_path);
        const std::string err = ReadText(err_path);
        ASSERT_TRUE(WIFEXITED(wait_status)) << err;
        if (c.m_refused == nullptr) {
            EXPECT_EQ(WEXITSTATUS(wait_status), 0) << err;
            // Searching backwards from position 0 can match only at the very start, so this tests
            // for a prefix.
            EXPECT_EQ(out.rfind(c.m_counts, 0), 0u) << out;
            EXPECT_NE(out.find("update and draw, whole:"), std::string::npos) << out;
            continue;
        }
        EXPECT_EQ(WEXITSTATUS(wait_status), 2);
        EXPECT_EQ(out, "") << "no frame runs";
        EXPECT_NE(err.find(c.m_refused), std::string::npos) << err;
        EXPECT_NE(err.find("usage: talvira_bench [frames] [objects] [particles] [colliders]\n"), std::string::npos)
            << err;
    }
}

}  // namespace
