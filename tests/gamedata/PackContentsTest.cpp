/*
 * Checks the built pack against what the game expects to find in it. The fixture indexes the
 * working folder's packs before a PackContentsTest body runs, and the bodies compare that index,
 * and the bytes read through it, with the name lists below and with loose files on disk.
 * ManifestTest needs no pack and reads its two files directly.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>
#include <string>

#include "PackedData.h"

namespace {

// Every file the scripts and the game load by name.
const char* const kDataFiles[] = {
    "data/graph/font.png",   "data/graph/white.png",  "data/graph/logo.png",        "data/graph/menu_back.png",
    "data/graph/effect.png", "data/graph/cutin.png",  "data/ss/player.bin",         "data/ss/player.png",
    "data/ss/enemy.bin",     "data/ss/enemy_red.png", "data/ss/enemy_green.png",    "data/ss/enemy_yellow.png",
    "data/ss/golem.bin",     "data/ss/golem.png",     "data/model/background.smdl", "data/sound/cursor.wav",
    "data/sound/decide.wav", "data/sound/swing.wav",  "data/sound/hit.wav",         "data/sound/jump.wav",
    "data/sound/damage.wav", "data/sound/menu.ogg",   "data/sound/stage.ogg",
};

const char* const kShaders[] = {"VertexShader", "PixelShader", "PrimitiveVS", "PrimitivePS", "ModelVS", "ModelPS"};

// Goes round the pack by opening the path directly. A path that cannot be opened gives an empty
// vector, so callers test for emptiness before relying on a comparison.
std::vector<std::uint8_t> ReadLoose(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

}  // namespace

using PackContentsTest = PackedDataFixture;

TEST_F(PackContentsTest, HoldsEveryDataFileAndNothingStray) {
    for (const char* path : kDataFiles) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(Orvin::File::FindInResourcePack(path, nullptr));
        EXPECT_FALSE(PackedData::Read(path).empty());
    }
    std::set<std::string> known(std::begin(kDataFiles), std::end(kDataFiles));
    for (const char* name : kShaders) known.insert(std::string("shader/") + name + ".cso");
    for (const auto& [name, entry] : Orvin::File::g_pack_index) {
        // A script name needs at least one character between the 12 of the folder and the 4 of the
        // extension: data/script/a.lua has 17 and passes. The size test also keeps size() - 4 from
        // wrapping on a short name.
        const bool script =
            name.rfind("data/script/", 0) == 0 && name.size() > 16 && name.compare(name.size() - 4, 4, ".lua") == 0;
        EXPECT_TRUE(script || known.count(name) == 1) << name;
        EXPECT_STREQ(entry.m_pack_file_name, "talvira.ovpak") << name;
    }
}

// The packed shaders are the ones beside the pack, so reading them through the
// pack changes nothing for what reads them loose.
TEST_F(PackContentsTest, PackedShadersAreTheLooseOnes) {
    for (const char* name : kShaders) {
        const std::string path = std::string("shader/") + name + ".cso";
        SCOPED_TRACE(path);
        const std::vector<std::uint8_t> packed = PackedData::Read(path.c_str());
        // Two empty vectors compare equal, so a shader missing in both places would pass without
        // this.
        EXPECT_FALSE(packed.empty());
        EXPECT_EQ(packed, ReadLoose(path));
    }
}

// The manifest the script writers read is the one this build's data matches.
TEST(ManifestTest, CommittedManifestHoldsWhatTheBuildMade) {
    const std::vector<std::uint8_t> built = ReadLoose(TALVIRA_MANIFEST_BUILT);
    const std::vector<std::uint8_t> committed = ReadLoose(TALVIRA_MANIFEST_SOURCE);
    // An empty string is found in any text, so an empty listing has to stop the test here.
    ASSERT_FALSE(built.empty());
    const std::string text(committed.begin(), committed.end());
    EXPECT_NE(text.find(std::string(built.begin(), built.end())), std::string::npos)
        << "gamedata/MANIFEST.md is out of date: its data listing should be " << TALVIRA_MANIFEST_BUILT;
}
