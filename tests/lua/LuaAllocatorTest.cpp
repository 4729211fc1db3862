#include <lua.hpp>

#include <cstdint>
#include <cstring>

#include <gtest/gtest.h>

#include "engine/lua/LuaHost.h"
#include "support/PoolFixture.h"

namespace {

void Fill(void* block, std::size_t size, unsigned char seed) {
    auto* bytes = static_cast<unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(seed + i * 7);
}

bool Holds(const void* block, std::size_t size, unsigned char seed) {
    const auto* bytes = static_cast<const unsigned char*>(block);
    for (std::size_t i = 0; i < size; ++i) {
        if (bytes[i] != static_cast<unsigned char>(seed + i * 7)) return false;
    }
    return true;
}

class LuaStateMemoryTest : public PoolFixture {};

// Strings, tables that grow and shrink, closures and coroutines whose stacks
// grow deep and shrink again, collected over and over: the state works the
// same on its allocation function (and the sanitizer build sees no stray access).
TEST_F(LuaStateMemoryTest, AStateThatMakesAndDropsMuchWorksOnItsAllocator) {
    const Orvin::Lua::LuaStatePtr state = Orvin::Lua::CreateLuaState();
    ASSERT_FALSE(state.IsEmpty());
    lua_State* L = state.Get();
    const char* const script =
        "local function deep(n) if n == 0 then coroutine.yield(1) return 0 end return 1 + deep(n - 1) end\n"
        "local total = 0\n"
        "for round = 1, 30 do\n"
        "  local t = {}\n"
        "  for i = 1, 300 do t[i] = string.rep('x', i % 50) .. i; t['k' .. i] = {i} end\n"
        "  for i = 1, 300 do t[i] = nil; t['k' .. i] = nil end\n"
        "  local threads = {}\n"
        "  for i = 1, 20 do\n"
        "    local co = coroutine.create(deep)\n"
        "    local _, first = coroutine.resume(co, 10 + i * 10)\n"
        "    local _, depth = coroutine.resume(co)\n"
        "    total = total + first + depth\n"
        "    threads[i] = co\n"
        "  end\n"
        "  collectgarbage('collect')\n"
        "end\n"
        "result = total\n";
    ASSERT_EQ(luaL_dostring(L, script), LUA_OK) << lua_tostring(L, -1);
    lua_getglobal(L, "result");
    // Each round: 20 first yields of 1 and depths 20, 30, ... 210.
    EXPECT_EQ(lua_tointeger(L, -1), 30 * (20 + (20 + 210) * 20 / 2));
    lua_pop(L, 1);
}

// The binding library's instance records, the payload of every instance of a
// bound class, ask for 16-byte alignment.
TEST_F(LuaStateMemoryTest, UserdataPayloadsAreSixteenByteAligned) {
    const Orvin::Lua::LuaStatePtr state = Orvin::Lua::CreateLuaState();
    lua_State* L = state.Get();
    for (std::size_t size : {0u, 1u, 8u, 24u, 56u, 100u, 1000u, 1016u, 1017u, 4000u}) {
        auto* payload = static_cast<unsigned char*>(lua_newuserdata(L, size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(payload) % 16, 0u) << size;
        Fill(payload, size, static_cast<unsigned char>(size));
        EXPECT_TRUE(Holds(payload, size, static_cast<unsigned char>(size))) << size;
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

}  // namespace
