#pragma once

#include <lua.hpp>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>

namespace Orvin::Lua {

// The allocation function's work over any heap with the C heap's four calls
// (Allocate, AllocateAligned, Reallocate, Free), so that it can be tried over
// a heap whose blocks lie where the C heap's seldom do.
//
// Every block handed to Lua follows a header of one word, owned by this
// function, in the same heap block: what the heap hands out may lie on any
// boundary the C standard allows (a small block only 8-aligned), so nothing
// about a block's address tells its kind. A userdata's heap block is asked
// for on a 16-byte boundary, which puts the block Lua gets 8 past one: Lua's
// own userdata header (8 bytes past a multiple of 16) then brings the payload
// onto 16, as the binding library's instance records, the payload of every
// instance of a bound class, require. Lua needs no more than 8-byte
// alignment of any other block.
namespace LuaBlock {

constexpr std::size_t kHeaderSize = 8;
constexpr std::size_t kUserdataAlignment = 16;
// Larger requests would overflow with the header and the rounding.
constexpr std::size_t kLargestSize = std::numeric_limits<std::size_t>::max() - kHeaderSize - kUserdataAlignment;

enum class eKind : std::uintptr_t { PLAIN = 0, USERDATA = 1 };

inline eKind& KindOf(void* block) { return *reinterpret_cast<eKind*>(static_cast<char*>(block) - kHeaderSize); }

inline void* BlockAfter(void* base, eKind kind) {
    if (base == nullptr) return nullptr;
    *static_cast<eKind*>(base) = kind;
    return static_cast<char*>(base) + kHeaderSize;
}

inline void* HeapBlockOf(void* block) { return static_cast<char*>(block) - kHeaderSize; }

template <typename Heap>
void* AllocatePlain(Heap& heap, std::size_t size) {
    if (size > kLargestSize) return nullptr;
    return BlockAfter(heap.Allocate(size + kHeaderSize), eKind::PLAIN);
}

template <typename Heap>
void* AllocateUserdata(Heap& heap, std::size_t size) {
    if (size > kLargestSize) return nullptr;
    // A whole number of alignments, which aligned allocation may ask for.
    const std::size_t rounded = (size + kHeaderSize + kUserdataAlignment - 1) & ~(kUserdataAlignment - 1);
    return BlockAfter(heap.AllocateAligned(kUserdataAlignment, rounded), eKind::USERDATA);
}

template <typename Heap>
void* ResizePlain(Heap& heap, void* block, std::size_t old_size, std::size_t new_size) {
    void* resized = new_size <= kLargestSize ? heap.Reallocate(HeapBlockOf(block), new_size + kHeaderSize) : nullptr;
    // Lua counts on a shrink to succeed; a failed resize leaves the old block.
    if (resized == nullptr) return new_size <= old_size ? block : nullptr;
    return static_cast<char*>(resized) + kHeaderSize;
}

// Lua never resizes a userdata; should it, the block stays one (the heap's
// resize would not keep the alignment).
template <typename Heap>
void* ResizeUserdata(Heap& heap, void* block, std::size_t old_size, std::size_t new_size) {
    void* moved = AllocateUserdata(heap, new_size);
    if (moved == nullptr) return new_size <= old_size ? block : nullptr;
    std::memcpy(moved, block, std::min(old_size, new_size));
    heap.Free(HeapBlockOf(block));
    return moved;
}

}  // namespace LuaBlock

template <typename Heap>
void* ReallocateLuaBlockOn(Heap& heap, void* block, std::size_t old_size, std::size_t new_size) noexcept {
    using namespace LuaBlock;
    if (new_size == 0) {
        if (block != nullptr) heap.Free(HeapBlockOf(block));
        return nullptr;
    }
    if (block == nullptr) {
        return old_size == LUA_TUSERDATA ? AllocateUserdata(heap, new_size) : AllocatePlain(heap, new_size);
    }
    return KindOf(block) == eKind::USERDATA ? ResizeUserdata(heap, block, old_size, new_size)
                                            : ResizePlain(heap, block, old_size, new_size);
}

}  // namespace Orvin::Lua
