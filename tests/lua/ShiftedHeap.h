#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include "engine/lua/LuaBlockAllocator.h"

// A heap whose blocks lie 8 past a 16-byte boundary unless asked for a
// 16-byte boundary, as some C heaps place their small blocks (the C standard
// asks no more of a block too small for a 16-byte object); this one does so
// with blocks of every size. It counts what is handed back to it that it never
// handed out, and can refuse every request.
class C_ShiftedHeap {
public:
    C_ShiftedHeap() = default;
    C_ShiftedHeap(const C_ShiftedHeap&) = delete;
    C_ShiftedHeap& operator=(const C_ShiftedHeap&) = delete;
    ~C_ShiftedHeap() {
        for (const auto& [block, record] : m_blocks) std::free(record.m_base);
    }

    void* Allocate(std::size_t size) { return Take(size, 8); }
    void* AllocateAligned(std::size_t alignment, std::size_t size) {
        return alignment == 16 && size % 16 == 0 ? Take(size, 0) : nullptr;
    }
    void* Reallocate(void* block, std::size_t size) {
        const auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            ++m_strays;
            return nullptr;
        }
        void* moved = Allocate(size);
        if (moved == nullptr) return nullptr;
        std::memcpy(moved, block, found->second.m_size < size ? found->second.m_size : size);
        Free(block);
        return moved;
    }
    void Free(void* block) {
        const auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            ++m_strays;
            return;
        }
        std::free(found->second.m_base);
        m_blocks.erase(found);
    }

    void Refuse(bool refuse) { m_refuse = refuse; }
    // Blocks given back (freed or resized) that this heap never handed out.
    int Strays() const { return m_strays; }
    std::size_t LiveBlocks() const { return m_blocks.size(); }
    // How many blocks it handed out 8 past a 16-byte boundary.
    int ShiftedBlocks() const { return m_shifted; }

    // The allocation function over this heap, for lua_newstate (ud: the heap).
    static void* LuaAlloc(void* heap, void* block, std::size_t old_size, std::size_t new_size) {
        return Orvin::Lua::ReallocateLuaBlockOn(*static_cast<C_ShiftedHeap*>(heap), block, old_size, new_size);
    }

private:
    struct S_Record {
        void* m_base;
        std::size_t m_size;
    };

    void* Take(std::size_t size, std::uintptr_t shift) {
        if (m_refuse) return nullptr;
        auto* base = static_cast<char*>(std::malloc(size + 32));
        if (base == nullptr) return nullptr;
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
        char* block = base + ((16 - address % 16) % 16) + shift;
        m_blocks[block] = {base, size};
        if (shift != 0) ++m_shifted;
        return block;
    }

    std::map<void*, S_Record> m_blocks;
    int m_strays = 0;
    int m_shifted = 0;
    bool m_refuse = false;
};
