#include "game/state/LuaCall.h"

#include <array>
#include <cstdarg>
#include <cstdio>
#include <limits>

#include "engine/utility/DebugPrint.h"
#include "game/global/GlobalDataManager.h"

namespace Game::State {

namespace {

// Distinct texts kept; past this, failures are counted and not written.
constexpr std::size_t kRememberedTexts = 256;

struct S_FailureLogState {
    std::array<std::uint64_t, kRememberedTexts> m_hashes{};
    std::size_t m_hash_count = 0;
    bool m_is_full_noticed = false;
    std::uint64_t m_failure_count = 0;
};

S_FailureLogState& GetLogState() {
    static S_FailureLogState state;
    return state;
}

std::uint64_t HashText(const char* text) {
    std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
    for (const char* at = text; *at != '\0'; ++at) {
        hash ^= static_cast<unsigned char>(*at);
        hash *= 1099511628211ull;
    }
    return hash;
}

// The error value on top of the stack as text.
const char* ErrorText(lua_State* L) {
    const char* text = lua_tostring(L, -1);
    return text != nullptr ? text : "(error object is not a string)";
}

int GetGlobalByName(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    return 1;
}

// Pushes the global `name`. A name held by the globals table is taken as it is;
// an absent one may reach an __index of the globals' metatable, which can
// raise (scripts that guard their globals do), so that lookup runs protected.
// False, reported and with the stack unchanged, when it raised.
bool PushGlobal(lua_State* L, const char* name) {
    lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    lua_pushstring(L, name);
    lua_rawget(L, -2);
    if (!lua_isnil(L, -1) || !lua_getmetatable(L, -2)) {
        lua_remove(L, -2);  // the globals table
        return true;
    }
    lua_pop(L, 3);  // the metatable, nil, the globals table
    lua_pushcfunction(L, &GetGlobalByName);
    lua_pushstring(L, name);
    if (lua_pcall(L, 1, 1, 0) == LUA_OK) return true;
    C_LuaFailureLog::Report("Lua: %s\n", ErrorText(L));
    lua_pop(L, 1);
    return false;
}

}  // namespace

lua_State* GetMainLuaState() {
    const Global::C_GlobalDataManager* manager = Global::g_global_data_manager;
    return manager != nullptr ? manager->m_lua_state.Get() : nullptr;
}

void C_LuaFailureLog::Report(const char* format, ...) {
    char text[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(text, sizeof(text), format, args);
    va_end(args);

    S_FailureLogState& state = GetLogState();
    ++state.m_failure_count;
    const std::uint64_t hash = HashText(text);
    for (std::size_t i = 0; i < state.m_hash_count; ++i) {
        if (state.m_hashes[i] == hash) return;
    }
    if (state.m_hash_count == kRememberedTexts) {
        if (!state.m_is_full_noticed) {
            state.m_is_full_noticed = true;
            Orvin::DebugPrint("Lua: too many different errors; further ones are not shown\n");
        }
        return;
    }
    state.m_hashes[state.m_hash_count++] = hash;
    Orvin::DebugPrint("%s", text);
}

std::uint64_t C_LuaFailureLog::GetFailureCount() { return GetLogState().m_failure_count; }

void C_LuaFailureLog::Reset() { GetLogState() = S_FailureLogState(); }

namespace Detail {

bool PushLuaFunction(lua_State* L, const char* name, int argument_count) {
    if (!lua_checkstack(L, argument_count + 3)) {
        C_LuaFailureLog::Report("Lua: no stack room to call %s\n", name);
        return false;
    }
    if (!PushGlobal(L, name)) return false;
    if (!lua_isfunction(L, -1)) {
        lua_pop(L, 1);
        C_LuaFailureLog::Report("Lua: %s is not a function\n", name);
        return false;
    }
    return true;
}

bool FinishLuaCall(lua_State* L, int argument_count, int result_count, int top) {
    if (lua_pcall(L, argument_count, result_count, 0) == LUA_OK) return true;
    C_LuaFailureLog::Report("Lua: %s\n", ErrorText(L));
    lua_settop(L, top);
    return false;
}

bool ReadLuaResult(lua_State* L, bool* out) {
    if (lua_type(L, -1) != LUA_TBOOLEAN) return false;
    *out = lua_toboolean(L, -1) != 0;
    return true;
}

bool ReadLuaResult(lua_State* L, std::int32_t* out) {
    if (lua_type(L, -1) != LUA_TNUMBER) return false;
    const lua_Number number = lua_tonumber(L, -1);
    if (number != number) return false;  // NaN names no integer
    // Cut toward zero and held inside the type: a number beyond it keeps its
    // sign and never wraps round to 0.
    if (number >= 2147483647.0) *out = std::numeric_limits<std::int32_t>::max();
    else if (number <= -2147483648.0) *out = std::numeric_limits<std::int32_t>::min();
    else *out = static_cast<std::int32_t>(number);
    return true;
}

bool ReadLuaResult(lua_State* L, lua_Number* out) {
    if (lua_type(L, -1) != LUA_TNUMBER) return false;
    *out = lua_tonumber(L, -1);
    return true;
}

bool PushLuaThreadFunction(lua_State* thread, const char* name, int argument_count) {
    if (lua_status(thread) != LUA_OK || lua_gettop(thread) != 0) {
        C_LuaFailureLog::Report("Lua: cannot start %s on a thread that has run\n", name);
        return false;
    }
    return PushLuaFunction(thread, name, argument_count);
}

eResumeResult ResumeWithArguments(lua_State* thread, lua_State* from, int argument_count) {
    const int status = lua_resume(thread, from, argument_count);
    if (status == LUA_YIELD || status == LUA_OK) {
        lua_settop(thread, 0);
        return status == LUA_YIELD ? eResumeResult::YIELDED : eResumeResult::RETURNED;
    }
    C_LuaFailureLog::Report("Lua: %s\n", ErrorText(thread));
    lua_settop(thread, 0);
    return eResumeResult::FAILED;
}

}  // namespace Detail

eResumeResult ResumeLuaThread(lua_State* thread, lua_State* from) {
    if (thread == nullptr) return eResumeResult::FAILED;
    if (lua_status(thread) != LUA_YIELD) {
        C_LuaFailureLog::Report("Lua: cannot resume a coroutine that is not suspended\n");
        return eResumeResult::FAILED;
    }
    return Detail::ResumeWithArguments(thread, from, 0);
}

}  // namespace Game::State
