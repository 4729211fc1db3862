/*
 * Holds the fixed list of game scripts and runs it on a given Lua state. All files share that
 * state's globals, so a later file can use what an earlier one defined.
 */
#include "script/ScriptFiles.h"

#include <lua.hpp>

#include "engine/lua/LuaHost.h"
#include "engine/utility/SharedPtr.h"

namespace Game::Script {

namespace {

// Order matters for code at a file's top level, which can use only globals set by files above it;
// function bodies look globals up when called. If two files assign the same global, the later one
// wins.
const char* const kScriptFiles[] = {
    "data/script/utility.lua",
    "data/script/player.lua",
    "data/script/enemy.lua",
    "data/script/enemy_bar_human.lua",
    "data/script/player_gauge.lua",
    "data/script/player_effect.lua",
    "data/script/enemy_blue_bar_human.lua",
    "data/script/enemy_green_bar_human.lua",
    "data/script/effect.lua",
    "data/script/boss_golem.lua",
    "data/script/etc.lua",
    "data/script/result.lua",
    "data/script/menu.lua",
    "data/script/stage.lua",
    "data/script/logo.lua",
    "data/script/pause.lua",
};

}  // namespace

const char* const* GetScriptFiles(std::size_t& count) {
    count = sizeof(kScriptFiles) / sizeof(kScriptFiles[0]);
    return kScriptFiles;
}

void RunScriptFiles(lua_State* state) {
    // A handle that does not own the state: the state's owner closes it.
    const Orvin::Lua::LuaStatePtr borrowed =
        Orvin::Utility::MakeSharedWithDeleter<lua_State, Orvin::Lua::S_ThreadDeleter>(state);
    for (const char* path : kScriptFiles) Orvin::Lua::RunScriptFile(borrowed, path);
}

}  // namespace Game::Script
