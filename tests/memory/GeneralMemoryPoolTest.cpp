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
    constexpr int kClasses = C_GeneralMemoryPool::kClassCount;
    auto class_index = [](std::size_t size) {
        int i = 0;
        while (i < kClasses && size > C_GeneralMemoryPool::kClassSizes[i]) ++i;
        return i;  // kClasses: a large block
    };
    std::size_t expected_used[kClasses + 1] = {};

    auto* survivor = new std::vector<int, C_Allocator<int>>();
    survivor->assign(100, 7);
    ++expected_used[class_index(100 * sizeof(int))];
    ASSERT_EQ(reinterpret_cast<const C_MemoryPool*>(HeaderOf(survivor->data())->m_word2),
              m_pool->GetClass(class_index(100 * sizeof(int))));

    // Blocks of every class and large ones; every other one goes back, so that
    // both lists of a class hold blocks when the pool is released.
    for (int i = 0; i < 60; ++i) {
        const std::size_t size = static_cast<std::size_t>(i) * 40;
        void* p = m_pool->Allocate(size);
        if (i % 2 == 0) m_pool->Free(p);
        else ++expected_used[class_index(size)];
    }

    // Each block is on exactly one list of its class: the lists add up to the
    // 1001 blocks of the initial chain, so a release that walks both frees each once.
    for (int c = 0; c < kClasses; ++c) {
        const C_MemoryPool* pool = m_pool->GetClass(c);
        EXPECT_EQ(pool->CountUsedBlocks(), expected_used[c]) << pool->GetBlockSize();
        EXPECT_EQ(pool->CountUsedBlocks() + pool->CountFreeBlocks(), 1001u) << pool->GetBlockSize();
    }
    std::size_t large = 0;
    const S_BlockHeader* newer = nullptr;
    for (const S_BlockHeader* h = m_pool->GetLargeHead(); h != nullptr;
         newer = h, h = reinterpret_cast<const S_BlockHeader*>(h->m_word2)) {
        EXPECT_EQ(reinterpret_cast<const S_BlockHeader*>(h->m_word1), newer);
        ++large;
    }
    EXPECT_EQ(large, expected_used[kClasses]);

    // The release gives back every block, the survivor's buffer too; destroyed
    // afterwards, the vector must not free that buffer a second time (a heap or
    // sanitizer run stops on a double free).
    g_general_memory_pool->Release();
    g_general_memory_pool = nullptr;
    delete survivor;
}

TEST_F(PoolFixture, OverflowingSizeIsRefused) {
    EXPECT_THROW(m_pool->Allocate(static_cast<std::size_t>(-1)), std::bad_alloc);
    C_Allocator<double> alloc;
    EXPECT_THROW(alloc.allocate(static_cast<std::size_t>(-1) / 4), std::bad_alloc);
}
