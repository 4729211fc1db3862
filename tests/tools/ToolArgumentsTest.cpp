#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/ByteFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

struct S_RefusedCase {
    const char* m_command;    // the script and its arguments, as a shell would pass them
    const char* m_refusal;    // what the refusal says
    const char* m_usage;      // the start of its usage line
};

const char* const kSoakUsage = "usage: tools/soak.sh [minutes] [seed]";
const char* const kFuzzUsage =
    "usage: tools/fuzz.sh [seconds] [loader...]   (seconds a whole number from 1; loaders: pack png smdl ssdata wav "
    "ogg config record)";

// A minute count or seed that is not one, a loader the fuzz script does not
// have: refused at once with the usage (the loaders listed), status 2, and
// nothing set up or built, where either script used to build for a minute and
// then fail on its own.
TEST(ToolArgumentsTest, WhatIsNotAnArgumentIsRefusedBeforeAnyBuild) {
    const S_RefusedCase cases[] = {
        {"soak.sh abc", "soak: 'abc' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh 0", "soak: '0' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh 0.00", "soak: '0.00' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh -1", "soak: '-1' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh ''", "soak: '' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh 1e3", "soak: '1e3' is not a number of minutes above 0", kSoakUsage},
        {"soak.sh 1 x", "soak: 'x' is not a seed", kSoakUsage},
        {"soak.sh 1 4294967296", "soak: '4294967296' is not a seed", kSoakUsage},
        {"soak.sh 1 2 3", "", kSoakUsage},
        {"fuzz.sh 5 bogus", "fuzz: no loader 'bogus'", kFuzzUsage},
        {"fuzz.sh 5 pack bogus png", "fuzz: no loader 'bogus'", kFuzzUsage},
        {"fuzz.sh pack", "fuzz: 'pack' is not a whole number of seconds from 1", kFuzzUsage},
        {"fuzz.sh 0 pack", "fuzz: '0' is not a whole number of seconds from 1", kFuzzUsage},
        {"fuzz.sh 1.5", "fuzz: '1.5' is not a whole number of seconds from 1", kFuzzUsage},
    };
    const C_TempWorkingFolder folder;
    const fs::path build = folder.Path() / "build";
    const fs::path out_path = folder.Path() / "out.txt";
    const fs::path err_path = folder.Path() / "err.txt";
    for (const S_RefusedCase& c : cases) {
        SCOPED_TRACE(c.m_command);
        // A script that went on to build would be stopped long before it finished.
        const std::string command = "TALVIRA_BUILD_DIR='" + build.string() + "' TALVIRA_FUZZ_BUILD_DIR='" +
                                    build.string() + "' timeout 60 bash '" TALVIRA_SOURCE_DIR "/tools/'" + c.m_command +
                                    " < /dev/null > '" + out_path.string() + "' 2> '" + err_path.string() + "'";
        const int wait_status = std::system(command.c_str());
        const std::string err = ReadFileText(err_path.c_str());
        ASSERT_TRUE(WIFEXITED(wait_status)) << err;
        EXPECT_EQ(WEXITSTATUS(wait_status), 2) << err;
        EXPECT_EQ(ReadFileText(out_path.c_str()), "");
        EXPECT_EQ(err.rfind(c.m_refusal, 0), 0u) << err;
        EXPECT_NE(err.find(c.m_usage), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(build)) << "a build was begun";
        EXPECT_FALSE(fs::exists(build.string() + ".configure.log")) << "a build was configured";
    }
}

}  // namespace
