#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "LooseScripts.h"
#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// The logo ends at once and the menu's first question ends the program.
const char* const kEndAtOnce = "function GetLogoSceneEndFlag() return true end\nfunction IsExit() return 1 end\n";

std::string ReadAll(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        names.push_back(fs::relative(entry.path(), folder).string());
    }
    std::sort(names.begin(), names.end());
    return names;
}

struct S_DisplayCase {
    const char* m_name;
    const char* m_environment;  // set for the run, after every display and driver variable is removed
    bool m_runtime_folder;      // XDG_RUNTIME_DIR set, as a desktop session sets it
    const char* m_why;          // what the refusal says first; null when the game runs
};

// A start where SDL finds no display is refused, whatever SDL falls back to,
// unless SDL_VIDEODRIVER asked for a driver that shows nothing: one line says
// so and how to run without a display, the status is 1, nothing is written.
TEST(DisplayStartTest, AStartWithoutADisplayIsRefusedUnlessAskedFor) {
    const char* const kUnset = "neither DISPLAY nor WAYLAND_DISPLAY is set";
    const S_DisplayCase cases[] = {
        {"no display, no driver asked for", "", true, kUnset},
        {"no display and no runtime folder", "", false, kUnset},
        {"a display named where none is", "DISPLAY=:7913", true, "the display DISPLAY names cannot be opened"},
        // Set but empty names no display, as the display libraries read it.
        {"DISPLAY set but empty", "DISPLAY=", true, kUnset},
        {"WAYLAND_DISPLAY set but empty", "WAYLAND_DISPLAY=", true, kUnset},
        {"both set but empty", "DISPLAY= WAYLAND_DISPLAY=", true, kUnset},
        {"DISPLAY empty, WAYLAND_DISPLAY named where none is", "DISPLAY= WAYLAND_DISPLAY=wayland-7913", true,
         "the display WAYLAND_DISPLAY names cannot be opened"},
        {"x11 asked for, no display", "SDL_VIDEODRIVER=x11", true,
         "the video driver SDL_VIDEODRIVER asks for cannot start: x11 not available"},
        {"offscreen asked for", "SDL_VIDEODRIVER=offscreen", true, nullptr},
    };
    const fs::path built = fs::current_path();
    for (const S_DisplayCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        const C_TempWorkingFolder folder;
        const fs::path game = folder.Path() / "game";
        const fs::path runtime = folder.Path() / "runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
        LayOutLooseScripts(game, kEndAtOnce);
        fs::copy(built / "shader", game / "shader", fs::copy_options::recursive);
        const std::vector<std::string> before = Names(game);

        const std::string command =
            "cd '" + game.string() +
            "' && env -u DISPLAY -u WAYLAND_DISPLAY -u WAYLAND_SOCKET -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR " +
            (c.m_runtime_folder ? "XDG_RUNTIME_DIR='" + runtime.string() + "' " : std::string()) +
            "SDL_AUDIODRIVER=dummy " + c.m_environment + " timeout 120 '" TALVIRA_PROGRAM "' 2> '" +
            (folder.Path() / "err.txt").string() + "'";
        const int wait_status = std::system(command.c_str());
        const std::string err = ReadAll(folder.Path() / "err.txt");
        ASSERT_TRUE(WIFEXITED(wait_status)) << err;
        EXPECT_EQ(WEXITSTATUS(wait_status), c.m_why == nullptr ? 0 : 1) << err;
        if (c.m_why == nullptr) {
            EXPECT_TRUE(fs::exists(game / "config")) << "ran unseen, as asked";
            continue;
        }
        const std::string line = std::string("Talvira: the window could not be created: no display was found (") +
                                 c.m_why + "; SDL_VIDEODRIVER=offscreen runs the game without one on purpose); " +
                                 "the program ends.\n";
        // Without a runtime folder the system's display library says a line of its own first.
        if (c.m_runtime_folder) {
            EXPECT_EQ(err, line);
        } else {
            ASSERT_GE(err.size(), line.size());
            EXPECT_EQ(err.substr(err.size() - line.size()), line);
        }
        EXPECT_EQ(Names(game), before) << "nothing written";
        EXPECT_TRUE(fs::is_empty(runtime));
    }
}

}  // namespace
