#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include <gtest/gtest.h>

#include "GameRunner.h"
#include "support/TempFolder.h"
#include "tools/common/FileWrite.h"
#include "tools/pack/PackWriter.h"

namespace {

enum class eDamage { MISSING, CUT_SHORT, NOISE };

// As it reads in a test's name.
const char* Name(eDamage damage) {
    switch (damage) {
        case eDamage::MISSING:
            return "Missing";
        case eDamage::CUT_SHORT:
            return "CutShort";
        case eDamage::NOISE:
            return "Noise";
    }
    return "";
}

void Damage(DataKit::Bytes& bytes, eDamage damage) {
    if (damage == eDamage::CUT_SHORT) bytes.resize(bytes.size() * 2 / 5);
    if (damage == eDamage::NOISE) {
        std::uint32_t state = 2463534242u;
        for (std::uint8_t& byte : bytes) {
            state ^= state << 13;
            state ^= state >> 17;
            state ^= state << 5;
            byte = static_cast<std::uint8_t>(state);
        }
    }
}

constexpr const char* kPack = "talvira.ovpak";

// Lays the working folder out as the build does, with one file of the game's
// data (or the pack itself) damaged.
void LayOutDamaged(const std::filesystem::path& built, const std::string& file, eDamage damage) {
    GameRun::CopyGameData(built);
    std::vector<DataKit::S_PackInput> entries;
    ASSERT_TRUE(DataKit::CollectPackFolder(TALVIRA_DATA_STAGE, entries));
    for (auto at = entries.begin(); at != entries.end(); ++at) {
        if (at->m_name != file) continue;
        if (damage == eDamage::MISSING) {
            entries.erase(at);
        } else {
            Damage(at->m_data, damage);
        }
        break;
    }
    DataKit::Bytes pack;
    ASSERT_TRUE(DataKit::BuildResourcePack(entries, pack));
    if (file == kPack) {
        if (damage == eDamage::MISSING) {
            std::filesystem::remove(kPack);
            return;
        }
        Damage(pack, damage);
    }
    ASSERT_TRUE(DataKit::WriteWholeFile(kPack, pack));
}

bool Names(const std::vector<std::string>& lines, const std::string& what) {
    for (const std::string& line : lines) {
        if (line.find(what) != std::string::npos) return true;
    }
    return false;
}

struct S_DamagedFile {
    const char* m_kind;  // as it reads in a test's name
    const char* m_file;
    const char* m_named;  // what the message names
};

// What a listed or failing case prints for its parameters.
void PrintTo(const S_DamagedFile& file, std::ostream* out) { *out << file.m_file; }
void PrintTo(eDamage damage, std::ostream* out) { *out << Name(damage); }

class DamagedDataTest : public ::testing::TestWithParam<std::tuple<S_DamagedFile, eDamage>> {};

// The file missing, cut short or noise: the game starts, is played for 300
// frames (past the logo and the menu into the stage) and ends normally, saying
// what it could not load.
TEST_P(DamagedDataTest, TheGameRunsOnAndSaysWhatItCouldNotLoad) {
    const auto& [file, damage] = GetParam();
    const std::filesystem::path built = std::filesystem::current_path();
    const C_TempWorkingFolder folder;
    LayOutDamaged(built, file.m_file, damage);
    const GameRun::S_RunResult run = GameRun::Run(
        [](GameRun::C_DrivenWindow& w) {
            if (w.Frame() % 25 == 0) w.Tap(90);
        },
        300);
    EXPECT_EQ(run.m_exit_status, 0);
    EXPECT_EQ(run.m_frames, 300);
    EXPECT_TRUE(Names(run.m_debug_lines, file.m_named));
}

// A script, an image, the text's font, an animation, a sound and the pack itself, each in every
// kind of damage: named as "PlayerScriptCutShort".
INSTANTIATE_TEST_SUITE_P(
    EachKindOfData, DamagedDataTest,
    ::testing::Combine(::testing::Values(S_DamagedFile{"PlayerScript", "data/script/player.lua", "data/script/player.lua"},
                                         S_DamagedFile{"LogoImage", "data/graph/logo.png", "data/graph/logo"},
                                         S_DamagedFile{"FontImage", "data/graph/font.png", "data/graph/font"},
                                         S_DamagedFile{"PlayerAnimation", "data/ss/player.bin", "data/ss/player.bin"},
                                         S_DamagedFile{"StageMusic", "data/sound/stage.ogg", "data/sound/stage"},
                                         S_DamagedFile{"Pack", kPack, "data/"}),
                       ::testing::Values(eDamage::MISSING, eDamage::CUT_SHORT, eDamage::NOISE)),
    [](const ::testing::TestParamInfo<DamagedDataTest::ParamType>& info) {
        return std::string(std::get<0>(info.param).m_kind) + Name(std::get<1>(info.param));
    });

}  // namespace
