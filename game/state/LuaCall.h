#pragma once

#include <cstdint>
#include <string>

#include <lua.hpp>

#include "engine/memory/Allocator.h"

// Every call from the game into Lua goes through these functions. A call that
// fails (the name holds no function, the function raises an error, a finished
// coroutine is resumed, the result has the wrong type) is reported to the debug
// output, the Lua stack is put back as it was, and the call counts as having
// returned nothing. A failing call never ends the program.
namespace Game::State {

// The game's main Lua state, or null while there is none.
lua_State* GetMainLuaState();

namespace Detail {

inline void PushLuaArgument(lua_State* L, std::uint32_t value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushLuaArgument(lua_State* L, std::int32_t value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushLuaArgument(lua_State* L, float value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushLuaArgument(lua_State* L, double value) { lua_pushnumber(L, static_cast<lua_Number>(value)); }
inline void PushLuaArgument(lua_State* L, bool value) { lua_pushboolean(L, value ? 1 : 0); }
inline void PushLuaArgument(lua_State* L, const char* value) { lua_pushstring(L, value != nullptr ? value : ""); }
inline void PushLuaArgument(lua_State* L, const Orvin::String& value) {
    lua_pushlstring(L, value.data(), value.size());
}
inline void PushLuaArgument(lua_State* L, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
}

// Pushes the global function `name` with room for `argument_count` arguments
// above it. False, reported and with the stack unchanged, when the name holds
// no function or the stack cannot grow.
bool PushLuaFunction(lua_State* L, const char* name, int argument_count);
// Protected call of the function and arguments on the stack. On success the
// results are on the stack above `top`; on failure the error is reported, the
// stack is cut back to `top` and the result is false. The function's name is
// not used past the push: the call may free whatever held it.
bool FinishLuaCall(lua_State* L, int argument_count, int result_count, int top);

bool ReadLuaResult(lua_State* L, bool* out);
bool ReadLuaResult(lua_State* L, std::int32_t* out);
bool ReadLuaResult(lua_State* L, lua_Number* out);

}  // namespace Detail

// Calls the global function `name` with the arguments, dropping its results.
// False when the call failed.
template <class... Args>
bool CallLuaFunction(lua_State* L, const char* name, const Args&... args) {
    if (L == nullptr) return false;
    const int top = lua_gettop(L);
    if (!Detail::PushLuaFunction(L, name, static_cast<int>(sizeof...(Args)))) return false;
    (Detail::PushLuaArgument(L, args), ...);
    if (!Detail::FinishLuaCall(L, static_cast<int>(sizeof...(Args)), 0, top)) return false;
    lua_settop(L, top);
    return true;
}

// Calls the global function `name` and takes its first result as R: bool wants
// a Lua boolean, std::int32_t and lua_Number a Lua number (a string that reads
// as a number is still a string). A failed call or a result of another type
// gives `fallback`.
template <class R, class... Args>
R CallLuaFunctionWithResult(lua_State* L, R fallback, const char* name, const Args&... args) {
    if (L == nullptr) return fallback;
    const int top = lua_gettop(L);
    if (!Detail::PushLuaFunction(L, name, static_cast<int>(sizeof...(Args)))) return fallback;
    (Detail::PushLuaArgument(L, args), ...);
    if (!Detail::FinishLuaCall(L, static_cast<int>(sizeof...(Args)), 1, top)) return fallback;
    R result = fallback;
    if (!Detail::ReadLuaResult(L, &result)) result = fallback;
    lua_settop(L, top);
    return result;
}

// How a start or a resume of a coroutine ended. Values it yielded or returned
// are dropped.
enum class eResumeResult {
    YIELDED,
    RETURNED,
    FAILED,
};

namespace Detail {
// Pushes the global function `name` on the fresh thread; reported failure when
// it holds no function.
bool PushLuaThreadFunction(lua_State* thread, const char* name, int argument_count);
eResumeResult ResumeWithArguments(lua_State* thread, lua_State* from, int argument_count);
}  // namespace Detail

// Starts a coroutine on a thread that has never run: the global function `name`
// with the arguments. `from` is the state the resume is made from.
template <class... Args>
eResumeResult StartLuaThread(lua_State* thread, lua_State* from, const char* name, const Args&... args) {
    if (thread == nullptr) return eResumeResult::FAILED;
    if (!Detail::PushLuaThreadFunction(thread, name, static_cast<int>(sizeof...(Args)))) {
        return eResumeResult::FAILED;
    }
    (Detail::PushLuaArgument(thread, args), ...);
    return Detail::ResumeWithArguments(thread, from, static_cast<int>(sizeof...(Args)));
}

// Resumes a coroutine after its last yield, with no values for the yield. A
// thread that is not suspended in a yield is a failure.
eResumeResult ResumeLuaThread(lua_State* thread, lua_State* from);

// The failure report. Each distinct text is written once, so an error repeated
// every frame does not flood the output; past a fixed number of distinct texts
// one notice is written and further failures are only counted.
class C_LuaFailureLog {
public:
    static void Report(const char* format, ...)
#if defined(__GNUC__)
        __attribute__((format(printf, 1, 2)))
#endif
        ;
    // Failures since the start or the last Reset, written or not.
    static std::uint64_t GetFailureCount();
    // Tests only: forget what was written.
    static void Reset();
};

}  // namespace Game::State
