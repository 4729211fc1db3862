#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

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
#include "engine/app/GameFolder.h"
#include "engine/file/FileReader.h"
#include "engine/file/ResourcePack.h"
#include "script/ScriptFiles.h"
#include "support/TempFolder.h"
#include "tools/pack/PackWriter.h"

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
        std::error_code error;  // a link to nothing has no time
        const auto changed = fs::last_write_time(entry.path(), error).time_since_epoch().count();
        // Taken from the names alone: a link that loops has no place to resolve to.
        const std::string name = entry.path().lexically_relative(folder).string();
        lines.push_back(name + " " + std::to_string(FileSize(entry.path())) + " " + std::to_string(changed));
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

// Every entry of a pack as its index lists it, read as the game reads it.
std::vector<DataKit::S_PackInput> PackEntries(const fs::path& pack) {
    std::vector<DataKit::S_PackInput> entries;
    for (const Orvin::File::S_PackRecord& record : Orvin::File::CheckResourcePack(pack.c_str()).m_records) {
        Orvin::File::C_FileReader reader;
        reader.OpenInPack(pack.c_str(), record.m_offset, record.m_size);
        const Orvin::File::S_FileData data = reader.ReadAll();
        entries.push_back({record.m_name, DataKit::Bytes(data.m_data, data.m_data + data.m_size)});
    }
    return entries;
}

// A pack of the entries with the one named zeroed, as a disk error leaves it.
void WritePackZeroing(const std::vector<DataKit::S_PackInput>& entries, const std::string& zeroed,
                      const fs::path& path) {
    std::vector<DataKit::S_PackInput> damaged = entries;
    for (DataKit::S_PackInput& entry : damaged) {
        if (entry.m_name == zeroed) std::fill(entry.m_data.begin(), entry.m_data.end(), 0);
    }
    DataKit::Bytes pack;
    ASSERT_TRUE(DataKit::BuildResourcePack(damaged, pack));
    WriteBytes(path, std::string(pack.begin(), pack.end()));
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
    LOOK_ALIKE_PACKS,     // the built pack as "TALVIRA.OVPAK", "talvira.ovpak.bak" and "talvira.v2.ovpak"
    LONG_NAMED_PACK,      // the built pack under a name of 64 characters
    DANGLING_PACK,        // "talvira.ovpak", a link to nothing
    LOOPED_PACK,          // "talvira.ovpak", a link to itself
    FOLDER_PACK,          // "talvira.ovpak", a folder holding the built pack
    UNREADABLE_PACK,      // the built pack, of mode 000
    SCRIPTS_AND_FOLDER_PACK,    // the quick-exit scripts and a folder "extra.ovpak"
    SCRIPTS_AND_DANGLING_PACK,  // the quick-exit scripts and "extra.ovpak", a link to nothing
    ZEROED_MENU_SCRIPT,   // the built pack with "data/script/menu.lua" zeroed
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
        case eHere::LOOK_ALIKE_PACKS:
            for (const char* name : {"TALVIRA.OVPAK", "talvira.ovpak.bak", "talvira.v2.ovpak"}) {
                fs::copy(built / "talvira.ovpak", folder / name);
            }
            break;
        case eHere::LONG_NAMED_PACK:
            fs::copy(built / "talvira.ovpak", folder / (std::string(58, 't') + ".ovpak"));
            break;
        case eHere::DANGLING_PACK:
            fs::create_symlink(folder / "gone" / "talvira.ovpak", folder / "talvira.ovpak");
            break;
        case eHere::LOOPED_PACK:
            fs::create_symlink("talvira.ovpak", folder / "talvira.ovpak");
            break;
        case eHere::FOLDER_PACK:
            fs::create_directories(folder / "talvira.ovpak");
            fs::copy(built / "talvira.ovpak", folder / "talvira.ovpak" / "talvira.ovpak");
            break;
        case eHere::UNREADABLE_PACK:
            fs::copy(built / "talvira.ovpak", folder / "talvira.ovpak");
            fs::permissions(folder / "talvira.ovpak", fs::perms::none, fs::perm_options::replace);
            break;
        case eHere::SCRIPTS_AND_FOLDER_PACK:
            LayOutScripts(built, folder);
            fs::create_directories(folder / "extra.ovpak");
            break;
        case eHere::SCRIPTS_AND_DANGLING_PACK:
            LayOutScripts(built, folder);
            fs::create_symlink(folder / "gone" / "extra.ovpak", folder / "extra.ovpak");
            break;
        case eHere::ZEROED_MENU_SCRIPT:
            WritePackZeroing(PackEntries(built / "talvira.ovpak"), "data/script/menu.lua", folder / "talvira.ovpak");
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
    for (const auto& [mark, path] :
         {std::pair<std::string, fs::path>{"<start>", start}, {"<bin>", bin}, {"<f>", start}}) {
        for (std::size_t at = text.find(mark); at != std::string::npos; at = text.find(mark)) {
            text.replace(at, mark.size(), path.string());
        }
    }
    return text;
}

// Starts the case's program from a folder of its own and checks what it did;
// run_as, when given, is the command that starts it as another user, who may
// enter the folders.
void RunStartCase(const S_StartCase& c, const std::string& run_as = "") {
    SCOPED_TRACE(c.m_name);
    const fs::path built = fs::current_path();
    const C_TempWorkingFolder folder;
    const fs::path bin = folder.Path() / "bin";
    const fs::path start = folder.Path() / "start";
    fs::create_directories(bin);
    fs::create_directories(start);
    if (!run_as.empty()) {
        for (const fs::path& entered : {folder.Path(), bin, start}) {
            fs::permissions(entered, fs::perms::others_read | fs::perms::others_exec, fs::perm_options::add);
        }
    }
    const fs::path program = bin / fs::path(c.m_program).filename();
    fs::copy_file(c.m_program, program);
    LayOutHere(c.m_here, built, start);
    LayOutBeside(c.m_beside, built, bin);
    const std::vector<std::string> start_before = Snapshot(start);
    const std::vector<std::string> bin_before = Snapshot(bin);

    // Headless whatever the caller's display; a run that never ends is cut off.
    const std::string command = "cd '" + start.string() +
                                "' && SDL_VIDEODRIVER=${SDL_VIDEODRIVER:-offscreen} "
                                "SDL_AUDIODRIVER=${SDL_AUDIODRIVER:-dummy} timeout 120 " +
                                run_as + " '" + program.string() + "' " + c.m_arguments + " > '" +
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
        return;
    }
    if (c.m_trace != nullptr) {
        EXPECT_EQ(ReadText(ran_in / "trace.txt"), c.m_trace);
    }
    EXPECT_EQ(FileSize(ran_in / "config"), 48u);
    EXPECT_EQ(FileSize(ran_in / "record"), 60u);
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
        {"game, only packs of names that are no pack's here", TALVIRA_PROGRAM, "", eHere::LOOK_ALIKE_PACKS,
         eBeside::NOTHING, 1, nullptr, nullptr, false,
         "found no game data (talvira.ovpak, or the game's scripts under data/script/) in <start>, <bin>/game or "
         "<bin>; <start>/TALVIRA.OVPAK is not read as a pack (a pack's name ends in \".ovpak\", in small letters, "
         "with no other dot); <start>/talvira.ovpak.bak is not read as a pack"},
        {"game, a pack of a 64-character name here", TALVIRA_PROGRAM, "", eHere::LONG_NAMED_PACK, eBeside::NOTHING, 1,
         nullptr, nullptr, false, "tttt.ovpak is not read as a pack: its name has 64 characters or more;"},
        {"game, the pack a link to nothing here", TALVIRA_PROGRAM, "", eHere::DANGLING_PACK, eBeside::NOTHING, 1,
         nullptr, nullptr, false,
         "Talvira: <start>/talvira.ovpak cannot be read (No such file or directory); the game does not start.\n"},
        {"game, the pack a link to itself here", TALVIRA_PROGRAM, "", eHere::LOOPED_PACK, eBeside::NOTHING, 1,
         nullptr, nullptr, false,
         "Talvira: <start>/talvira.ovpak cannot be read (Too many levels of symbolic links); the game does not "
         "start.\n"},
        {"game, the pack in a folder named as the pack here", TALVIRA_PROGRAM, "", eHere::FOLDER_PACK,
         eBeside::NOTHING, 1, nullptr, nullptr, false,
         "Talvira: <start>/talvira.ovpak is a folder, not a resource pack; the game does not start.\n"},
        {"game, the pack in a folder named as the pack here, scripts beside", TALVIRA_PROGRAM, "",
         eHere::FOLDER_PACK, eBeside::SCRIPTS_IN_GAME_FOLDER, 1, nullptr, nullptr, false,
         "Talvira: <start>/talvira.ovpak is a folder, not a resource pack; the game does not start.\n"},
        {"game, scripts and a folder named as a pack here", TALVIRA_PROGRAM, "", eHere::SCRIPTS_AND_FOLDER_PACK,
         eBeside::NOTHING, 1, nullptr, nullptr, false,
         "Talvira: <start>/extra.ovpak is a folder, not a resource pack; the game does not start.\n"},
        {"game, scripts and a link to nothing named as a pack here", TALVIRA_PROGRAM, "",
         eHere::SCRIPTS_AND_DANGLING_PACK, eBeside::NOTHING, 1, nullptr, nullptr, false,
         "Talvira: <start>/extra.ovpak cannot be read (No such file or directory); the game does not start.\n"},
        {"game, its menu script zeroed in the pack here", TALVIRA_PROGRAM, "", eHere::ZEROED_MENU_SCRIPT,
         eBeside::NOTHING, 1, nullptr, nullptr, false,
         "Talvira: data/script/menu.lua in <start>/talvira.ovpak, a script of the game, does not compile: "
         "[string \"data/script/menu.lua\"]:1: "},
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
    for (const S_StartCase& c : cases) RunStartCase(c);
}

// True when this process opens a file of mode 000, as root does.
bool ReadsWhatNoOneMay() {
    const C_TempWorkingFolder folder;
    WriteBytes("closed", "x");
    fs::permissions("closed", fs::perms::none, fs::perm_options::replace);
    return std::ifstream("closed").is_open();
}

// A pack its user may not read is named with the system's reason. Root reads a
// file of any mode, so there the game is started as the user nobody.
TEST(StartFolderTest, APackItsUserMayNotReadIsNamedWithTheSystemsReason) {
    std::string run_as;
    if (geteuid() == 0) {
        run_as = "setpriv --reuid=65534 --regid=65534 --clear-groups --";
        if (std::system((run_as + " true 2> /dev/null").c_str()) != 0) {
            GTEST_SKIP() << "root reads a pack of mode 000, and cannot start the game as nobody here (setpriv is "
                            "missing or the user cannot be taken)";
        }
    } else if (ReadsWhatNoOneMay()) {
        GTEST_SKIP() << "this user reads a pack of mode 000, so the game would read it too";
    }
    RunStartCase({"game, the pack of mode 000 here", TALVIRA_PROGRAM, "", eHere::UNREADABLE_PACK, eBeside::NOTHING, 1,
                  nullptr, nullptr, false,
                  "Talvira: <start>/talvira.ovpak cannot be read (Permission denied); the game does not start.\n"},
                 run_as);
}

TEST(StartFolderTest, EachPlaceIsLookedInOnceAndAnEmptyOneNever) {
    using Places = std::vector<std::string>;
    const struct {
        const char* m_working;
        const char* m_program;
        Places m_places;
    } cases[] = {
        {"/a", "/b", {"/a", "/b/game", "/b"}},
        {"/a", "", {"/a"}},
        {"", "/b", {"/b/game", "/b"}},
        {"", "", {}},
        {"/b", "/b", {"/b", "/b/game"}},
        {"/b/game", "/b", {"/b/game", "/b"}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Orvin::Game::GameDataPlaces(c.m_working, c.m_program), c.m_places)
            << "'" << c.m_working << "', '" << c.m_program << "'";
    }
}

// What stands for each script the case does not name.
const std::string kStandInScript = "-- stands in for the script\n";

// The game's scripts: the one named (or none) as given, the others a comment.
std::vector<DataKit::S_PackInput> ScriptEntries(const std::string& named = "", const std::string& text = "") {
    std::size_t count = 0;
    const char* const* scripts = ::Game::Script::GetScriptFiles(count);
    std::vector<DataKit::S_PackInput> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const std::string data = scripts[i] == named ? text : kStandInScript;
        entries.push_back({scripts[i], DataKit::Bytes(data.begin(), data.end())});
    }
    return entries;
}

void WritePack(const fs::path& path, const std::vector<DataKit::S_PackInput>& entries, std::size_t cut_at = 0) {
    DataKit::Bytes pack;
    ASSERT_TRUE(DataKit::BuildResourcePack(entries, pack));
    if (cut_at > 0) pack.resize(cut_at);
    WriteBytes(path, std::string(pack.begin(), pack.end()));
}

void WriteLoose(const std::vector<DataKit::S_PackInput>& entries) {
    fs::create_directories("data/script");
    for (const DataKit::S_PackInput& entry : entries) {
        WriteBytes(entry.m_name, std::string(entry.m_data.begin(), entry.m_data.end()));
    }
}

// The names the pack scan indexes in the working folder, as the game will.
std::vector<std::string> IndexedNames() {
    Orvin::File::g_pack_index.clear();
    Orvin::File::ScanResourcePacks();
    std::vector<std::string> names;
    for (const auto& [name, entry] : Orvin::File::g_pack_index) names.push_back(name);
    Orvin::File::g_pack_index.clear();
    std::sort(names.begin(), names.end());
    return names;
}

// The check at start reads each script as the game will (the first pack that
// holds it, else the loose file), compiles it without running it, and takes
// the packs the scan takes; "<f>" stands for the folder. An empty text: whole.
TEST(StartFolderTest, TheCheckReadsTheDataAsTheGameWill) {
    const std::string zeros(100, '\0');
    const std::string fits = std::string(57, 'p') + ".ovpak";       // 63 characters
    const std::string too_long = std::string(58, 'q') + ".ovpak";   // 64 characters
    const struct {
        const char* m_name;
        void (*m_lay_out)(const std::string& fits, const std::string& too_long);
        const char* m_fault;
    } cases[] = {
        {"loose scripts, whole", [](const std::string&, const std::string&) { WriteLoose(ScriptEntries()); }, ""},
        {"loose scripts, the last missing",
         [](const std::string&, const std::string&) {
             WriteLoose(ScriptEntries());
             fs::remove("data/script/pause.lua");
         },
         "<f>/data/script/pause.lua, a script of the game, is missing (in no pack there and not a file)"},
        {"loose scripts, the last does not compile",
         [](const std::string&, const std::string&) { WriteLoose(ScriptEntries("data/script/pause.lua", "x =")); },
         "<f>/data/script/pause.lua, a script of the game, does not compile: [string \"data/script/pause.lua\"]:1: "
         "unexpected symbol near <eof>"},
        {"a pack, whole", [](const std::string&, const std::string&) { WritePack("talvira.ovpak", ScriptEntries()); },
         ""},
        {"a pack with a zeroed script",
         [](const std::string&, const std::string&) {
             WritePackZeroing(ScriptEntries("data/script/menu.lua", "x = 1"), "data/script/menu.lua",
                              "talvira.ovpak");
         },
         "data/script/menu.lua in <f>/talvira.ovpak, a script of the game, does not compile: "
         "[string \"data/script/menu.lua\"]:1: unexpected symbol"},
        {"a pack with a script cut to nothing",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries("data/script/menu.lua", ""));
         },
         "data/script/menu.lua in <f>/talvira.ovpak, a script of the game, is empty"},
        {"loose scripts, one cut to nothing",
         [](const std::string&, const std::string&) { WriteLoose(ScriptEntries("data/script/etc.lua", "")); },
         "<f>/data/script/etc.lua, a script of the game, is empty"},
        {"a pack cut inside its index",
         [](const std::string&, const std::string&) { WritePack("talvira.ovpak", ScriptEntries(), 4 + 3 * 268 + 7); },
         "<f>/talvira.ovpak is cut short: its index runs past its end"},
        {"a pack cut after its index",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries("data/script/pause.lua", "x = 1"),
                       4 + 16 * 268 + 15 * kStandInScript.size() + 2);
         },
         "<f>/talvira.ovpak is cut short: its entry data/script/pause.lua runs past its end"},
        {"the pack writer's pack of nothing beside loose scripts",
         [](const std::string&, const std::string&) {
             WritePack("empty.ovpak", {});
             WriteLoose(ScriptEntries());
         },
         ""},
        {"a packed script is read before a loose one",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries());
             WriteLoose(ScriptEntries("data/script/menu.lua", "x ="));
         },
         ""},
        {"the first pack listed is read",
         [](const std::string&, const std::string&) {
             WritePack("a.ovpak", ScriptEntries("data/script/menu.lua", "x ="));
             WritePack("b.ovpak", ScriptEntries());
         },
         "data/script/menu.lua in <f>/a.ovpak, a script of the game, does not compile: "},
        {"a pack of a 63-character name",
         [](const std::string& fits, const std::string&) { WritePack(fits, ScriptEntries()); }, ""},
        {"a pack of a 64-character name beside loose scripts",
         [](const std::string&, const std::string& too_long) {
             WritePack(too_long, ScriptEntries());
             WriteLoose(ScriptEntries());
         },
         "<f>/qqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqqq.ovpak is not read as a pack: its name has 64 "
         "characters or more"},
        {"the pack a link to nothing",
         [](const std::string&, const std::string&) {
             WriteLoose(ScriptEntries());
             fs::create_symlink("gone/talvira.ovpak", "talvira.ovpak");
         },
         "<f>/talvira.ovpak cannot be read (No such file or directory)"},
        {"the pack a link to itself",
         [](const std::string&, const std::string&) {
             WriteLoose(ScriptEntries());
             fs::create_symlink("talvira.ovpak", "talvira.ovpak");
         },
         "<f>/talvira.ovpak cannot be read (Too many levels of symbolic links)"},
        {"a folder named as the pack beside loose scripts",
         [](const std::string&, const std::string&) {
             WriteLoose(ScriptEntries());
             fs::create_directories("talvira.ovpak");
         },
         "<f>/talvira.ovpak is a folder, not a resource pack"},
        {"a folder named as a pack beside a whole pack",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries());
             fs::create_directories("extra.ovpak");
         },
         "<f>/extra.ovpak is a folder, not a resource pack"},
        {"a link to a folder named as a pack beside a whole pack",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries());
             fs::create_directories("elsewhere");
             fs::create_symlink("elsewhere", "extra.ovpak");
         },
         "<f>/extra.ovpak is a folder, not a resource pack"},
        {"a link to nothing named as a pack beside a whole pack",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries());
             fs::create_symlink("gone/extra.ovpak", "extra.ovpak");
         },
         "<f>/extra.ovpak cannot be read (No such file or directory)"},
        {"a pipe named as a pack beside a whole pack, never opened",
         [](const std::string&, const std::string&) {
             WritePack("talvira.ovpak", ScriptEntries());
             ASSERT_EQ(mkfifo("extra.ovpak", 0600), 0);
         },
         "<f>/extra.ovpak is not a file, so not a resource pack"},
        {"a script missing, the pack under names that are no pack's",
         [](const std::string&, const std::string&) {
             WriteLoose(ScriptEntries());
             fs::remove("data/script/utility.lua");
             WritePack("talvira.ovpak.bak", ScriptEntries());
             WritePack("talvira.v2.ovpak", ScriptEntries());
         },
         "<f>/data/script/utility.lua, a script of the game, is missing (in no pack there and not a file); "
         "<f>/talvira.ovpak.bak is not read as a pack (a pack's name ends in \".ovpak\", in small letters, with no "
         "other dot); <f>/talvira.v2.ovpak is not read as a pack (a pack's name ends in \".ovpak\", in small "
         "letters, with no other dot)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.m_name);
        const C_TempWorkingFolder folder;
        c.m_lay_out(fits, too_long);
        const std::string fault = Orvin::Game::CheckGameData(folder.Path().string());
        const std::string expected = Placed(c.m_fault, folder.Path(), "");
        EXPECT_EQ(fault.substr(0, expected.empty() ? std::string::npos : expected.size()), expected);
    }
    // A pack the check passes over, the scan passes over too, and the other way round.
    const C_TempWorkingFolder folder;
    WritePack(fits, {{"fits", {}}});
    WritePack(too_long, {{"too long", {}}});
    EXPECT_EQ(IndexedNames(), std::vector<std::string>{"fits"});
}


// The compiler's message quotes the script's own bytes: whatever control byte
// a script holds (an ESC would reach the terminal, a line feed would split the
// line) reaches the line as its decimal escape, and every other byte as it is.
// A zero byte never reaches the message: the compiler ends its text there.
TEST(StartFolderTest, TheCompilersMessageReachesTheLineAsOneLineOfText) {
    struct S_Quoted {
        std::string m_source;  // the bytes in the script, as a Lua escape
        std::string m_shown;   // how the line shows them
    };
    std::vector<S_Quoted> cases;
    for (int byte = 1; byte < 0x20; ++byte) {
        cases.push_back({"\\" + std::to_string(byte), "\\" + std::to_string(byte)});
    }
    cases.push_back({"\\127", "\\127"});
    cases.push_back({"\\27[2J\\27]0;t\\7", "\\27[2J\\27]0;t\\7"});
    cases.push_back({" ~", " ~"});
    cases.push_back({"\\195\\169\\226\\128\\148", "\xc3\xa9\xe2\x80\x94"});
    const C_TempWorkingFolder folder;
    for (const S_Quoted& c : cases) {
        SCOPED_TRACE(c.m_source);
        // A string left open at the end of its line: the compiler quotes what it read of it.
        WritePack("talvira.ovpak", ScriptEntries("data/script/menu.lua", "x = \"a" + c.m_source + "b\n"));
        const std::string fault = Orvin::Game::CheckGameData(folder.Path().string());
        const std::string quoted = "unfinished string near '\"a" + c.m_shown + "b'";
        EXPECT_NE(fault.find(quoted), std::string::npos) << fault;
        EXPECT_TRUE(std::none_of(fault.begin(), fault.end(), [](char byte) {
            return static_cast<unsigned char>(byte) < 0x20 || byte == 0x7f;
        })) << fault;
    }
}

}  // namespace
