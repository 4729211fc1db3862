#include <gtest/gtest.h>
#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/file/FileFailPoint.h"
#include "game/data/GameData.h"
#include "platform/DebugOutput.h"
#include "support/ByteFile.h"
#include "support/PoolTempFolderFixture.h"

using Game::Data::C_GameData;
using Ranking = C_GameData::S_RankingData;

namespace {

std::vector<std::int32_t> Scores(const C_GameData& data) {
    std::vector<std::int32_t> scores;
    for (int i = 0; i < C_GameData::kRankingSize; ++i) scores.push_back(data.GetRankingData(i).m_score);
    return scores;
}

Ranking Result(std::int32_t score, std::int32_t tag = 0) { return Ranking{score, tag, tag, tag, tag}; }

TEST(GameDataRanking, AResultGoesAboveTheFirstLowerScoreAndMovesTheRestDown) {
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t score;
        std::vector<std::int32_t> after;
    } cases[] = {
        {{300, 200, 100}, 250, {300, 250, 200}},
        {{300, 200, 100}, 200, {300, 200, 200}},  // an equal score does not displace
        {{300, 200, 100}, 100, {300, 200, 100}},
        {{300, 200, 100}, 400, {400, 300, 200}},
        {{0, 0, 0}, -5, {0, 0, 0}},
        {{0, 0, 0}, 50, {50, 0, 0}},
        {{50, 0, 0}, 30, {50, 30, 0}},
    };
    for (const Case& c : cases) {
        C_GameData data;
        for (std::int32_t s : c.before) data.InsertRanking(Result(s));
        ASSERT_EQ(Scores(data), c.before);
        data.InsertRanking(Result(c.score));
        EXPECT_EQ(Scores(data), c.after) << c.score;
    }

    // Whole entries move, every field with its score.
    C_GameData data;
    data.InsertRanking(Result(300, 3));
    data.InsertRanking(Result(200, 2));
    data.InsertRanking(Result(250, 7));
    const Ranking moved = data.GetRankingData(2);
    EXPECT_EQ(moved.m_score, 200);
    EXPECT_EQ(moved.m_max_combo, 2);
    EXPECT_EQ(moved.m_player_life, 2);
    EXPECT_EQ(data.GetRankingData(1).m_remaing_time, 7);
}

// An equal score is not lower: the earlier result stays above the later one,
// which the other fields tell apart.
TEST(GameDataRanking, AnEqualScoreGoesBelowTheEarlierResult) {
    C_GameData data;
    data.InsertRanking(Result(300, 3));
    data.InsertRanking(Result(200, 2));
    data.InsertRanking(Result(100, 1));
    data.InsertRanking(Result(200, 9));
    EXPECT_EQ(Scores(data), (std::vector<std::int32_t>{300, 200, 200}));
    EXPECT_EQ(data.GetRankingData(1).m_max_combo, 2);
    EXPECT_EQ(data.GetRankingData(2).m_max_combo, 9);
    EXPECT_EQ(data.GetRankingData(2).m_player_life, 9);
}

TEST(GameDataRanking, IndexesOutsideTheTableGiveZeros) {
    C_GameData data;
    for (std::int32_t s : {30, 20, 10}) data.InsertRanking(Result(s, s));
    for (int index : {-1, 3, INT_MAX, INT_MIN}) {
        const Ranking r = data.GetRankingData(index);
        EXPECT_EQ(r.m_score | r.m_max_combo | r.m_max_combo_damge | r.m_remaing_time | r.m_player_life, 0) << index;
    }
}

TEST(GameDataCounters, FollowTheirRules) {
    C_GameData data;
    data.SubPlayFrame();
    EXPECT_EQ(data.GetPlayFrame(), 0);
    data.AddPlayFrame();
    data.AddPlayFrame();
    data.SubPlayFrame();
    EXPECT_EQ(data.GetPlayFrame(), 1);
    data.SetPlayFrame(INT_MIN);
    data.SubPlayFrame();
    EXPECT_EQ(data.GetPlayFrame(), 0);

    data.SetMaxCombo(7);
    data.SetMaxCombo(5);
    EXPECT_EQ(data.GetMaxCombo(), 7);

    data.AddComboDamage(30);
    data.AddComboDamage(30);
    data.ResetComboDamage();
    data.AddComboDamage(10);
    EXPECT_EQ(data.GetComboDamage(), 10);
    EXPECT_EQ(data.GetMaxComboDamage(), 60);

    // Sums wrap instead of overflowing.
    data.AddScore(INT_MAX);
    data.AddScore(1);
    EXPECT_EQ(data.GetScore(), INT_MIN);
    data.AddCoverDamage(INT_MIN);
    data.AddCoverDamage(-1);
    EXPECT_EQ(data.GetCoverDamage(), INT_MAX);
    data.SetPlayFrame(INT_MAX);
    data.AddPlayFrame();
    EXPECT_EQ(data.GetPlayFrame(), INT_MIN);

    data.InsertRanking(Result(5));
    data.ResetPlayData();
    EXPECT_EQ(data.GetScore() | data.GetMaxCombo() | data.GetPlayFrame() | data.GetCoverDamage() |
                  data.GetComboDamage() | data.GetMaxComboDamage(),
              0);
    EXPECT_EQ(Scores(data), (std::vector<std::int32_t>{5, 0, 0}));
}

class GameDataRecord : public PoolTempFolderFixture {};

TEST_F(GameDataRecord, SavesThreeEntriesOfFiveLittleEndianFields) {
    C_GameData data;
    data.InsertRanking(Ranking{300, 12, 4500, 90, 2999});
    data.InsertRanking(Ranking{-1, -2, -3, -4, -5});
    ASSERT_TRUE(data.SaveRecord());
    EXPECT_EQ(ReadFileBytes("record"), LittleEndianWords({300, 12, 4500, 90, 2999, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));

    C_GameData restarted;
    restarted.LoadRecord();
    EXPECT_EQ(restarted.GetRankingData(0).m_player_life, 2999);
    EXPECT_EQ(restarted.GetRankingData(0).m_max_combo_damge, 4500);
    EXPECT_EQ(Scores(restarted), (std::vector<std::int32_t>{300, 0, 0}));
    EXPECT_FALSE(std::filesystem::exists("record.tmp"));

    // A first run without "record" still leaves one of 60 bytes.
    std::filesystem::remove("record");
    C_GameData first;
    first.LoadRecord();
    ASSERT_TRUE(first.SaveRecord());
    EXPECT_EQ(ReadFileBytes("record"), std::vector<std::uint8_t>(60, 0));
}

// A first save makes "record" with the mode any program's new file gets from
// the mask, whether or not the mount takes mode changes.
TEST_F(GameDataRecord, ANewFileTakesTheModeTheMaskLeaves) {
    const mode_t started_with = umask(022);
    for (const mode_t mask : {022, 002, 077}) {
        for (const bool refused : {false, true}) {
            std::filesystem::remove("record");
            umask(mask);
            Orvin::File::SetFileFailPoint(Orvin::File::FAIL_CHANGE_MODE, refused);
            C_GameData data;
            data.LoadRecord();
            EXPECT_TRUE(data.SaveRecord());
            struct stat made {};
            EXPECT_EQ(stat("record", &made), 0);
            EXPECT_EQ(made.st_mode & 07777, 0666 & ~mask)
                << std::oct << "mask " << mask << (refused ? ", mode changes refused" : "");
        }
    }
    umask(started_with);
    Orvin::File::ClearFileFailPoints();
}

TEST_F(GameDataRecord, LoadsTheWholeFieldsTheFileHolds) {
    std::vector<std::uint8_t> long_file = LittleEndianWords({9, 8, 7, 6, 5, 4, 3, 2, 1, 0, -1, -2, -3, -4, -5, 77});
    std::vector<std::uint8_t> ragged = LittleEndianWords({40, 1, 2, 3, 4, 30});
    ragged.resize(ragged.size() + 3, 0xFF);
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
        std::vector<std::int32_t> scores;
        std::int32_t second_life;
    } cases[] = {
        {"20 bytes fill entry 0 only", LittleEndianWords({40, 1, 2, 3, 4}), {40, 0, 0}, 0},
        {"a last partial field fills its low bytes", ragged, {40, 30, 0}, 0},
        {"bytes beyond 60 are ignored", long_file, {9, 4, -1}, 0},
        {"unordered entries load as stored", LittleEndianWords({1, 0, 0, 0, 0, 2, 0, 0, 0, 8}), {1, 2, 0}, 8},
    };
    for (const Case& c : cases) {
        WriteFileBytes("record", c.bytes);
        C_GameData data;
        data.LoadRecord();
        EXPECT_EQ(Scores(data), c.scores) << c.what;
        EXPECT_EQ(data.GetRankingData(1).m_player_life, c.second_life) << c.what;
    }

    // 22 bytes: the last two hold the low half of the second score, 200.
    std::vector<std::uint8_t> short_file = LittleEndianWords({300, 1, 2, 3, 4, 200});
    short_file.resize(22);
    WriteFileBytes("record", short_file);
    C_GameData partial;
    partial.InsertRanking(Result(0x7FFF0001));
    partial.InsertRanking(Result(0x7FFF0000));  // the second score's high half stays
    partial.LoadRecord();
    EXPECT_EQ(Scores(partial), (std::vector<std::int32_t>{300, 0x7FFF00C8, 0}));
    C_GameData fresh;
    fresh.LoadRecord();
    EXPECT_EQ(Scores(fresh), (std::vector<std::int32_t>{300, 200, 0}));
    EXPECT_EQ(fresh.GetRankingData(1).m_max_combo, 0);

    // No file: the ranking is all zero, whatever it held.
    std::filesystem::remove("record");
    C_GameData data;
    data.InsertRanking(Result(10));
    data.LoadRecord();
    EXPECT_EQ(Scores(data), (std::vector<std::int32_t>{0, 0, 0}));
}

// One run's use of "record", as the game makes it: load, a result enters the
// ranking, then two saves (the game may save at several moments).
struct S_RecordRun {
    bool ran = false;  // false when no ordinary user could be taken on
    std::int32_t loaded_scores[C_GameData::kRankingSize] = {};
    bool saved[2] = {};
    int lines_naming_record = 0;
    char first_line[200] = {};
    char file_steps[Orvin::File::kFileStepCapacity + 1] = {};  // what the writer noted over the two saves
    char made_modes[64] = {};  // the mode of each temporary as it was made, before its group was set
};

S_RecordRun* g_run_noting_modes = nullptr;

void NoteMadeMode(Orvin::File::eFileHookPoint point, int fd) {
    struct stat made {};
    if (point != Orvin::File::HOOK_TEMPORARY_MADE || g_run_noting_modes == nullptr || fstat(fd, &made) != 0) return;
    char* modes = g_run_noting_modes->made_modes;
    const std::size_t used = std::strlen(modes);
    std::snprintf(modes + used, sizeof(g_run_noting_modes->made_modes) - used, "%s%o", used > 0 ? " " : "",
                  static_cast<unsigned>(made.st_mode & 07777));
}

constexpr uid_t kOrdinaryUser = 65534;
constexpr gid_t kOrdinaryGroup = 65534;

S_RecordRun PlayOneRun() {
    S_RecordRun run;
    run.ran = true;
    Orvin::File::ClearFileSteps();
    g_run_noting_modes = &run;
    Orvin::File::SetFileHook(NoteMadeMode);
    Platform::StartDebugCapture();
    C_GameData data;
    data.LoadRecord();
    for (int i = 0; i < C_GameData::kRankingSize; ++i) run.loaded_scores[i] = data.GetRankingData(i).m_score;
    data.InsertRanking(Ranking{250, 20, 21, 22, 23});
    run.saved[0] = data.SaveRecord();
    run.saved[1] = data.SaveRecord();
    std::snprintf(run.file_steps, sizeof(run.file_steps), "%s", Orvin::File::GetFileSteps());
    Orvin::File::SetFileHook(nullptr);
    g_run_noting_modes = nullptr;
    for (const std::string& line : Platform::StopDebugCapture()) {
        if (line.find("\"record\"") == std::string::npos) continue;
        if (run.lines_naming_record++ == 0) std::snprintf(run.first_line, sizeof(run.first_line), "%s", line.c_str());
    }
    return run;
}

// As root, everything in the working folder becomes the ordinary user's, for
// PlayOneRunAsOrdinaryUser.
void HandTheFolderToTheOrdinaryUser() {
    if (geteuid() != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        lchown(entry.path().c_str(), kOrdinaryUser, kOrdinaryGroup);
    }
    lchown(".", kOrdinaryUser, kOrdinaryGroup);
}

// Runs PlayOneRun in a child process as an ordinary user: permissions do not
// stop root, which the tests may run as.
S_RecordRun PlayOneRunAsOrdinaryUser() {
    const bool root = geteuid() == 0;
    int channel[2];
    if (pipe(channel) != 0) return {};
    const pid_t child = fork();
    if (child == 0) {
        close(channel[0]);
        S_RecordRun run;
        if (!root || (setgroups(0, nullptr) == 0 && setresgid(kOrdinaryGroup, kOrdinaryGroup, kOrdinaryGroup) == 0 &&
                      setresuid(kOrdinaryUser, kOrdinaryUser, kOrdinaryUser) == 0)) {
            run = PlayOneRun();
        }
        const bool sent = write(channel[1], &run, sizeof(run)) == static_cast<ssize_t>(sizeof(run));
        _exit(sent ? 0 : 1);
    }
    close(channel[1]);
    S_RecordRun run;
    if (child < 0 || read(channel[0], &run, sizeof(run)) != static_cast<ssize_t>(sizeof(run))) run = S_RecordRun{};
    close(channel[0]);
    if (child > 0) waitpid(child, nullptr, 0);
    return run;
}

const std::vector<std::uint8_t> kGoodRecord =
    LittleEndianWords({300, 1, 2, 3, 4, 200, 5, 6, 7, 8, 100, 9, 10, 11, 12});
// kGoodRecord after the run's result of 250.
const std::vector<std::uint8_t> kRecordAfterRun =
    LittleEndianWords({300, 1, 2, 3, 4, 250, 20, 21, 22, 23, 200, 5, 6, 7, 8});

// What became of the watched file.
enum class eFate {
    KEPT,       // the same file, its bytes as they were or overwritten in place
    REPLACED,   // a new file renamed over it
};

struct S_FileCase {
    const char* name;
    void (*lay_out)();                // makes the working folder's files
    const char* watched;              // the file whose bytes and mode are compared
    std::vector<std::int32_t> loaded;  // the scores the run starts from
    bool saved;
    std::vector<std::uint8_t> after;  // the watched file's bytes after the run
    const char* message;              // what the one line naming "record" says; none when saved
    eFate fate = eFate::KEPT;
    std::vector<const char*> links = {};  // what must still be symbolic links; "record" is none otherwise
    // Owners other than the ordinary user, given after the folder is handed
    // over; false where they cannot be given (not root).
    bool (*give_owners)() = nullptr;
    // The writer's renames (R) and folder syncs (S) over both saves; by
    // default a rename then a sync each time for a replaced file, none for a
    // kept one.
    const char* steps = nullptr;
    // The mode of each temporary as it was made; by default one owner-only
    // temporary a save for a replaced file, none for a kept one.
    const char* made_modes = nullptr;
    // The watched file's mode and group after the run, where they are not the
    // ones it had (0 and -1: the same).
    mode_t mode_after = 0;
    gid_t group_after = static_cast<gid_t>(-1);
};

const char* ExpectedSteps(const S_FileCase& c) {
    if (c.steps != nullptr) return c.steps;
    return c.fate == eFate::REPLACED ? "RSRS" : "";
}

const char* ExpectedMadeModes(const S_FileCase& c) {
    if (c.made_modes != nullptr) return c.made_modes;
    return c.fate == eFate::REPLACED ? "600 600" : "";
}

void PrintTo(const S_FileCase& c, std::ostream* out) { *out << c.name; }

void WriteRecord(const char* name, mode_t mode) {
    WriteFileBytes(name, kGoodRecord);
    ASSERT_EQ(chmod(name, mode), 0);
}

const std::vector<std::int32_t> kGoodScores{300, 200, 100};
const std::vector<std::int32_t> kNoScores{0, 0, 0};

const S_FileCase kFileCases[] = {
    {"Unreadable", [] { WriteRecord("record", 0); }, "record", kNoScores, false, kGoodRecord, "Permission denied"},
    {"AFolderInItsPlace",
     [] {
         std::filesystem::create_directory("record");
         WriteFileBytes("record/inside", kGoodRecord);
     },
     "record/inside", kNoScores, false, kGoodRecord, "not a regular file"},
    {"ReadOnly", [] { WriteRecord("record", 0444); }, "record", kGoodScores, false, kGoodRecord, "read-only"},
    {"ALinkIsFollowed",
     [] {
         std::filesystem::create_directory("saves");
         WriteRecord("saves/record", 0640);
         std::filesystem::create_symlink("saves/record", "record");
     },
     "saves/record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED, {"record"}},
    // Every link relative: "record" into "sub", "sub" a link to a folder, and
    // there "rec" to the file beside it. Only that folder takes a temporary.
    {"AChainOfRelativeLinksThroughALinkedFolder",
     [] {
         std::filesystem::create_directories("saves/slot");
         WriteRecord("saves/slot/ranking", 0640);
         std::filesystem::create_symlink("ranking", "saves/slot/rec");
         std::filesystem::create_directory_symlink("saves/slot", "sub");
         std::filesystem::create_symlink("sub/rec", "record");
         ASSERT_EQ(chmod(".", 0555), 0);
     },
     "saves/slot/ranking", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED,
     {"record", "sub", "saves/slot/rec"}},
    {"AWritableFileInAReadOnlyFolder",
     [] {
         WriteRecord("record", 0600);
         ASSERT_EQ(chmod(".", 0555), 0);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr},
    {"ALeftOverTemporaryFolder",
     [] {
         WriteRecord("record", 0640);
         std::filesystem::create_directory("record.tmp");
         WriteFileBytes("record.tmp/inside", {1});
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED},
    // The rename has landed: a folder that cannot be opened for its sync, or
    // whose sync fails, does not make the save fail.
    {"AFolderThatCannotBeListed",
     [] {
         WriteRecord("record", 0644);
         ASSERT_EQ(chmod(".", 0333), 0);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED, {}, nullptr, "RR"},
    {"AFolderWhoseSyncFails",
     [] {
         WriteRecord("record", 0644);
         Orvin::File::SetFileFailPoint(Orvin::File::FAIL_SYNC_FOLDER, true);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED},
    // As on FUSE, network and FAT mounts.
    // The owner-only temporary cannot be widened there: one made with the
    // file's mode takes its place.
    {"AMountThatRefusesModeChanges",
     [] {
         WriteRecord("record", 0644);
         Orvin::File::SetFileFailPoint(Orvin::File::FAIL_CHANGE_MODE, true);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED, {}, nullptr, nullptr, "600 644 600 644"},
    {"AnOwnerOnlyFileOnAMountThatRefusesModeChanges",
     [] {
         WriteRecord("record", 0600);
         Orvin::File::SetFileFailPoint(Orvin::File::FAIL_CHANGE_MODE, true);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED},
    {"ALeftOverTemporaryFolderOnAMountThatRefusesModeChanges",
     [] {
         WriteRecord("record", 0644);
         std::filesystem::create_directory("record.tmp");
         Orvin::File::SetFileFailPoint(Orvin::File::FAIL_CHANGE_MODE, true);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED, {}, nullptr, nullptr, "600 644 600 644"},
    // A group's shared file, where the mask leaves the group its write bit.
    {"AGroupFileOnAMountThatRefusesModeChanges",
     [] {
         WriteRecord("record", 0664);
         umask(002);
         Orvin::File::SetFileFailPoint(Orvin::File::FAIL_CHANGE_MODE, true);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED, {}, nullptr, nullptr, "600 664 600 664"},
    // Where modes can be changed, the mask narrows no old file's mode.
    {"AWideModeUnderANarrowMask",
     [] {
         WriteRecord("record", 0664);
         umask(077);
     },
     "record", kGoodScores, true, kRecordAfterRun, nullptr, eFate::REPLACED},
    // The user's own group file in a folder that hands new files a group that
    // never had it: the temporary is made in that group, owner-only until its
    // group is the file's.
    {"AGroupFileInAFolderOfAnotherGroup", [] { WriteRecord("record", 0664); }, "record", kGoodScores, true,
     kRecordAfterRun, nullptr, eFate::REPLACED, {},
     [] {
         constexpr gid_t kFolderGroup = 12345;
         return chown(".", kOrdinaryUser, kFolderGroup) == 0 && chmod(".", 02775) == 0;
     }},
    // The user's own file of a group the user has left: that group cannot be
    // kept, and the user's own group, which never had the file, gets no more
    // of it than others had.
    {"AFileOfAGroupTheUserHasLeft", [] { WriteRecord("record", 0664); }, "record", kGoodScores, true,
     kRecordAfterRun, nullptr, eFate::REPLACED, {},
     [] {
         constexpr gid_t kLeftGroup = 12345;
         return chown("record", kOrdinaryUser, kLeftGroup) == 0;
     },
     nullptr, nullptr, 0644, kOrdinaryGroup},
    // Another's file the ordinary user may write through its group, in a
    // folder that hands new files a third group.
    {"AnotherOwnersFileKeepsItsGroup", [] { WriteRecord("record", 0664); }, "record", kGoodScores, true,
     kRecordAfterRun, nullptr, eFate::REPLACED, {},
     [] {
         constexpr gid_t kFolderGroup = 12345;
         return chown("record", 0, kOrdinaryGroup) == 0 && chown(".", kOrdinaryUser, kFolderGroup) == 0 &&
                chmod(".", 02775) == 0;
     }},
    {"AShortFileIsReadAndWrittenBackWhole",
     [] {
         std::vector<std::uint8_t> bytes = LittleEndianWords({300, 1, 2, 3, 4, 200});
         bytes.resize(22);  // the low half of the second score
         WriteFileBytes("record", bytes);
     },
     "record", {300, 200, 0}, true, LittleEndianWords({300, 1, 2, 3, 4, 250, 20, 21, 22, 23, 200, 0, 0, 0, 0}), nullptr,
     eFate::REPLACED},
};

class GameDataRecordFile : public PoolTempFolderFixture, public ::testing::WithParamInterface<S_FileCase> {
protected:
    // The usual mask, whatever the tests were started with; a row may set its own.
    void SetUp() override {
        PoolTempFolderFixture::SetUp();
        m_mask = umask(022);
    }
    void TearDown() override {
        umask(m_mask);
        Orvin::File::ClearFileFailPoints();
        chmod(".", 0755);  // the folder can be emptied again
        PoolTempFolderFixture::TearDown();
    }
    mode_t m_mask = 022;
};

TEST_P(GameDataRecordFile, IsReplacedOnlyWhereTheUserAllowsAndKeepsItsMode) {
    const S_FileCase& c = GetParam();
    c.lay_out();
    HandTheFolderToTheOrdinaryUser();
    if (c.give_owners != nullptr && (geteuid() != 0 || !c.give_owners())) GTEST_SKIP() << "needs root";
    struct stat before {};
    ASSERT_EQ(stat(c.watched, &before), 0);
    // Held open, the old file's inode number is not handed to a later one.
    const int held = open(c.watched, O_PATH | O_CLOEXEC);
    ASSERT_GE(held, 0);

    const S_RecordRun run = PlayOneRunAsOrdinaryUser();
    close(held);
    if (!run.ran) GTEST_SKIP() << "no ordinary user to run as";

    const std::vector<std::int32_t> loaded(std::begin(run.loaded_scores), std::end(run.loaded_scores));
    EXPECT_EQ(loaded, c.loaded);
    EXPECT_EQ(run.saved[0], c.saved);
    EXPECT_EQ(run.saved[1], c.saved);
    EXPECT_EQ(run.lines_naming_record, c.saved ? 0 : 1) << run.first_line;  // once, however many saves
    if (c.message != nullptr) {
        EXPECT_NE(std::strstr(run.first_line, c.message), nullptr) << run.first_line;
    }
    // Only a folder synced after the rename keeps the new file over a power cut.
    EXPECT_STREQ(run.file_steps, ExpectedSteps(c));
    // No group but the file's own may open the temporary for writing.
    EXPECT_STREQ(run.made_modes, ExpectedMadeModes(c));

    chmod(".", 0755);
    struct stat after {};
    ASSERT_EQ(stat(c.watched, &after), 0);
    const mode_t mode_wanted = c.mode_after != 0 ? (before.st_mode & ~07777) | c.mode_after : before.st_mode;
    EXPECT_EQ(after.st_mode, mode_wanted) << std::oct << (after.st_mode & 07777) << " for " << (before.st_mode & 07777);
    EXPECT_EQ(after.st_gid, c.group_after != static_cast<gid_t>(-1) ? c.group_after : before.st_gid);
    EXPECT_EQ(after.st_ino != before.st_ino, c.fate == eFate::REPLACED);
    chmod(c.watched, 0600);  // readable for the comparison
    EXPECT_EQ(ReadFileBytes(c.watched), c.after);

    // What stands beside the file stays as it was, and nothing is left behind.
    for (const char* link : c.links) EXPECT_TRUE(std::filesystem::is_symlink(link)) << link;
    if (c.links.empty()) {
        EXPECT_FALSE(std::filesystem::is_symlink("record"));
    }
    if (std::string(c.name).rfind("ALeftOverTemporaryFolder", 0) == 0) {
        EXPECT_TRUE(std::filesystem::is_directory("record.tmp"));
    }
    for (const auto& entry : std::filesystem::recursive_directory_iterator(".")) {
        EXPECT_EQ(entry.path().filename().string().find("record.tmp."), std::string::npos) << entry.path();
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, GameDataRecordFile, ::testing::ValuesIn(kFileCases),
                         [](const ::testing::TestParamInfo<S_FileCase>& info) { return std::string(info.param.name); });

// Entries of the working folder that are temporaries of "record".
std::vector<std::string> RecordTemporaries() { return WorkingFolderEntriesStartingWith("record.tmp"); }

// kGoodRecord after a run's result of score, between its first and second.
std::vector<std::uint8_t> RecordAfterResult(std::int32_t score) {
    return LittleEndianWords({300, 1, 2, 3, 4, score, 7, 7, 7, 7, 200, 5, 6, 7, 8});
}

// One game's run: "record" loaded, a result entered, "record" saved.
bool SaveAResult(std::int32_t score) {
    C_GameData data;
    data.LoadRecord();
    data.InsertRanking(Result(score, 7));
    return data.SaveRecord();
}

// Two games saving "record" at once, each in its own process: the first is
// held between its write and its rename, the second held inside its own save
// meanwhile, then let go or killed.
struct S_TwoSavesCase {
    const char* name;
    Orvin::File::eFileHookPoint second_held_at;
    bool second_killed;
};

void PrintTo(const S_TwoSavesCase& c, std::ostream* out) { *out << c.name; }

// Pipes between the two games: the first tells the second to start, the
// second tells where it is held, and waits to be let go.
int g_start[2] = {-1, -1};
int g_held[2] = {-1, -1};
int g_let_go[2] = {-1, -1};
Orvin::File::eFileHookPoint g_hold_at = Orvin::File::HOOK_TEMPORARY_WRITTEN;
bool g_first_started_second = false;

void HoldTheSecond(Orvin::File::eFileHookPoint point, int) {
    if (point != g_hold_at) return;
    const char held = 'h';
    char let_go = 0;
    (void)!write(g_held[1], &held, 1);
    (void)!read(g_let_go[0], &let_go, 1);
}

// The first, written and not yet renamed: the second saves up to its hold.
void StartTheSecond(Orvin::File::eFileHookPoint point, int) {
    if (point != Orvin::File::HOOK_TEMPORARY_WRITTEN || g_first_started_second) return;
    g_first_started_second = true;
    const char start = 's';
    char held = 0;
    (void)!write(g_start[1], &start, 1);
    (void)!read(g_held[0], &held, 1);
}

class GameDataRecordTwoSaves : public PoolTempFolderFixture, public ::testing::WithParamInterface<S_TwoSavesCase> {
protected:
    void TearDown() override {
        Orvin::File::ClearFileFailPoints();
        for (int* pipe_ends : {g_start, g_held, g_let_go}) {
            for (int i = 0; i < 2; ++i) {
                if (pipe_ends[i] >= 0) close(pipe_ends[i]);
                pipe_ends[i] = -1;
            }
        }
        PoolTempFolderFixture::TearDown();
    }
};

TEST_P(GameDataRecordTwoSaves, EndWithTheWholeFileOfOne) {
    const S_TwoSavesCase& c = GetParam();
    WriteRecord("record", 0644);
    ASSERT_EQ(pipe(g_start), 0);
    ASSERT_EQ(pipe(g_held), 0);
    ASSERT_EQ(pipe(g_let_go), 0);
    g_hold_at = c.second_held_at;
    g_first_started_second = false;
    const pid_t second = fork();
    ASSERT_NE(second, -1);
    if (second == 0) {
        char start = 0;
        if (read(g_start[0], &start, 1) != 1) _exit(2);
        Orvin::File::SetFileHook(HoldTheSecond);
        _exit(SaveAResult(260) ? 0 : 1);
    }
    close(g_start[0]);
    close(g_held[1]);
    close(g_let_go[0]);
    g_start[0] = g_held[1] = g_let_go[0] = -1;

    Orvin::File::ClearFileSteps();
    Orvin::File::SetFileHook(StartTheSecond);
    EXPECT_TRUE(SaveAResult(250));
    Orvin::File::SetFileHook(nullptr);
    EXPECT_TRUE(g_first_started_second);
    EXPECT_STREQ(Orvin::File::GetFileSteps(), "RS");  // renamed its own temporary, not driven to an overwrite
    EXPECT_EQ(ReadFileBytes("record"), RecordAfterResult(250));  // the first's own bytes, whole

    if (c.second_killed) {
        kill(second, SIGKILL);
    } else {
        const char let_go = 'g';
        EXPECT_EQ(write(g_let_go[1], &let_go, 1), 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(second, &status, 0), second);
    if (c.second_killed) {
        EXPECT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(ReadFileBytes("record"), RecordAfterResult(250));
    } else {
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_EQ(ReadFileBytes("record"), RecordAfterResult(260));  // the last rename wins
    }

    // The next game's save lands, and what a killed save left goes with it.
    const std::int32_t landed = c.second_killed ? 250 : 260;
    EXPECT_TRUE(SaveAResult(270));
    EXPECT_EQ(ReadFileBytes("record"), LittleEndianWords({300, 1, 2, 3, 4, 270, 7, 7, 7, 7, landed, 7, 7, 7, 7}));
    EXPECT_EQ(RecordTemporaries(), std::vector<std::string>{});
}

const S_TwoSavesCase kTwoSavesCases[] = {
    {"TheSecondHeldAtItsEmptyTemporary", Orvin::File::HOOK_TEMPORARY_MADE, false},
    {"TheSecondHeldBeforeItsRename", Orvin::File::HOOK_TEMPORARY_WRITTEN, false},
    {"TheSecondKilledAtItsEmptyTemporary", Orvin::File::HOOK_TEMPORARY_MADE, true},
    {"TheSecondKilledBeforeItsRename", Orvin::File::HOOK_TEMPORARY_WRITTEN, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, GameDataRecordTwoSaves, ::testing::ValuesIn(kTwoSavesCases),
                         [](const ::testing::TestParamInfo<S_TwoSavesCase>& info) {
                             return std::string(info.param.name);
                         });

// What stands at the names a save tries for its temporary.
enum class eInTheWay {
    LEFT_OVER,  // a file of a save that was killed: removed
    IN_FLIGHT,  // the locked temporary of a save still running: kept
    FOLDER,
    LINK,       // to a file beside it, which is not touched
};

struct S_NameCase {
    const char* name;
    eInTheWay in_the_way;
    bool every_name;  // else every name but the last
    bool saved;
};

void PrintTo(const S_NameCase& c, std::ostream* out) { *out << c.name; }

const S_NameCase kNameCases[] = {
    {"LeftOversAtEveryName", eInTheWay::LEFT_OVER, true, true},
    {"SavesInFlightAtEveryName", eInTheWay::IN_FLIGHT, true, false},
    {"SavesInFlightAtEveryNameButTheLast", eInTheWay::IN_FLIGHT, false, true},
    {"FoldersAtEveryName", eInTheWay::FOLDER, true, false},
    {"FoldersAtEveryNameButTheLast", eInTheWay::FOLDER, false, true},
    {"LinksAtEveryName", eInTheWay::LINK, true, false},
    {"LinksAtEveryNameButTheLast", eInTheWay::LINK, false, true},
};

class GameDataRecordTemporaryNames : public PoolTempFolderFixture, public ::testing::WithParamInterface<S_NameCase> {
protected:
    void TearDown() override {
        Orvin::File::ClearFileFailPoints();
        for (const int fd : m_held) close(fd);
        PoolTempFolderFixture::TearDown();
    }
    std::vector<int> m_held;
};

TEST_P(GameDataRecordTemporaryNames, AreNeverOverwrittenAndNeverForceAnOverwriteInPlace) {
    const S_NameCase& c = GetParam();
    std::vector<std::string> suffixes;
    std::vector<const char*> given;
    for (unsigned i = 0; i < Orvin::File::kTemporaryNameTries; ++i) {
        char suffix[16];
        std::snprintf(suffix, sizeof(suffix), "Test%02u", i);
        suffixes.emplace_back(suffix);
    }
    for (const std::string& suffix : suffixes) given.push_back(suffix.c_str());
    Orvin::File::SetTemporarySuffixes(given.data(), given.size());

    WriteRecord("record", 0644);
    WriteFileBytes("target", {9, 9});
    const std::vector<std::uint8_t> in_the_way_bytes{1, 2, 3};
    std::vector<std::string> laid;
    for (std::size_t i = 0; i < suffixes.size() - (c.every_name ? 0 : 1); ++i) {
        const std::string name = "record.tmp." + suffixes[i];
        laid.push_back(name);
        switch (c.in_the_way) {
            case eInTheWay::LEFT_OVER:
            case eInTheWay::IN_FLIGHT:
                WriteFileBytes(name.c_str(), in_the_way_bytes);
                ASSERT_EQ(chmod(name.c_str(), 0600), 0);
                if (c.in_the_way == eInTheWay::IN_FLIGHT) {
                    m_held.push_back(open(name.c_str(), O_WRONLY | O_CLOEXEC));
                    ASSERT_EQ(flock(m_held.back(), LOCK_EX), 0);
                }
                break;
            case eInTheWay::FOLDER: std::filesystem::create_directory(name); break;
            case eInTheWay::LINK: std::filesystem::create_symlink("target", name); break;
        }
    }
    struct stat before {};
    ASSERT_EQ(stat("record", &before), 0);
    const int held_record = open("record", O_PATH | O_CLOEXEC);  // its inode number is not handed on

    Platform::StartDebugCapture();
    EXPECT_EQ(SaveAResult(250), c.saved);
    const std::vector<std::string> lines = Platform::StopDebugCapture();
    struct stat after {};
    ASSERT_EQ(stat("record", &after), 0);
    close(held_record);
    if (c.saved) {
        EXPECT_EQ(ReadFileBytes("record"), RecordAfterResult(250));
        EXPECT_NE(after.st_ino, before.st_ino);
    } else {
        EXPECT_EQ(ReadFileBytes("record"), kGoodRecord);
        EXPECT_EQ(after.st_ino, before.st_ino);  // not overwritten in place either
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_NE(lines[0].find("every name tried"), std::string::npos) << lines[0];
    }

    // What was in the way stays as it was, but what a killed save left.
    std::vector<std::string> kept = c.in_the_way == eInTheWay::LEFT_OVER ? std::vector<std::string>{} : laid;
    std::sort(kept.begin(), kept.end());
    std::vector<std::string> remaining = RecordTemporaries();
    std::sort(remaining.begin(), remaining.end());
    EXPECT_EQ(remaining, kept);
    if (c.in_the_way == eInTheWay::IN_FLIGHT) {
        for (const std::string& name : kept) EXPECT_EQ(ReadFileBytes(name.c_str()), in_the_way_bytes) << name;
    }
    EXPECT_EQ(ReadFileBytes("target"), (std::vector<std::uint8_t>{9, 9}));
}

INSTANTIATE_TEST_SUITE_P(Cases, GameDataRecordTemporaryNames, ::testing::ValuesIn(kNameCases),
                         [](const ::testing::TestParamInfo<S_NameCase>& info) { return std::string(info.param.name); });

// A save removes what a killed save of the same file left: "<file>.tmp." and six
// letters or digits, unlocked. A name that only looks like one is a user's own,
// or another file's, and stays.
TEST_F(GameDataRecord, ASaveRemovesOnlyTheLeftOversOfItsOwnFile) {
    WriteRecord("record", 0644);
    const char* const left_overs[] = {"record.tmp.Ab3dE9", "record.tmp.000000"};
    const char* const look_alikes[] = {
        "record.tmp.abcde",         // five letters
        "record.tmp.backup1",       // seven
        "record.tmp.abcdefghijkl",  // twelve
        "record.tmp.",              // none
        "record.tmp.abc-de",        // six, one of them neither letter nor digit
        "record.tmp.abc de",
        "record.tmp.abcd\xC3\xA9",  // six bytes, the last two a letter of another alphabet
        "record.tmpXabcdef",
        "record.TMP.abcdef",
        "xrecord.tmp.abcdef",
        "config.tmp.abcdef",        // the other saved file's
    };
    const std::vector<std::uint8_t> bytes{1, 2, 3};
    for (const char* const name : left_overs) WriteFileBytes(name, bytes);
    for (const char* const name : look_alikes) WriteFileBytes(name, bytes);
    for (const char* const name : left_overs) ASSERT_EQ(chmod(name, 0600), 0);
    for (const char* const name : look_alikes) ASSERT_EQ(chmod(name, 0600), 0);

    ASSERT_TRUE(SaveAResult(250));
    EXPECT_EQ(ReadFileBytes("record"), RecordAfterResult(250));
    for (const char* const name : left_overs) EXPECT_FALSE(std::filesystem::exists(name)) << name;
    for (const char* const name : look_alikes) EXPECT_EQ(ReadFileBytes(name), bytes) << name;
}

}  // namespace
