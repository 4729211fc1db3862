#pragma once

#include <lua.hpp>

#include <string>
#include <vector>

// The string keys of the state's global table, in the table's own order.
inline std::vector<std::string> LuaGlobalNames(lua_State* state) {
    std::vector<std::string> names;
    lua_pushglobaltable(state);
    lua_pushnil(state);
    while (lua_next(state, -2) != 0) {
        if (lua_type(state, -2) == LUA_TSTRING) names.emplace_back(lua_tostring(state, -2));
        lua_pop(state, 1);
    }
    lua_pop(state, 1);
    return names;
}
