#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <vector>

#include "support/TempFolder.h"

namespace {

namespace fs = std::filesystem;

// Enough of a game to start and end at once: the logo ends at its first update,
// the menu's first "IsExit" ends the program; each call it notes lands in the
// working folder.
const char* const kQuickExitScript = R"lua(
local function note(text)
  local file = io.open("trace.txt", "a")
  file:write(text, "\n")
  file:close()
end
function ResourceLoad() note("ResourceLoad") end
function CreateLogo() end
function GetLogoSceneEndFlag() return true end
function CreateFadeInOut() end
function CreateMenu() end
function CreateMenuBackground() end
function IsExit()
  note("IsExit")
  return 1
end
)lua";

std::string ReadText(const fs::path& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    for (const fs::directory_entry& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

std::uintmax_t FileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// What lies beside the program copy when it starts.
enum class eBeside {
    NOTHING,
    SCRIPTS_IN_GAME_FOLDER,  // "game/" beside the program, with the quick-exit scripts
    SCRIPTS_IN_OWN_FOLDER,   // the program's own folder, with the quick-exit scripts
    BUILT_DATA_IN_GAME_FOLDER,
};

void LayOutScripts(const fs::path& built, const fs::path& folder) {
    fs::create_directories(folder / "data" / "script");
    fs::copy(built / "shader", folder / "shader", fs::copy_options::recursive);
    std::ofstream(folder / "data" / "script" / "utility.lua") << kQuickExitScript;
}

void LayOutBeside(eBeside beside, const fs::path& built, const fs::path& bin) {
    switch (beside) {
        case eBeside::NOTHING:
            break;
        case eBeside::SCRIPTS_IN_GAME_FOLDER:
            LayOutScripts(built, bin / "game");
            break;
        case eBeside::SCRIPTS_IN_OWN_FOLDER:
            LayOutScripts(built, bin);
            break;
        case eBeside::BUILT_DATA_IN_GAME_FOLDER:
            fs::create_directories(bin / "game");
            fs::copy(built / "talvira.ovpak", bin / "game" / "talvira.ovpak");
            fs::copy(built / "shader", bin / "game" / "shader", fs::copy_options::recursive);
            break;
    }
}

struct S_StartCase {
    const char* m_name;
    const char* m_program;  // the built program, copied so that only what the case lays out is beside it
    const char* m_arguments;
    eBeside m_beside;
    int m_status;
    // The folder the game ran in, below the program's; null when it must not run.
    const char* m_game_folder;
    const char* m_trace;  // what the scripts noted there; null when not checked
    bool m_timings;       // the benchmark's figures on standard output
    const char* m_error;  // a text on standard error; null when not checked
};

// Each program started from an empty folder: it finds the game's data beside
// itself and runs there, or says in one line what is missing and ends with a
// failure; the folder it was started from is left as empty as it was.
TEST(StartFolderTest, EachProgramRunsInTheGamesFolderOrSaysWhatIsMissing) {
    const S_StartCase cases[] = {
        {"game, nothing beside", TALVIRA_PROGRAM, "", eBeside::NOTHING, 1, nullptr, nullptr, false, "talvira.ovpak"},
        {"benchmark, nothing beside", TALVIRA_BENCH, "3", eBeside::NOTHING, 1, nullptr, nullptr, false,
         "talvira.ovpak"},
        {"game, its folder beside", TALVIRA_PROGRAM, "", eBeside::SCRIPTS_IN_GAME_FOLDER, 0, "game",
         "ResourceLoad\nIsExit\n", false, nullptr},
        {"game, data in its own folder", TALVIRA_PROGRAM, "", eBeside::SCRIPTS_IN_OWN_FOLDER, 0, ".",
         "ResourceLoad\nIsExit\n", false, nullptr},
        {"benchmark, built data beside", TALVIRA_BENCH, "3", eBeside::BUILT_DATA_IN_GAME_FOLDER, 0, "game", nullptr,
         true, nullptr},
        {"benchmark, data without its textures", TALVIRA_BENCH, "3", eBeside::SCRIPTS_IN_GAME_FOLDER, 1, "game",
         "ResourceLoad\n", false, "no timings"},
    };
    const fs::path built = fs::current_path();
    for (const S_StartCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        const C_TempWorkingFolder folder;
        const fs::path bin = folder.Path() / "bin";
        const fs::path empty = folder.Path() / "empty";
        fs::create_directories(bin);
        fs::create_directories(empty);
        const fs::path program = bin / fs::path(c.m_program).filename();
        fs::copy_file(c.m_program, program);
        LayOutBeside(c.m_beside, built, bin);
        const std::vector<std::string> beside_before = Names(bin);

        // Headless whatever the caller's display; a run that never ends is cut off.
        const std::string command = "cd '" + empty.string() +
                                    "' && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "
                                    "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} timeout 120 '" +
                                    program.string() + "' " + c.m_arguments + " > '" +
                                    (folder.Path() / "out.txt").string() + "' 2> '" +
                                    (folder.Path() / "err.txt").string() + "'";
        const int wait_status = std::system(command.c_str());
        const std::string out = ReadText(folder.Path() / "out.txt");
        const std::string err = ReadText(folder.Path() / "err.txt");
        ASSERT_TRUE(WIFEXITED(wait_status)) << err;
        EXPECT_EQ(WEXITSTATUS(wait_status), c.m_status) << err;

        EXPECT_TRUE(fs::is_empty(empty)) << "the folder it was started from";
        EXPECT_EQ(out.find("driver's draw calls") != std::string::npos, c.m_timings) << out;
        if (c.m_error != nullptr) {
            EXPECT_NE(err.find(c.m_error), std::string::npos) << err;
        }
        if (c.m_game_folder == nullptr) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_NE(err.find(empty.string()), std::string::npos) << "names where it looked: " << err;
            EXPECT_EQ(Names(bin), beside_before) << "nothing written beside the program";
            continue;
        }
        const fs::path ran_in = bin / c.m_game_folder;
        if (c.m_trace != nullptr) {
            EXPECT_EQ(ReadText(ran_in / "trace.txt"), c.m_trace);
        }
        EXPECT_EQ(FileSize(ran_in / "config"), 48u);
        EXPECT_EQ(FileSize(ran_in / "record"), 60u);
    }
}

}  // namespace
