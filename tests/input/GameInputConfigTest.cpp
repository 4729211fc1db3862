/*
 * Tests how C_GameInputConfig keeps a pad mask and a key code for each of twelve actions,
 * exchanges values on assignment, counts held frames and stores the pad masks in a file named
 * config. Many checks read a whole table back through PadTable or KeyTable and compare it with the
 * default arrays or a list of expected values, so an unwanted change to another action also shows.
 * The GameInputConfigFile tests work on real files by relative name: they write bytes, load them
 * into a config, save and read the result back. Several bring about a failure, with a file-size
 * limit, a pool that refuses large requests, a read-only file or a folder in the file's place, and
 * then check what is left on disk.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <new>
#include <string>
#include <vector>

#include "game/input/GameInputConfig.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "platform/DebugOutput.h"
#include "support/ByteFile.h"
#include "support/PoolTempFolderFixture.h"

using namespace Game::Input;

namespace {

// Both tables are indexed by action. Some values are shared: JUMP and CANCEL both have 16 here,
// ATTACK and DECIDE both have 90 in the key table. The exchange cases below depend on these
// duplicates.
constexpr std::uint32_t kDefaultPad[] = {1, 2, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048};
constexpr std::int32_t kDefaultKeys[] = {38, 40, 37, 39, 90, 86, 65, 88, 67, 90, 88, 27};

std::vector<std::uint32_t> PadTable(const C_GameInputConfig& config) {
    std::vector<std::uint32_t> table;
    for (int i = 0; i < C_GameInputConfig::kActionCount; ++i) table.push_back(config.GetPadConfig(i));
    return table;
}

std::vector<std::int32_t> KeyTable(const C_GameInputConfig& config) {
    std::vector<std::int32_t> table;
    for (int i = 0; i < C_GameInputConfig::kActionCount; ++i) table.push_back(config.GetKeyConfig(i));
    return table;
}

TEST(GameInputConfig, StartsWithTheDefaultAssignment) {
    const C_GameInputConfig config;
    EXPECT_EQ(PadTable(config), std::vector<std::uint32_t>(std::begin(kDefaultPad), std::end(kDefaultPad)));
    EXPECT_EQ(KeyTable(config), std::vector<std::int32_t>(std::begin(kDefaultKeys), std::end(kDefaultKeys)));
    EXPECT_EQ(config.GetActivePad(), 0);
    EXPECT_EQ(config.GetPadBits(), 0u);
    for (int i = 0; i < C_GameInputConfig::kActionCount; ++i) EXPECT_EQ(config.GetHoldFrames(i), 0) << i;
    EXPECT_EQ(&C_GameInputConfig::GetInstance(), &C_GameInputConfig::GetInstance());
}

// Each case starts from the defaults; entries not listed keep their default.
TEST(GameInputConfig, AssignmentsFollowTheExchangeRules) {
    // The cases pin three rules. Among play actions, or between DECIDE and CANCEL, the previous
    // holder of the new value gets the old one, and the other group is left alone: JUMP going from
    // 16 to 128 gives ATTACK 16, while CANCEL keeps its own 16. PAUSE crosses the groups: when
    // ATTACK takes key 27 from it, PAUSE gets 90, and DECIDE, which shared 90, moves to 27 as
    // well. When PAUSE itself takes 16, both JUMP and CANCEL receive its old 2048.
    struct Change {
        int action;
        std::int32_t value;
        std::vector<std::pair<int, std::int32_t>> expected;
    };
    struct Case {
        const char* what;
        bool keyboard;
        Change change;
    } cases[] = {
        {"a play action swaps within the play actions only", false,
         {GAME_INPUT_JUMP, 128, {{GAME_INPUT_JUMP, 128}, {GAME_INPUT_ATTACK, 16}, {GAME_INPUT_CANCEL, 16}}}},
        {"the menu pair swaps with itself only", false,
         {GAME_INPUT_DECIDE, 16, {{GAME_INPUT_DECIDE, 16}, {GAME_INPUT_CANCEL, 32}, {GAME_INPUT_JUMP, 16}}}},
        {"taking the pause value hands pause the old value", false,
         {GAME_INPUT_ATTACK, 2048, {{GAME_INPUT_ATTACK, 2048}, {GAME_INPUT_PAUSE, 128}}}},
        {"every action sharing the old value takes the pause value", true,
         {GAME_INPUT_ATTACK, 27, {{GAME_INPUT_ATTACK, 27}, {GAME_INPUT_PAUSE, 90}, {GAME_INPUT_DECIDE, 27}}}},
        {"a new pause value is taken from every action that had it", false,
         {GAME_INPUT_PAUSE, 16, {{GAME_INPUT_PAUSE, 16}, {GAME_INPUT_JUMP, 2048}, {GAME_INPUT_CANCEL, 2048}}}},
        {"cancel swaps with decide", true,
         {GAME_INPUT_CANCEL, 90, {{GAME_INPUT_CANCEL, 90}, {GAME_INPUT_DECIDE, 88}, {GAME_INPUT_ATTACK, 90}}}},
    };
    for (const Case& c : cases) {
        C_GameInputConfig config;
        // Signed values serve for both devices; a pad case refills the list with the pad defaults
        // and converts it back to unsigned before comparing.
        std::vector<std::int32_t> expected(std::begin(kDefaultKeys), std::end(kDefaultKeys));
        if (c.keyboard) {
            config.AssignKeyboardKey(c.change.action, c.change.value);
        } else {
            expected.assign(std::begin(kDefaultPad), std::end(kDefaultPad));
            config.AssignPadKey(c.change.action, static_cast<std::uint32_t>(c.change.value));
        }
        for (const auto& [action, value] : c.change.expected) expected[action] = value;
        if (c.keyboard) {
            EXPECT_EQ(KeyTable(config), expected) << c.what;
            // A spot check that a keyboard assignment leaves the pad table alone; the other branch
            // checks the reverse.
            EXPECT_EQ(PadTable(config)[GAME_INPUT_ATTACK], 128u) << c.what;
        } else {
            std::vector<std::uint32_t> pad(expected.begin(), expected.end());
            EXPECT_EQ(PadTable(config), pad) << c.what;
            EXPECT_EQ(KeyTable(config)[GAME_INPUT_ATTACK], 90) << c.what;
        }
    }
}

TEST(GameInputConfig, DefaultsComeBackFromAnyState) {
    C_GameInputConfig config;
    // Replaying the default assignments through the exchange rules would leave
    // ATTACK on 32 after these two.
    config.AssignPadKey(GAME_INPUT_DECIDE, 128);
    // ATTACK and DECIDE now share 128, and PAUSE holds 32. A replay would reach DECIDE = 32, find
    // that value on PAUSE, and move both actions that share 128 to 32. ATTACK's turn would already
    // be over, so it would stay there.
    config.AssignPadKey(GAME_INPUT_PAUSE, 32);
    config.AssignKeyboardKey(GAME_INPUT_UP, 27);
    config.SetDefaultConfig();
    EXPECT_EQ(PadTable(config), std::vector<std::uint32_t>(std::begin(kDefaultPad), std::end(kDefaultPad)));
    EXPECT_EQ(KeyTable(config), std::vector<std::int32_t>(std::begin(kDefaultKeys), std::end(kDefaultKeys)));
}

TEST(GameInputConfig, IndexesOutOfRangeHaveNoEffectAndReadZero) {
    C_GameInputConfig config;
    // With every bit down, the valid actions have a nonzero hold count, so a zero read below comes
    // from the index and not from an idle pad.
    config.SetPadBits(0xFFFFFFFFu);
    config.UpdateHoldFrames();
    // The braced list needs elements of one type, hence the int{} around the enumerator. The
    // lowest int is written as a subtraction because 2147483648 does not fit in an int.
    for (int action : {-1, int{GAME_INPUT_KEY_MAX_SIZE}, 1000, -2147483647 - 1, 2147483647}) {
        config.AssignPadKey(action, 16);
        config.AssignKeyboardKey(action, 88);
        EXPECT_EQ(config.GetPadConfig(action), 0u) << action;
        EXPECT_EQ(config.GetKeyConfig(action), 0) << action;
        EXPECT_EQ(config.GetHoldFrames(action), 0) << action;
        EXPECT_FALSE(config.IsInput(action)) << action;
    }
    EXPECT_EQ(PadTable(config), std::vector<std::uint32_t>(std::begin(kDefaultPad), std::end(kDefaultPad)));
    EXPECT_EQ(KeyTable(config), std::vector<std::int32_t>(std::begin(kDefaultKeys), std::end(kDefaultKeys)));

    // Pad 2 differs from the initial 0, so a rejected number that reset the pad would be noticed.
    // The accepted range ends at 3.
    config.SetActivePad(2);
    for (int pad : {-1, 4, 100}) {
        config.SetActivePad(pad);
        EXPECT_EQ(config.GetActivePad(), 2) << pad;
    }
    config.SetActivePad(3);
    EXPECT_EQ(config.GetActivePad(), 3);
}

TEST(GameInputConfig, HoldFramesCountWhileAnyBitOfTheMaskIsDown) {
    C_GameInputConfig config;
    config.AssignPadKey(GAME_INPUT_ATTACK, 128 | 256);  // shares 256 with SPECIAL
    for (int frame = 1; frame <= 3; ++frame) {
        // The bits go 256, 128, 256. ATTACK's mask of 384 matches each time and counts 1, 2, 3,
        // although no single bit stays down; SPECIAL has 256 alone and drops to 0 in frame 2.
        config.SetPadBits(frame == 2 ? 128 : 256);
        config.UpdateHoldFrames();
        EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_ATTACK), frame);
        EXPECT_TRUE(config.IsInput(GAME_INPUT_ATTACK));
    }
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_JUMP), 0);
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_SPECIAL), 1);  // down in frame 3 only
    config.SetPadBits(0);
    config.UpdateHoldFrames();
    EXPECT_EQ(config.GetHoldFrames(GAME_INPUT_ATTACK), 0);
    EXPECT_FALSE(config.IsInput(GAME_INPUT_ATTACK));
}

class GameInputConfigFile : public PoolTempFolderFixture {};

TEST_F(GameInputConfigFile, SavesTheTwelvePadMasksLittleEndian) {
    C_GameInputConfig config;
    // Four different bytes make the byte order visible: the file must begin 78 56 34 12.
    config.AssignPadKey(GAME_INPUT_UP, 0x12345678u);
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ReadFileBytes("config"), LittleEndianWords({0x12345678u, 2, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048}));

    C_GameInputConfig restarted;
    restarted.AssignKeyboardKey(GAME_INPUT_UP, 65);
    ASSERT_TRUE(restarted.LoadConfig());
    EXPECT_EQ(PadTable(restarted), PadTable(config));
    EXPECT_EQ(restarted.GetKeyConfig(GAME_INPUT_UP), 65);  // keys are never loaded
    EXPECT_FALSE(std::filesystem::exists("config.tmp"));
}

TEST_F(GameInputConfigFile, LoadsTheWholeMasksTheFileHolds) {
    // The file overlays the defaults byte by byte. Five bytes give UP = 7 and put 0xFF in the low
    // byte of DOWN; 22 bytes are five whole masks plus two bytes, 00 10, that turn the sixth into
    // 0x1000. A thirteenth word lies past the 48 bytes in use.
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::uint32_t> expected;
    } cases[] = {
        {"12 bytes change UP, DOWN and LEFT", LittleEndianWords({7, 9, 11}),
         {7, 9, 11, 8, 128, 64, 256, 16, 512, 32, 16, 2048}},
        {"a last partial mask fills its low bytes", [] { auto b = LittleEndianWords({7}); b.push_back(0xFF); return b; }(),
         {7, 0xFF, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048}},
        {"22 bytes: the low half of EXTRA's mask", [] { auto b = LittleEndianWords({7, 9, 11, 13, 15, 0x1000}); b.resize(22); return b; }(),
         {7, 9, 11, 13, 15, 0x1000, 256, 16, 512, 32, 16, 2048}},
        {"bytes beyond 48 are ignored", LittleEndianWords({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13}),
         {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {"an empty file changes nothing", {}, {1, 2, 4, 8, 128, 64, 256, 16, 512, 32, 16, 2048}},
    };
    for (const Case& c : cases) {
        WriteFileBytes("config", c.bytes);
        // A new config for each case, so masks the file does not reach still hold their defaults.
        C_GameInputConfig config;
        EXPECT_TRUE(config.LoadConfig()) << c.what;
        EXPECT_EQ(PadTable(config), c.expected) << c.what;
    }

    // No file: the default masks, whatever the assignment was; the keys stay.
    std::filesystem::remove("config");
    C_GameInputConfig config;
    config.AssignPadKey(GAME_INPUT_PAUSE, 4096);
    config.AssignKeyboardKey(GAME_INPUT_UP, 65);
    EXPECT_FALSE(config.LoadConfig());
    EXPECT_EQ(PadTable(config), std::vector<std::uint32_t>(std::begin(kDefaultPad), std::end(kDefaultPad)));
    EXPECT_EQ(config.GetKeyConfig(GAME_INPUT_UP), 65);
}

// A pool on a machine short of memory: anything above a megabyte is refused.
class ScarcePool final : public Orvin::Memory::IC_GeneralMemoryPool {
public:
    // The real pool is borrowed, not owned, and must outlive this wrapper.
    explicit ScarcePool(Orvin::Memory::IC_GeneralMemoryPool* real) : m_real(real) {}
    void* Allocate(std::size_t size) override {
        if (size > (1u << 20)) throw std::bad_alloc();
        return m_real->Allocate(size);
    }
    // Goes through the one-argument overload so that the same limit applies; the two extra
    // arguments are dropped.
    void* Allocate(std::size_t size, int, int) override { return Allocate(size); }
    void Free(void* pointer) override { m_real->Free(pointer); }
    void Release() override { m_real->Release(); }

private:
    Orvin::Memory::IC_GeneralMemoryPool* m_real;
};

TEST_F(GameInputConfigFile, AHugeFileLoadsItsFirstMasksWithoutReadingTheRest) {
    WriteFileBytes("config", LittleEndianWords({7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}));
    // Growing the file to 64 MiB appends zero bytes and keeps the twelve masks at the front. A
    // load that asked the pool for the whole size would get bad_alloc.
    std::filesystem::resize_file("config", std::uintmax_t{1} << 26);  // far beyond what the pool grants
    ScarcePool scarce(Orvin::Memory::g_general_memory_pool);
    Orvin::Memory::g_general_memory_pool = &scarce;
    C_GameInputConfig config;
    bool loaded = false;
    // The macro catches an exception, so the next line still runs. The global pool must be put
    // back before scarce, a local object, is destroyed.
    EXPECT_NO_THROW(loaded = config.LoadConfig());
    Orvin::Memory::g_general_memory_pool = m_pool;
    EXPECT_TRUE(loaded);
    EXPECT_EQ(PadTable(config), (std::vector<std::uint32_t>{7, 9, 11, 13, 15, 17, 19, 21, 23, 25, 27, 29}));
}

// Entries of the working folder that are temporaries of "config".
std::vector<std::string> ConfigTemporaries() { return WorkingFolderEntriesStartingWith("config.tmp"); }

TEST_F(GameInputConfigFile, ASaveCutShortLeavesTheOldFileWhole) {
    const std::vector<std::uint8_t> old_bytes = LittleEndianWords({5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16});
    WriteFileBytes("config", old_bytes);

    // The child is killed by the file-size limit in the middle of writing.
    const pid_t child = fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
        const rlimit no_core{0, 0};
        // SIGXFSZ dumps core by default; a limit of zero prevents the core file.
        setrlimit(RLIMIT_CORE, &no_core);
        const rlimit twenty_bytes{20, 20};
        // A save needs 48 bytes, so writing past byte 20 raises SIGXFSZ and kills the child.
        setrlimit(RLIMIT_FSIZE, &twenty_bytes);
        C_GameInputConfig config;
        config.SaveConfig();
        // Reached only if the signal did not come. _exit skips the exit handlers and stream
        // flushing inherited from the test process, and the WIFSIGNALED check then fails.
        _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status));
    EXPECT_EQ(WTERMSIG(status), SIGXFSZ);
    EXPECT_EQ(ReadFileBytes("config"), old_bytes);
    EXPECT_EQ(ConfigTemporaries().size(), 1u);  // the killed save's

    // The next run reads the old file, and its save removes the left-over.
    C_GameInputConfig config;
    ASSERT_TRUE(config.LoadConfig());
    EXPECT_EQ(config.GetPadConfig(GAME_INPUT_UP), 5u);
    ASSERT_TRUE(config.SaveConfig());
    EXPECT_EQ(ReadFileBytes("config"), old_bytes);
    EXPECT_EQ(ConfigTemporaries(), std::vector<std::string>{});
}

// Lines of the debug output that name "config".
int LinesNamingConfig(const std::vector<std::string>& lines) {
    int count = 0;
    // Adds one per line, however often the name occurs in it. The closing quote in the pattern
    // keeps "config.tmp" from counting.
    for (const std::string& line : lines) count += line.find("\"config\"") != std::string::npos;
    return count;
}

TEST_F(GameInputConfigFile, AFailedSaveReportsItOnceAndKeepsTheOldFile) {
    const std::vector<std::uint8_t> old_bytes = LittleEndianWords({5, 6, 7});
    WriteFileBytes("config", old_bytes);
    // Replacing a file by rename depends on the folder's permissions, not the file's, so these
    // mode bits alone would not protect it.
    ASSERT_EQ(chmod("config", 0444), 0);  // left alone by root too
    C_GameInputConfig config;
    ASSERT_TRUE(config.LoadConfig());
    Platform::StartDebugCapture();
    EXPECT_FALSE(config.SaveConfig());
    EXPECT_FALSE(config.SaveConfig());
    EXPECT_EQ(LinesNamingConfig(Platform::StopDebugCapture()), 1);
    EXPECT_EQ(ReadFileBytes("config"), old_bytes);
    EXPECT_EQ(std::filesystem::status("config").permissions(), std::filesystem::perms(0444));
}

TEST_F(GameInputConfigFile, AFileThatCouldNotBeReadIsNeverReplaced) {
    // A folder under this name exists but cannot be read as a file. Unlike a missing file, it must
    // also block later saves.
    std::filesystem::create_directory("config");
    C_GameInputConfig config;
    config.AssignPadKey(GAME_INPUT_UP, 4096);
    Platform::StartDebugCapture();
    EXPECT_FALSE(config.LoadConfig());
    EXPECT_EQ(PadTable(config), std::vector<std::uint32_t>(std::begin(kDefaultPad), std::end(kDefaultPad)));
    EXPECT_FALSE(config.SaveConfig());
    EXPECT_FALSE(config.SaveConfig());
    // One line covers the failed load and both failed saves together.
    EXPECT_EQ(LinesNamingConfig(Platform::StopDebugCapture()), 1);
    EXPECT_TRUE(std::filesystem::is_directory("config"));
}

TEST_F(GameInputConfigFile, ALeftOverTemporaryFolderDoesNotBlockTheSave) {
    WriteFileBytes("config", LittleEndianWords({5, 6, 7}));
    std::filesystem::create_directory("config.tmp");
    // With an entry inside, the folder cannot be removed by a plain rmdir, so the save has to
    // succeed with it still there.
    WriteFileBytes("config.tmp/inside", {1});
    C_GameInputConfig config;
    ASSERT_TRUE(config.LoadConfig());
    EXPECT_TRUE(config.SaveConfig());
    // Loading three masks and saving writes all twelve, the other nine from the defaults.
    EXPECT_EQ(ReadFileBytes("config"), LittleEndianWords({5, 6, 7, 8, 128, 64, 256, 16, 512, 32, 16, 2048}));
    EXPECT_TRUE(std::filesystem::is_directory("config.tmp"));
}

}  // namespace
