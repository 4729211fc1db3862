#include <gtest/gtest.h>

#include <cstring>

#include "support/PoolFixture.h"

// Built only with the address checker: the pool marks its free blocks and the
// unused tail of each block out of bounds, so the checker sees what it would see
// on the runtime heap.
using PoolPoisonTest = PoolFixture;

namespace {

void Touch(void* pointer, std::size_t offset) {
    volatile unsigned char* bytes = static_cast<unsigned char*>(pointer);
    bytes[offset] = 1;
}

}  // namespace

TEST_F(PoolPoisonTest, OverflowPastTheRequestAndUseAfterFreeAreReported) {
    using Orvin::Memory::g_general_memory_pool;
    // Inside the request every byte may be used, in each size class.
    for (std::size_t size : {1u, 13u, 16u, 20u, 100u, 700u, 1024u}) {
        void* block = g_general_memory_pool->Allocate(size);
        std::memset(block, 0xAB, size);
        g_general_memory_pool->Free(block);
    }
    EXPECT_DEATH(Touch(g_general_memory_pool->Allocate(20), 20), "use-after-poison");   // class 32, tail
    EXPECT_DEATH(Touch(g_general_memory_pool->Allocate(100), 127), "use-after-poison");  // class 128, last byte
    EXPECT_DEATH(
        {
            void* block = g_general_memory_pool->Allocate(64);
            g_general_memory_pool->Free(block);
            Touch(block, 0);
        },
        "use-after-poison");

    // A freed block handed out again is whole again.
    void* first = g_general_memory_pool->Allocate(200);
    g_general_memory_pool->Free(first);
    void* again = g_general_memory_pool->Allocate(256);
    ASSERT_EQ(again, first);
    std::memset(again, 0, 256);
    g_general_memory_pool->Free(again);
}
