#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/ByteFile.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

void WriteProgram(const fs::path& path, const std::string& text) {
    std::ofstream(path) << "#!/bin/sh\n" << text;
    fs::permissions(path, fs::perms::owner_all);
}

// A system of the test's own for tools/setup.sh: packages installed but those
// listed in "missing", a user id, sudo or none, and an apt-get that installs
// nothing but writes what it was asked into "log".
class SetupSystem {
public:
    SetupSystem(const std::string& missing, int user_id, bool has_sudo) : m_bin(m_folder.Path() / "bin") {
        fs::create_directory(m_bin);
        std::ofstream(m_folder.Path() / "missing") << missing;
        const std::string log = (m_folder.Path() / "log").string();
        const std::string missing_path = (m_folder.Path() / "missing").string();
        // As dpkg-query -W -f='${Status}' <package> answers.
        WriteProgram(m_bin / "dpkg-query",
                     "for p in $(cat '" + missing_path + "'); do [ \"$p\" = \"$3\" ] && exit 1; done\n"
                     "printf 'install ok installed'\n");
        WriteProgram(m_bin / "id", "echo " + std::to_string(user_id) + "\n");
        WriteProgram(m_bin / "apt-get", "echo \"apt-get $*\" >> '" + log + "'\n");
        if (has_sudo) WriteProgram(m_bin / "sudo", "printf 'sudo ' >> '" + log + "'\nexec \"$@\"\n");
        for (const char* tool : {"grep", "cat"}) fs::create_symlink(fs::path("/bin") / tool, m_bin / tool);
    }

    // Runs the script with these arguments and nothing on the path but the
    // system's programs; its exit status.
    int Run(const std::string& arguments) const {
        const fs::path folder = m_folder.Path();
        const std::string command = "env -i PATH='" + m_bin.string() + "' /bin/bash '" TALVIRA_SOURCE_DIR
                                    "/tools/setup.sh' " + arguments + " < /dev/null > '" + (folder / "out").string() +
                                    "' 2> '" + (folder / "err").string() + "'";
        const int wait_status = std::system(command.c_str());
        return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
    }
    std::string Read(const char* name) const { return ReadFileText((m_folder.Path() / name).c_str()); }

private:
    const C_TempWorkingFolder m_folder;
    const fs::path m_bin;
};

// What is missing is installed where the user can install it, and otherwise
// named, with what to do, in one line and a failing status; never the shell's
// "sudo: command not found".
TEST(SetupScriptTest, InstallsWhatIsMissingOrSaysWhatToDo) {
    const std::string install = "apt-get install -y -qq --no-install-recommends ";
    const struct {
        const char* m_what;
        const char* m_missing;
        int m_user_id;
        bool m_has_sudo;
        const char* m_arguments;
        int m_status;
        std::string m_error;
        std::string m_log;
    } cases[] = {
        {"a user without sudo", "libpng-dev lua5.2", 1000, false, "", 1,
         "setup: missing Debian packages: libpng-dev lua5.2; run tools/setup.sh as root to install them\n", ""},
        {"a tool's own package, for a user without sudo", "clang-14", 1000, false, "clang-14 libclang-rt-14-dev", 1,
         "setup: missing Debian packages: clang-14; run tools/setup.sh clang-14 libclang-rt-14-dev as root to install "
         "them\n",
         ""},
        {"a user with sudo", "libpng-dev lua5.2", 1000, true, "", 0, "",
         "sudo apt-get update -qq\nsudo " + install + "libpng-dev lua5.2\n"},
        {"root without sudo", "libpng-dev", 0, false, "", 0, "", "apt-get update -qq\n" + install + "libpng-dev\n"},
        {"root, a tool's own package", "clang-14", 0, false, "clang-14", 0, "",
         "apt-get update -qq\n" + install + "clang-14\n"},
        {"nothing missing, a user without sudo", "", 1000, false, "clang-14", 0, "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_what);
        const SetupSystem system(c.m_missing, c.m_user_id, c.m_has_sudo);
        EXPECT_EQ(system.Run(c.m_arguments), c.m_status) << system.Read("err");
        EXPECT_EQ(system.Read("err"), c.m_error);
        EXPECT_EQ(system.Read("log"), c.m_log);
    }
}

}  // namespace
