#pragma once

#include <cstddef>
#include <filesystem>
#include <fstream>

#include "script/ScriptFiles.h"

// Lays every script file of the game out loose in the folder, as the game needs
// them all to start: the first ("data/script/utility.lua") holds the given
// script, the others only a comment (an empty script is refused at start).
inline void LayOutLooseScripts(const std::filesystem::path& folder, const char* script) {
    std::size_t count = 0;
    const char* const* files = ::Game::Script::GetScriptFiles(count);
    std::filesystem::create_directories(folder / "data" / "script");
    for (std::size_t i = 0; i < count; ++i) std::ofstream(folder / files[i]) << (i == 0 ? script : "-- stands in for the script\n");
}
