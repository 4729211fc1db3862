#pragma once

#include <cstddef>

namespace Orvin::Lua {

// The memory of one Lua state. Lua makes and frees small blocks all the time
// (strings, tables, closures, the binding library's instances, each thread with
// its stack and call records), and every frame the objects' state coroutines
// read several of them per object after the frame's drawing has pushed them
// out of the caches. From the C heap those blocks lie wherever earlier frees
// left room, among the blocks of everything else, with a header each, and one
// resume touches many scattered lines and pages. Here the small blocks are cut
// in order from one region of their own, in size classes 16 bytes apart, and a
// freed block is handed out again first to its own class: what one coroutine
// makes together stays together. Larger blocks, and small ones once the region
// is used up, come from the C heap; the address tells which of the two holds a
// block. A userdata's block is placed so that its payload, behind Lua's
// header, is 16-byte aligned, as the binding library's instances ask. Not
// thread-safe, like the state it serves.
class C_LuaAllocator {
public:
    // Blocks up to this size are cut from the region.
    static constexpr std::size_t kLargestSmallBlock = 1024;
    static constexpr std::size_t kSizeStep = 16;

    // `region_size` bytes of address space are set aside at once; pages are
    // taken from the system only as blocks first reach them. Zero: no region,
    // every block from the C heap.
    explicit C_LuaAllocator(std::size_t region_size);
    ~C_LuaAllocator();
    C_LuaAllocator(const C_LuaAllocator&) = delete;
    C_LuaAllocator& operator=(const C_LuaAllocator&) = delete;

    // Lua's allocation function (lua_Alloc); `self` is the allocator. `old_size`
    // is the block's size when `block` is not null. Frees when `new_size` is 0;
    // null when memory is exhausted, but never when a block shrinks.
    static void* Reallocate(void* self, void* block, std::size_t old_size, std::size_t new_size) noexcept;

    // True when the block lies in the region (tests; a userdata block starts
    // a few bytes before the pointer Lua holds).
    bool IsInRegion(const void* block) const;

private:
    static std::size_t SizeClass(std::size_t size) { return (size + kSizeStep - 1) / kSizeStep; }

    void* Allocate(std::size_t size);
    void* AllocateUserdata(std::size_t size);
    static bool IsShifted(const void* block);
    void Free(void* block, std::size_t size);
    void* AllocateSmall(std::size_t size);
    void FreeSmall(void* block, std::size_t size);
    void* Resize(void* block, std::size_t old_size, std::size_t new_size);
    void PoisonAhead();

    static constexpr std::size_t kClassCount = kLargestSmallBlock / kSizeStep + 1;

    void* m_region = nullptr;
    char* m_begin = nullptr;
    char* m_next = nullptr;
    char* m_end = nullptr;
    // Under the address sanitizer: the end of the part marked off limits.
    char* m_poisoned_end = nullptr;
    // The freed blocks of each size class, linked through their first bytes.
    void* m_free_lists[kClassCount] = {};
};

}  // namespace Orvin::Lua
