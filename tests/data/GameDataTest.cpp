#include <gtest/gtest.h>

#include <climits>
#include <filesystem>
#include <vector>

#include "game/data/GameData.h"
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
        {"a trailing part of a field is ignored", ragged, {40, 30, 0}, 0},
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

    // No file: the ranking is all zero, whatever it held.
    std::filesystem::remove("record");
    C_GameData data;
    data.InsertRanking(Result(10));
    data.LoadRecord();
    EXPECT_EQ(Scores(data), (std::vector<std::int32_t>{0, 0, 0}));
}

}  // namespace
