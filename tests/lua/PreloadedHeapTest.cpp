#include <cstdint>
#include <cstdlib>
#include <vector>

#include <gtest/gtest.h>

namespace {

// These tests run with another C heap preloaded in place of the system's; they
// prove nothing unless its small blocks lie 8 past a 16-byte boundary, where
// the system's never do.
TEST(PreloadedHeapTest, SmallBlocksLieEightPastASixteenByteBoundary) {
    // Called through a volatile pointer, so that the blocks are really asked for.
    void* (*volatile allocate)(std::size_t) = &std::malloc;
    std::vector<void*> blocks;
    int shifted = 0;
    for (int i = 0; i < 64; ++i) {
        void* block = allocate(8);
        ASSERT_NE(block, nullptr);
        blocks.push_back(block);
        if (reinterpret_cast<std::uintptr_t>(block) % 16 == 8) ++shifted;
    }
    for (void* block : blocks) std::free(block);
    EXPECT_GT(shifted, 0) << "the C heap under this test is not the preloaded one";
}

}  // namespace
