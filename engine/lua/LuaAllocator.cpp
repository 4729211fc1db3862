#include "engine/lua/LuaAllocator.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include <lua.hpp>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define TALVIRA_POISON(address, size) ASAN_POISON_MEMORY_REGION((address), (size))
#define TALVIRA_UNPOISON(address, size) ASAN_UNPOISON_MEMORY_REGION((address), (size))
#else
#define TALVIRA_POISON(address, size) ((void)(address), (void)(size))
#define TALVIRA_UNPOISON(address, size) ((void)(address), (void)(size))
#endif

namespace Orvin::Lua {

namespace {

constexpr std::uintptr_t kLineSize = 64;

// Lua puts a header of 8 bytes past a multiple of 16 (40 bytes on 64-bit
// machines, 24 on 32-bit ones) in front of a userdata's payload. The binding
// library's instance record, the payload of every instance of a bound class,
// asks for 16-byte alignment, which a block on a 16-byte boundary misses by
// those 8 bytes; a userdata block starts that far past the boundary instead.
constexpr std::size_t kUserdataShift = 8;

}  // namespace

C_LuaAllocator::C_LuaAllocator(std::size_t region_size) {
    if (region_size <= kLineSize) return;
    m_region = std::malloc(region_size);
    if (m_region == nullptr) return;
    const std::uintptr_t start = reinterpret_cast<std::uintptr_t>(m_region);
    const std::uintptr_t aligned = (start + kLineSize - 1) & ~(kLineSize - 1);
    m_begin = static_cast<char*>(m_region) + (aligned - start);
    m_next = m_begin;
    m_end = static_cast<char*>(m_region) + region_size;
    m_poisoned_end = m_begin;
}

C_LuaAllocator::~C_LuaAllocator() {
    if (m_region == nullptr) return;
    TALVIRA_UNPOISON(m_begin, static_cast<std::size_t>(m_poisoned_end - m_begin));
    std::free(m_region);
}

void C_LuaAllocator::PoisonAhead() {
    // Under the address sanitizer, what has not been handed out is off limits,
    // so that Lua reading past a block or into a freed one is caught as it would
    // be with the C heap. The region is marked a stretch at a time, ahead of the
    // blocks cut from it.
#if defined(__SANITIZE_ADDRESS__)
    constexpr std::size_t kStretch = std::size_t(1) << 20;
    while (m_poisoned_end < m_next) {
        const std::size_t stretch = std::min(kStretch, static_cast<std::size_t>(m_end - m_poisoned_end));
        TALVIRA_POISON(m_poisoned_end, stretch);
        m_poisoned_end += stretch;
    }
#endif
}

bool C_LuaAllocator::IsInRegion(const void* block) const {
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(block);
    return at >= reinterpret_cast<std::uintptr_t>(m_begin) && at < reinterpret_cast<std::uintptr_t>(m_next);
}

void* C_LuaAllocator::Reallocate(void* self, void* block, std::size_t old_size, std::size_t new_size) noexcept {
    C_LuaAllocator& allocator = *static_cast<C_LuaAllocator*>(self);
    if (new_size == 0) {
        if (block != nullptr) allocator.Free(block, old_size);
        return nullptr;
    }
    // A new block's old size is the kind of object Lua makes, not a size.
    if (block == nullptr) {
        return old_size == LUA_TUSERDATA ? allocator.AllocateUserdata(new_size) : allocator.Allocate(new_size);
    }
    return allocator.Resize(block, old_size, new_size);
}

void* C_LuaAllocator::Allocate(std::size_t size) {
    if (size <= kLargestSmallBlock) {
        if (void* block = AllocateSmall(size)) return block;
    }
    return std::malloc(size);
}

void* C_LuaAllocator::AllocateUserdata(std::size_t size) {
    if (size <= kLargestSmallBlock - kUserdataShift) {
        if (void* block = AllocateSmall(size + kUserdataShift)) {
            TALVIRA_POISON(block, kUserdataShift);
            return static_cast<char*>(block) + kUserdataShift;
        }
    }
    // The C heap's blocks are 16-byte aligned too.
    char* block = static_cast<char*>(std::malloc(size + kUserdataShift));
    return block != nullptr ? block + kUserdataShift : nullptr;
}

// Every other block, from the region or the C heap, lies on a 16-byte boundary.
bool C_LuaAllocator::IsShifted(const void* block) {
    return (reinterpret_cast<std::uintptr_t>(block) & (kSizeStep - 1)) == kUserdataShift;
}

void C_LuaAllocator::Free(void* block, std::size_t size) {
    if (IsShifted(block)) {
        char* start = static_cast<char*>(block) - kUserdataShift;
        if (IsInRegion(start)) {
            FreeSmall(start, size + kUserdataShift);
        } else {
            std::free(start);
        }
    } else if (IsInRegion(block)) {
        FreeSmall(block, size);
    } else {
        std::free(block);
    }
}

void* C_LuaAllocator::AllocateSmall(std::size_t size) {
    const std::size_t size_class = SizeClass(size);
    const std::size_t capacity = size_class * kSizeStep;
    void* block = m_free_lists[size_class];
    if (block != nullptr) {
        TALVIRA_UNPOISON(block, sizeof(void*));
        std::memcpy(&m_free_lists[size_class], block, sizeof(void*));
        TALVIRA_POISON(block, capacity);
    } else {
        if (static_cast<std::size_t>(m_end - m_next) < capacity) return nullptr;
        block = m_next;
        m_next += capacity;
        PoisonAhead();
    }
    TALVIRA_UNPOISON(block, size);
    return block;
}

void C_LuaAllocator::FreeSmall(void* block, std::size_t size) {
    // The block holds at least its class's size: it was cut for that class or
    // for a larger one it has since shrunk from in place.
    const std::size_t size_class = SizeClass(size);
    TALVIRA_UNPOISON(block, sizeof(void*));
    std::memcpy(block, &m_free_lists[size_class], sizeof(void*));
    m_free_lists[size_class] = block;
    TALVIRA_POISON(block, size_class * kSizeStep);
}

void* C_LuaAllocator::Resize(void* block, std::size_t old_size, std::size_t new_size) {
    const std::size_t kept = std::min(old_size, new_size);
    if (IsShifted(block)) {
        // Lua never resizes a userdata; should it, the block stays one.
        void* moved = AllocateUserdata(new_size);
        if (moved == nullptr) return new_size < old_size ? block : nullptr;
        std::memcpy(moved, block, kept);
        Free(block, old_size);
        return moved;
    }
    if (IsInRegion(block)) {
        if (SizeClass(new_size) == SizeClass(old_size)) {
            TALVIRA_POISON(block, SizeClass(old_size) * kSizeStep);
            TALVIRA_UNPOISON(block, new_size);
            return block;
        }
        const bool shrinks = new_size < old_size;
        void* moved = shrinks ? AllocateSmall(new_size) : Allocate(new_size);
        if (moved == nullptr) {
            if (!shrinks) return nullptr;
            // No room in the region for the smaller copy, and Lua counts on a
            // shrink to succeed: the block keeps its place and goes to the
            // smaller class when it is freed.
            TALVIRA_POISON(block, SizeClass(old_size) * kSizeStep);
            TALVIRA_UNPOISON(block, new_size);
            return block;
        }
        std::memcpy(moved, block, kept);
        FreeSmall(block, old_size);
        return moved;
    }
    if (new_size <= kLargestSmallBlock) {
        if (void* moved = AllocateSmall(new_size)) {
            std::memcpy(moved, block, kept);
            std::free(block);
            return moved;
        }
    }
    void* resized = std::realloc(block, new_size);
    if (resized == nullptr && new_size <= old_size) return block;
    return resized;
}

}  // namespace Orvin::Lua
