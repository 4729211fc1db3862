#include <gtest/gtest.h>

#include "engine/memory/Allocator.h"
#include "engine/memory/GeneralMemoryPool.h"
#include "support/PoolFixture.h"

using namespace Orvin::Memory;

namespace {

int ClassOf(C_GeneralMemoryPool* pool, void* p) {
    auto* owner = reinterpret_cast<const C_MemoryPool*>(HeaderOf(p)->m_word2);
    for (int i = 0; i < C_GeneralMemoryPool::kClassCount; ++i)
        if (pool->GetClass(i) == owner) return static_cast<int>(pool->GetClass(i)->GetBlockSize());
    return -1;
}

}  // namespace

TEST_F(PoolFixture, RoutesSizesToTheirClass) {
    const struct { std::size_t size; int expected; } cases[] = {
        {0, 16}, {16, 16}, {17, 32}, {32, 32}, {33, 64}, {128, 128}, {129, 256}, {512, 512}, {1024, 1024},
    };
    for (const auto& c : cases) {
        void* p = m_pool->Allocate(c.size);
        EXPECT_EQ(ClassOf(m_pool, p), c.expected) << "size " << c.size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u);
        m_pool->Free(p);
    }
}

TEST_F(PoolFixture, LargeBlocksCarryTheTagAndKeepTheListConsistent) {
    void* a = m_pool->Allocate(1025);
    void* b = m_pool->Allocate(5000);
    void* c = m_pool->Allocate(2048);
    EXPECT_EQ(HeaderOf(a)->m_word0, kLargeBlockTag);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b) % 16, 0u);
    EXPECT_EQ(m_pool->GetLargeHead(), HeaderOf(c));
    m_pool->Free(b);  // middle
    EXPECT_EQ(reinterpret_cast<void*>(HeaderOf(c)->m_word2), HeaderOf(a));
    EXPECT_EQ(reinterpret_cast<void*>(HeaderOf(a)->m_word1), HeaderOf(c));
    m_pool->Free(c);  // head: the next older block becomes the head
    EXPECT_EQ(m_pool->GetLargeHead(), HeaderOf(a));
    EXPECT_EQ(HeaderOf(a)->m_word1, 0u);
    m_pool->Free(a);
    EXPECT_EQ(m_pool->GetLargeHead(), nullptr);
}

TEST_F(PoolFixture, InitialChainThenRefillOf65) {
    const C_MemoryPool* c64 = m_pool->GetClass(2);
    ASSERT_EQ(c64->CountFreeBlocks(), 1001u);
    std::vector<void*> blocks;
    for (int i = 0; i < 1001; ++i) blocks.push_back(m_pool->Allocate(64));
    EXPECT_EQ(c64->CountFreeBlocks(), 0u);
    blocks.push_back(m_pool->Allocate(64));
    EXPECT_EQ(c64->CountFreeBlocks(), 64u);
    EXPECT_EQ(c64->CountUsedBlocks(), 1002u);
    for (void* p : blocks) m_pool->Free(p);
    EXPECT_EQ(c64->CountFreeBlocks(), 1066u);
    EXPECT_EQ(c64->CountUsedBlocks(), 0u);
}

TEST_F(PoolFixture, FreedBlockIsReusedFirst) {
    void* a = m_pool->Allocate(100);
    void* b = m_pool->Allocate(100);
    m_pool->Free(a);
    EXPECT_EQ(m_pool->Allocate(100), a);
    m_pool->Free(b);
    EXPECT_EQ(m_pool->Allocate(120), b);
}

TEST_F(PoolFixture, ReleaseWithBlocksOutThenContainersFreeNothing) {
    auto* survivor = new std::vector<int, C_Allocator<int>>();
    survivor->assign(100, 7);
    for (int i = 0; i < 50; ++i) m_pool->Allocate(static_cast<std::size_t>(i * 40));
    g_general_memory_pool->Release();
    g_general_memory_pool = nullptr;
    delete survivor;  // must not touch the released pool
    SUCCEED();
}

TEST_F(PoolFixture, OverflowingSizeIsRefused) {
    EXPECT_THROW(m_pool->Allocate(static_cast<std::size_t>(-1)), std::bad_alloc);
    C_Allocator<double> alloc;
    EXPECT_THROW(alloc.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}
