// The game's two saved files, "config" and "record": any bytes load without
// harm, and what loads is exactly the bytes the file held (a partial last
// word too), as a save written straight after shows.
#include <cstdlib>
#include <cstring>

#include "fuzz/FuzzTargets.h"
#include "game/data/GameData.h"
#include "game/input/GameInputConfig.h"
#include "support/ByteFile.h"

namespace Fuzz {

namespace {

// The saved file starts with the input's bytes; the rest is what the loader
// kept.
void CheckSaved(const char* file_name, const std::uint8_t* data, std::size_t size, std::size_t file_size) {
    const std::vector<std::uint8_t> saved = ReadFileBytes(file_name);
    if (saved.size() != file_size) std::abort();
    const std::size_t loaded = size < file_size ? size : file_size;
    if (loaded > 0 && std::memcmp(saved.data(), data, loaded) != 0) std::abort();
}

}  // namespace

int InputConfig(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    WriteInput(Game::Input::C_GameInputConfig::kConfigFileName, data, size);
    Game::Input::C_GameInputConfig config;
    if (!config.LoadConfig() || !config.SaveConfig()) std::abort();
    CheckSaved(Game::Input::C_GameInputConfig::kConfigFileName, data, size,
               Game::Input::C_GameInputConfig::kConfigFileSize);
    return 0;
}

int RankingRecord(const std::uint8_t* data, std::size_t size) {
    PrepareProcess();
    WriteInput(Game::Data::C_GameData::kRecordFileName, data, size);
    Game::Data::C_GameData game_data;
    game_data.LoadRecord();
    // The ranking takes new results whatever order the file left it in.
    game_data.InsertRanking({1, 2, 3, 4, 5});
    game_data.LoadRecord();
    if (!game_data.SaveRecord()) std::abort();
    CheckSaved(Game::Data::C_GameData::kRecordFileName, data, size, Game::Data::C_GameData::kRecordFileSize);
    return 0;
}

}  // namespace Fuzz
