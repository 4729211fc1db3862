#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <map>

#include <gtest/gtest.h>

#include "engine/lua/LuaBlockAllocator.h"

#if defined(__SANITIZE_ADDRESS__)
#define TALVIRA_SHIFTED_HEAP_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TALVIRA_SHIFTED_HEAP_ASAN 1
#endif
#endif
#if defined(TALVIRA_SHIFTED_HEAP_ASAN)
#include <sanitizer/asan_interface.h>
#endif

// A heap whose blocks lie 8 past a 16-byte boundary unless asked for a
// 16-byte boundary, as some C heaps place their small blocks (the C standard
// asks no more of a block too small for a 16-byte object); this one does so
// with blocks of every size. It counts what is handed back to it that it never
// handed out, and can refuse every request.
//
// A block holds exactly the bytes asked for: a guard pattern follows them, and
// a block given back (freed, resized, or left at the heap's end) whose guard
// was written over fails the running test. Under the address sanitizer every
// byte around a block is poisoned as well, so the write itself is caught. A
// block asked for too small (its header forgotten) is thus found here, not
// only over a C heap that happens to give no spare bytes.
class C_ShiftedHeap {
public:
    C_ShiftedHeap() = default;
    C_ShiftedHeap(const C_ShiftedHeap&) = delete;
    C_ShiftedHeap& operator=(const C_ShiftedHeap&) = delete;
    ~C_ShiftedHeap() {
        for (const auto& [block, record] : m_blocks) Release(block, record);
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
        Release(block, found->second);
        m_blocks.erase(found);
        return moved;
    }
    void Free(void* block) {
        const auto found = m_blocks.find(block);
        if (found == m_blocks.end()) {
            ++m_strays;
            return;
        }
        Release(block, found->second);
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

    static constexpr std::size_t kGuardSize = 16;
    // Room for the step onto 16, the shift and the guard.
    static constexpr std::size_t kSpareSize = 15 + 8 + kGuardSize;

    static unsigned char GuardByte(std::size_t i) { return static_cast<unsigned char>(0xA5 ^ (i * 29)); }

    void* Take(std::size_t size, std::uintptr_t shift) {
        if (m_refuse) return nullptr;
        auto* base = static_cast<char*>(std::malloc(size + kSpareSize));
        if (base == nullptr) return nullptr;
        const std::uintptr_t address = reinterpret_cast<std::uintptr_t>(base);
        char* block = base + ((16 - address % 16) % 16) + shift;
        for (std::size_t i = 0; i < kGuardSize; ++i) block[size + i] = static_cast<char>(GuardByte(i));
        Poison(base, block, size);
        m_blocks[block] = {base, size};
        if (shift != 0) ++m_shifted;
        return block;
    }

    // Checks the guard and frees; the caller forgets the record.
    static void Release(void* block, const S_Record& record) {
        Unpoison(record);
        const auto* end = static_cast<const unsigned char*>(block) + record.m_size;
        for (std::size_t i = 0; i < kGuardSize; ++i) {
            if (end[i] != GuardByte(i)) {
                ADD_FAILURE() << "a block of " << record.m_size << " bytes was written past its end (guard byte "
                              << i << ")";
                break;
            }
        }
        std::free(record.m_base);
    }

#if defined(TALVIRA_SHIFTED_HEAP_ASAN)
    static void Poison(char* base, char* block, std::size_t size) {
        ASAN_POISON_MEMORY_REGION(base, static_cast<std::size_t>(block - base));
        ASAN_POISON_MEMORY_REGION(block + size, static_cast<std::size_t>(base + size + kSpareSize - (block + size)));
    }
    static void Unpoison(const S_Record& record) {
        ASAN_UNPOISON_MEMORY_REGION(record.m_base, record.m_size + kSpareSize);
    }
#else
    static void Poison(char*, char*, std::size_t) {}
    static void Unpoison(const S_Record&) {}
#endif

    std::map<void*, S_Record> m_blocks;
    int m_strays = 0;
    int m_shifted = 0;
    bool m_refuse = false;
};
