#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <system_error>
#include <vector>

#include "LooseScripts.h"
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

std::uintmax_t FileSize(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// Every file and folder below a folder with its size and time of change: what
// a start that writes nothing leaves as it was.
std::vector<std::string> Snapshot(const fs::path& folder) {
    std::vector<std::string> lines;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder)) {
        const auto changed = entry.last_write_time().time_since_epoch().count();
        lines.push_back(fs::relative(entry.path(), folder).string() + " " + std::to_string(FileSize(entry.path())) +
                        " " + std::to_string(changed));
    }
    std::sort(lines.begin(), lines.end());
    return lines;
}

void WriteBytes(const fs::path& path, const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }

// The built pack with only its first parts of a hundred kept.
void WriteCutPack(const fs::path& built, const fs::path& path, std::size_t parts) {
    const std::string pack = ReadText(built / "talvira.ovpak");
    WriteBytes(path, pack.substr(0, pack.size() * parts / 100));
}

std::string Noise(std::size_t size) {
    std::string bytes(size, '\0');
    std::uint32_t state = 2463534242u;
    for (char& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<char>(state);
    }
    return bytes;
}

// What lies in the folder the program is started from.
enum class eHere {
    NOTHING,
    STRAY_PACK,           // "old-backup.ovpak" of 5 bytes, nothing else
    EMPTY_SCRIPT_FOLDER,  // "data/script/" with nothing in it
    SOME_SCRIPTS,         // "data/script/" with the first script only
    EMPTY_PACK,           // "talvira.ovpak" of 0 bytes
    NOISE_PACK,           // "talvira.ovpak" of 5,000 bytes of noise
    HALF_PACK,            // the built pack cut at half
    THREE_QUARTER_PACK,   // the built pack cut at three quarters
    SCRIPTS,              // the quick-exit scripts
};

// What lies beside the program copy when it starts.
enum class eBeside {
    NOTHING,
    SCRIPTS_IN_GAME_FOLDER,  // "game/" beside the program, with the quick-exit scripts
    SCRIPTS_IN_OWN_FOLDER,   // the program's own folder, with the quick-exit scripts
    SCRIPTS_IN_BOTH,
    STRAY_PACK_AND_SCRIPTS_IN_GAME_FOLDER,  // a pack of 5 bytes in the program's own folder
    BUILT_DATA_IN_GAME_FOLDER,
};

void LayOutScripts(const fs::path& built, const fs::path& folder) {
    LayOutLooseScripts(folder, kQuickExitScript);
    fs::copy(built / "shader", folder / "shader", fs::copy_options::recursive);
}

void LayOutHere(eHere here, const fs::path& built, const fs::path& folder) {
    switch (here) {
        case eHere::NOTHING:
            break;
        case eHere::STRAY_PACK:
            WriteBytes(folder / "old-backup.ovpak", "hello");
            break;
        case eHere::EMPTY_SCRIPT_FOLDER:
            fs::create_directories(folder / "data" / "script");
            break;
        case eHere::SOME_SCRIPTS:
            fs::create_directories(folder / "data" / "script");
            WriteBytes(folder / "data" / "script" / "utility.lua", kQuickExitScript);
            break;
        case eHere::EMPTY_PACK:
            WriteBytes(folder / "talvira.ovpak", "");
            break;
        case eHere::NOISE_PACK:
            WriteBytes(folder / "talvira.ovpak", Noise(5000));
            break;
        case eHere::HALF_PACK:
            WriteCutPack(built, folder / "talvira.ovpak", 50);
            break;
        case eHere::THREE_QUARTER_PACK:
            WriteCutPack(built, folder / "talvira.ovpak", 75);
            break;
        case eHere::SCRIPTS:
            LayOutScripts(built, folder);
            break;
    }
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
        case eBeside::SCRIPTS_IN_BOTH:
            LayOutScripts(built, bin / "game");
            LayOutScripts(built, bin);
            break;
        case eBeside::STRAY_PACK_AND_SCRIPTS_IN_GAME_FOLDER:
            LayOutScripts(built, bin / "game");
            WriteBytes(bin / "old-backup.ovpak", "hello");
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
    eHere m_here;
    eBeside m_beside;
    int m_status;
    // The folder the game ran in ("start", "bin" or "bin/game"); null when it must not run.
    const char* m_game_folder;
    const char* m_trace;  // what the scripts noted there; null when not checked
    bool m_timings;       // the benchmark's figures on standard output
    // A text on standard error; null when not checked. When the start is
    // refused, "<start>" and "<bin>" in it stand for those folders.
    const char* m_error;
};

std::string Placed(std::string text, const fs::path& start, const fs::path& bin) {
    for (const auto& [mark, path] : {std::pair<std::string, fs::path>{"<start>", start}, {"<bin>", bin}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), path.string());
        }
    }
    return text;
}

// Each program started from a folder of its own: it runs in the first of the
// start folder, "game/" beside itself and its own folder that holds game files,
// when that data is whole; otherwise it says in one line what is missing or
// wrong, ends with a failure, and leaves every folder as it was.
TEST(StartFolderTest, EachProgramRunsInTheGamesFolderOrSaysWhatIsMissing) {
    const char* const kQuick = "ResourceLoad\nIsExit\n";
    const S_StartCase cases[] = {
        {"game, nothing anywhere", TALVIRA_PROGRAM, "", eHere::NOTHING, eBeside::NOTHING, 1, nullptr, nullptr, false,
         "found no game data (talvira.ovpak, or the game's scripts under data/script/) in <start>, <bin>/game or "
         "<bin>;"},
        {"benchmark, nothing anywhere", TALVIRA_BENCH, "3", eHere::NOTHING, eBeside::NOTHING, 1, nullptr, nullptr,
         false, "in <start>, <bin>/game or <bin>;"},
        {"game, a stray pack here", TALVIRA_PROGRAM, "", eHere::STRAY_PACK, eBeside::NOTHING, 1, nullptr, nullptr,
         false, "<start>/old-backup.ovpak is not a resource pack;"},
        {"game, an empty script folder here", TALVIRA_PROGRAM, "", eHere::EMPTY_SCRIPT_FOLDER, eBeside::NOTHING, 1,
         nullptr, nullptr, false, "<start>/data/script/utility.lua, a script of the game, is missing"},
        {"game, one script here", TALVIRA_PROGRAM, "", eHere::SOME_SCRIPTS, eBeside::NOTHING, 1, nullptr, nullptr,
         false, "<start>/data/script/player.lua, a script of the game, is missing"},
        {"game, an empty pack here", TALVIRA_PROGRAM, "", eHere::EMPTY_PACK, eBeside::NOTHING, 1, nullptr, nullptr,
         false, "<start>/talvira.ovpak is not a resource pack;"},
        {"game, noise for a pack here", TALVIRA_PROGRAM, "", eHere::NOISE_PACK, eBeside::NOTHING, 1, nullptr, nullptr,
         false, "<start>/talvira.ovpak is not a resource pack;"},
        {"game, half a pack here", TALVIRA_PROGRAM, "", eHere::HALF_PACK, eBeside::NOTHING, 1, nullptr, nullptr, false,
         "<start>/talvira.ovpak is cut short: its entry data/"},
        {"game, three quarters of a pack here, the game beside", TALVIRA_PROGRAM, "", eHere::THREE_QUARTER_PACK,
         eBeside::BUILT_DATA_IN_GAME_FOLDER, 1, nullptr, nullptr, false,
         "<start>/talvira.ovpak is cut short: its entry data/"},
        {"game, scripts here and beside", TALVIRA_PROGRAM, "", eHere::SCRIPTS, eBeside::SCRIPTS_IN_BOTH, 0, "start",
         kQuick, false, nullptr},
        {"game, its folder beside", TALVIRA_PROGRAM, "", eHere::NOTHING, eBeside::SCRIPTS_IN_GAME_FOLDER, 0,
         "bin/game", kQuick, false, nullptr},
        {"game, data in its own folder", TALVIRA_PROGRAM, "", eHere::NOTHING, eBeside::SCRIPTS_IN_OWN_FOLDER, 0, "bin",
         kQuick, false, nullptr},
        {"game, data in its folder beside and its own", TALVIRA_PROGRAM, "", eHere::NOTHING, eBeside::SCRIPTS_IN_BOTH,
         0, "bin/game", kQuick, false, nullptr},
        {"game, a stray pack in its own folder", TALVIRA_PROGRAM, "", eHere::NOTHING,
         eBeside::STRAY_PACK_AND_SCRIPTS_IN_GAME_FOLDER, 0, "bin/game", kQuick, false, nullptr},
        {"benchmark, built data beside", TALVIRA_BENCH, "3", eHere::NOTHING, eBeside::BUILT_DATA_IN_GAME_FOLDER, 0,
         "bin/game", nullptr, true, nullptr},
        {"benchmark, data without its textures", TALVIRA_BENCH, "3", eHere::NOTHING, eBeside::SCRIPTS_IN_GAME_FOLDER,
         1, "bin/game", "ResourceLoad\n", false, "no timings"},
    };
    const fs::path built = fs::current_path();
    for (const S_StartCase& c : cases) {
        SCOPED_TRACE(c.m_name);
        const C_TempWorkingFolder folder;
        const fs::path bin = folder.Path() / "bin";
        const fs::path start = folder.Path() / "start";
        fs::create_directories(bin);
        fs::create_directories(start);
        const fs::path program = bin / fs::path(c.m_program).filename();
        fs::copy_file(c.m_program, program);
        LayOutHere(c.m_here, built, start);
        LayOutBeside(c.m_beside, built, bin);
        const std::vector<std::string> start_before = Snapshot(start);
        const std::vector<std::string> bin_before = Snapshot(bin);

        // Headless whatever the caller's display; a run that never ends is cut off.
        const std::string command = "cd '" + start.string() +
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

        EXPECT_EQ(out.find("driver's draw calls") != std::string::npos, c.m_timings) << out;
        if (c.m_error != nullptr) {
            EXPECT_NE(err.find(Placed(c.m_error, start, bin)), std::string::npos) << err;
        }
        const fs::path ran_in = c.m_game_folder == nullptr ? fs::path() : folder.Path() / c.m_game_folder;
        if (ran_in != start) {
            EXPECT_EQ(Snapshot(start), start_before) << "the folder it was started from";
        }
        if (c.m_game_folder == nullptr) {
            EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
            EXPECT_EQ(Snapshot(bin), bin_before) << "nothing written beside the program";
            continue;
        }
        if (c.m_trace != nullptr) {
            EXPECT_EQ(ReadText(ran_in / "trace.txt"), c.m_trace);
        }
        EXPECT_EQ(FileSize(ran_in / "config"), 48u);
        EXPECT_EQ(FileSize(ran_in / "record"), 60u);
    }
}

}  // namespace
