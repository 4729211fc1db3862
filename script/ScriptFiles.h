#pragma once

#include <cstddef>

struct lua_State;

namespace Game::Script {

// The game's script files, relative to the working folder, in the order they run.
const char* const* GetScriptFiles(std::size_t& count);

// Runs each in turn. A file that cannot be read, does not compile or fails while
// running is reported to the debug output with its error taken off the stack;
// the files after it still run and what it defined before failing stays.
void RunScriptFiles(lua_State* state);

}  // namespace Game::Script
