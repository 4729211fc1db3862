#include <lua.hpp>

#include <cstdint>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "engine/lua/LuaAllocator.h"
#include "engine/lua/LuaHost.h"
#include "support/PoolFixture.h"

using Orvin::Lua::C_LuaAllocator;

namespace {

constexpr std::size_t kRegion = std::size_t(1) << 20;

void* Reallocate(C_LuaAllocator& allocator, void* block, std::size_t old_size, std::size_t new_size) {
    return C_LuaAllocator::Reallocate(&allocator, block, old_size, new_size);
}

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

TEST(LuaAllocatorTest, AResizeKeepsTheContentsAndPutsTheBlockWhereItsNewSizeBelongs) {
    const std::size_t small = C_LuaAllocator::kLargestSmallBlock;
    struct Case {
        std::size_t from;
        std::size_t to;
        bool same_block;
    } cases[] = {
        {20, 30, true},             // one size class
        {20, 40, false},            // a larger class
        {700, 40, false},           // a smaller class
        {100, small, false},        // the largest small block
        {100, small + 1, false},    // onto the C heap
        {small + 100, 64, false},   // back from it
        {small + 100, small + 5000, false},  // heap to heap
    };
    C_LuaAllocator allocator(kRegion);
    for (const Case& c : cases) {
        void* block = Reallocate(allocator, nullptr, LUA_TSTRING, c.from);
        ASSERT_NE(block, nullptr);
        EXPECT_EQ(allocator.IsInRegion(block), c.from <= small) << c.from;
        Fill(block, c.from, static_cast<unsigned char>(c.from));
        void* resized = Reallocate(allocator, block, c.from, c.to);
        ASSERT_NE(resized, nullptr);
        if (c.same_block) {
            EXPECT_EQ(resized, block) << c.from << " to " << c.to;
        }
        EXPECT_EQ(allocator.IsInRegion(resized), c.to <= small) << c.from << " to " << c.to;
        EXPECT_TRUE(Holds(resized, std::min(c.from, c.to), static_cast<unsigned char>(c.from)))
            << c.from << " to " << c.to;
        EXPECT_EQ(Reallocate(allocator, resized, c.to, 0), nullptr);
    }
}

TEST(LuaAllocatorTest, AFreedBlockIsHandedOutAgainToItsOwnSizeClassOnly) {
    C_LuaAllocator allocator(kRegion);
    void* first = Reallocate(allocator, nullptr, 0, 48);
    void* second = Reallocate(allocator, nullptr, 0, 48);
    EXPECT_GE(static_cast<char*>(second) - static_cast<char*>(first), 48);
    Reallocate(allocator, first, 48, 0);
    void* other_class = Reallocate(allocator, nullptr, 0, 64);
    EXPECT_NE(other_class, first);
    EXPECT_EQ(Reallocate(allocator, nullptr, 0, 40), first);
    Reallocate(allocator, first, 40, 0);
    Reallocate(allocator, second, 48, 0);
    Reallocate(allocator, other_class, 64, 0);
}

TEST(LuaAllocatorTest, AFullRegionSendsNewBlocksToTheHeapAndStillShrinksInPlace) {
    // Room for a few blocks only.
    C_LuaAllocator allocator(4096);
    std::vector<void*> blocks;
    void* in_region = nullptr;
    void* on_heap = nullptr;
    for (int i = 0; i < 12; ++i) {
        void* block = Reallocate(allocator, nullptr, 0, 512);
        ASSERT_NE(block, nullptr);
        Fill(block, 512, static_cast<unsigned char>(i));
        (allocator.IsInRegion(block) ? in_region : on_heap) = block;
        blocks.push_back(block);
    }
    ASSERT_NE(in_region, nullptr);
    ASSERT_NE(on_heap, nullptr);
    // Use up what is left.
    std::vector<void*> crumbs;
    for (;;) {
        void* crumb = Reallocate(allocator, nullptr, 0, 16);
        crumbs.push_back(crumb);
        if (!allocator.IsInRegion(crumb)) break;
    }
    // No room for a smaller copy: the block stays where it is.
    void* shrunk = Reallocate(allocator, in_region, 512, 100);
    EXPECT_EQ(shrunk, in_region);
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const std::size_t size = blocks[i] == in_region ? 100 : 512;
        EXPECT_TRUE(Holds(blocks[i], size, static_cast<unsigned char>(i))) << i;
        Reallocate(allocator, blocks[i], size, 0);
    }
    for (void* crumb : crumbs) Reallocate(allocator, crumb, 16, 0);
    // The shrunk block went to its new class and serves it.
    EXPECT_EQ(Reallocate(allocator, nullptr, 0, 100), in_region);
    Reallocate(allocator, in_region, 100, 0);
}

TEST(LuaAllocatorTest, AnAllocatorWithoutARegionUsesTheHeapThroughout) {
    C_LuaAllocator allocator(0);
    void* block = Reallocate(allocator, nullptr, 0, 32);
    ASSERT_NE(block, nullptr);
    EXPECT_FALSE(allocator.IsInRegion(block));
    Fill(block, 32, 3);
    block = Reallocate(allocator, block, 32, 16);
    EXPECT_TRUE(Holds(block, 16, 3));
    Reallocate(allocator, block, 16, 0);
}

class LuaStateMemoryTest : public PoolFixture {};

// Strings, tables that grow and shrink, closures and coroutines whose stacks
// grow deep and shrink again, collected over and over: the state works the
// same on its own allocator (and the sanitizer build sees no stray access).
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
