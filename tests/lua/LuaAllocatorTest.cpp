#include <lua.hpp>

#include <luabind/luabind.hpp>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>

#include <gtest/gtest.h>

#include "ShiftedHeap.h"
#include "engine/lua/LuaAllocator.h"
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

// Strings, tables that grow and shrink, closures and coroutines whose stacks
// grow deep and shrink again, collected over and over.
const char* const kChurnScript =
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

void ExpectChurnResult(lua_State* L) {
    lua_getglobal(L, "result");
    // Each round: 20 first yields of 1 and depths 20, 30, ... 210.
    EXPECT_EQ(lua_tointeger(L, -1), 30 * (20 + (20 + 210) * 20 / 2));
    lua_pop(L, 1);
}

// Userdata of many sizes, each payload filled whole.
void ExpectAlignedUserdata(lua_State* L) {
    for (std::size_t size : {0u, 1u, 8u, 24u, 56u, 100u, 1000u, 1016u, 1017u, 4000u}) {
        auto* payload = static_cast<unsigned char*>(lua_newuserdata(L, size));
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(payload) % 16, 0u) << size;
        Fill(payload, size, static_cast<unsigned char>(size));
        EXPECT_TRUE(Holds(payload, size, static_cast<unsigned char>(size))) << size;
    }
    lua_settop(L, 0);
    lua_gc(L, LUA_GCCOLLECT, 0);
}

class LuaStateMemoryTest : public PoolFixture {};

// The churn works the same on the state's allocation function (and the
// sanitizer build sees no stray access).
TEST_F(LuaStateMemoryTest, AStateThatMakesAndDropsMuchWorksOnItsAllocator) {
    const Orvin::Lua::LuaStatePtr state = Orvin::Lua::CreateLuaState();
    ASSERT_FALSE(state.IsEmpty());
    lua_State* L = state.Get();
    ASSERT_EQ(luaL_dostring(L, kChurnScript), LUA_OK) << lua_tostring(L, -1);
    ExpectChurnResult(L);
}

// The binding library's instance records, the payload of every instance of a
// bound class, ask for 16-byte alignment.
TEST_F(LuaStateMemoryTest, UserdataPayloadsAreSixteenByteAligned) {
    const Orvin::Lua::LuaStatePtr state = Orvin::Lua::CreateLuaState();
    ExpectAlignedUserdata(state.Get());
}

// A heap whose blocks lie 8 past a 16-byte boundary gets back exactly the
// blocks it handed out, and the state on it works as on any other.
TEST(LuaBlocksOverAShiftedHeapTest, AStateGivesBackOnlyWhatTheHeapHandedOut) {
    C_ShiftedHeap heap;
    lua_State* L = lua_newstate(&C_ShiftedHeap::LuaAlloc, &heap);
    ASSERT_NE(L, nullptr);
    luaL_openlibs(L);
    luabind::open(L);
    ASSERT_EQ(luaL_dostring(L, kChurnScript), LUA_OK) << lua_tostring(L, -1);
    ExpectChurnResult(L);
    ExpectAlignedUserdata(L);
    lua_close(L);
    EXPECT_GT(heap.ShiftedBlocks(), 0);
    EXPECT_EQ(heap.Strays(), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// Blocks of each kind made, grown and shrunk over that heap keep their bytes and
// their alignment: 8 for a plain block, 8 past 16 for a userdata (whose payload
// follows Lua's 40-byte header).
TEST(LuaBlocksOverAShiftedHeapTest, ResizedBlocksKeepTheirBytesAndTheirAlignment) {
    struct Case {
        std::size_t kind;  // what Lua passes as the old size of a new block
        std::size_t sizes[3];  // made at the first, then resized to the other two
    } cases[] = {
        {0, {1, 7, 3}},    {0, {7, 8, 1}},        {0, {8, 15, 8}},    {0, {15, 16, 4}},
        {0, {16, 40, 9}},  {0, {100, 5000, 24}},  {LUA_TSTRING, {4, 30, 2}},
        {LUA_TUSERDATA, {40, 41, 40}}, {LUA_TUSERDATA, {48, 1200, 56}},
    };
    C_ShiftedHeap heap;
    for (const Case& c : cases) {
        void* block = C_ShiftedHeap::LuaAlloc(&heap, nullptr, c.kind, c.sizes[0]);
        ASSERT_NE(block, nullptr);
        std::size_t size = c.sizes[0];
        Fill(block, size, static_cast<unsigned char>(size));
        for (const std::size_t new_size : {c.sizes[1], c.sizes[2]}) {
            block = C_ShiftedHeap::LuaAlloc(&heap, block, size, new_size);
            ASSERT_NE(block, nullptr) << c.sizes[0] << " to " << new_size;
            const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(block);
            if (c.kind == LUA_TUSERDATA) {
                EXPECT_EQ(address % 16, 8u) << c.sizes[0] << " to " << new_size;
            } else {
                EXPECT_EQ(address % 8, 0u) << c.sizes[0] << " to " << new_size;
            }
            EXPECT_TRUE(Holds(block, std::min(size, new_size), static_cast<unsigned char>(c.sizes[0])))
                << c.sizes[0] << " to " << new_size;
            size = new_size;
            Fill(block, size, static_cast<unsigned char>(c.sizes[0]));
        }
        EXPECT_EQ(C_ShiftedHeap::LuaAlloc(&heap, block, size, 0), nullptr);
    }
    EXPECT_EQ(heap.Strays(), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// Lua counts on a shrink to succeed: with the heap refusing everything, a
// shrink keeps the block, a growth or a new block is exhausted memory.
TEST(LuaBlocksOverAShiftedHeapTest, ShrinksSucceedWhenTheHeapRefusesEverything) {
    C_ShiftedHeap heap;
    for (const std::size_t kind : {std::size_t{0}, std::size_t{LUA_TUSERDATA}}) {
        void* block = C_ShiftedHeap::LuaAlloc(&heap, nullptr, kind, 64);
        ASSERT_NE(block, nullptr);
        Fill(block, 64, 5);
        heap.Refuse(true);
        EXPECT_EQ(C_ShiftedHeap::LuaAlloc(&heap, block, 64, 16), block) << kind;
        EXPECT_EQ(C_ShiftedHeap::LuaAlloc(&heap, block, 16, 80), nullptr) << kind;
        EXPECT_EQ(C_ShiftedHeap::LuaAlloc(&heap, nullptr, kind, 8), nullptr) << kind;
        EXPECT_TRUE(Holds(block, 16, 5)) << kind;
        heap.Refuse(false);
        C_ShiftedHeap::LuaAlloc(&heap, block, 16, 0);
    }
    EXPECT_EQ(heap.Strays(), 0);
    EXPECT_EQ(heap.LiveBlocks(), 0u);
}

// Sizes too large to take the block's header with them are exhausted memory,
// not a small block that Lua would write past.
TEST(LuaAllocatorTest, SizesThatOverflowWithTheHeaderAreExhaustedMemory) {
    constexpr std::size_t kMax = std::numeric_limits<std::size_t>::max();
    for (const std::size_t kind : {std::size_t{0}, std::size_t{LUA_TUSERDATA}}) {
        for (const std::size_t size : {kMax, kMax - 2, kMax - 7, kMax - 15}) {
            void* block = Orvin::Lua::ReallocateLuaBlock(nullptr, nullptr, kind, size);
            EXPECT_EQ(block, nullptr) << kind << " " << kMax - size;
            if (block != nullptr) Orvin::Lua::ReallocateLuaBlock(nullptr, block, 1, 0);
        }
    }
    void* block = Orvin::Lua::ReallocateLuaBlock(nullptr, nullptr, 0, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(Orvin::Lua::ReallocateLuaBlock(nullptr, block, 32, kMax - 2), nullptr);
    Orvin::Lua::ReallocateLuaBlock(nullptr, block, 32, 0);
}

}  // namespace
