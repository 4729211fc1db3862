/*
 * Serves each request from the first block class large enough for it, and takes anything above
 * 1024 bytes straight from the runtime heap. Both routes put the same header in front of the user
 * data, so Free needs only the pointer: the kind word tells it which route to undo. Large blocks
 * are linked through their headers so that destroying the pool also frees those still in use.
 */
#include "engine/memory/GeneralMemoryPool.h"

#include <cstdlib>
#include <limits>
#include <new>

#include "engine/memory/PoolPoisoning.h"

namespace Orvin::Memory {

IC_GeneralMemoryPool* g_general_memory_pool = nullptr;

C_GeneralMemoryPool::C_GeneralMemoryPool() {
    try {
        // The destructor does not run when the constructor throws, so the catch must free the
        // classes already made; later entries are still null, which delete accepts.
        for (int i = 0; i < kClassCount; ++i) m_pools[i] = new C_MemoryPool(kClassSizes[i], kInitialCount);
    } catch (...) {
        DestroyAll();
        throw;
    }
}

C_GeneralMemoryPool::~C_GeneralMemoryPool() { DestroyAll(); }

void C_GeneralMemoryPool::DestroyAll() {
    for (S_BlockHeader* h = m_large_head; h != nullptr;) {
        auto* next = reinterpret_cast<S_BlockHeader*>(h->m_word2);
        std::free(h);
        h = next;
    }
    m_large_head = nullptr;
    for (int i = kClassCount - 1; i >= 0; --i) {
        delete m_pools[i];
        m_pools[i] = nullptr;
    }
}

void* C_GeneralMemoryPool::Allocate(std::size_t size) {
    for (int i = 0; i < kClassCount; ++i) {
        // 100 bytes take a 128-byte block with its last 28 poisoned; 0 bytes take a 16-byte one.
        if (size <= kClassSizes[i]) {
            void* block = m_pools[i]->Allocate();
            // What the request did not ask for stays out of bounds.
            PoisonPoolBytes(static_cast<unsigned char*>(block) + size, kClassSizes[i] - size);
            return block;
        }
    }
    return AllocateLarge(size);
}

void* C_GeneralMemoryPool::Allocate(std::size_t size, int, int) { return Allocate(size); }

void* C_GeneralMemoryPool::AllocateLarge(std::size_t size) {
    // Keeps the sum below from wrapping round to a tiny block.
    if (size > std::numeric_limits<std::size_t>::max() - kBlockHeaderSize) throw std::bad_alloc();
    auto* header = static_cast<S_BlockHeader*>(std::malloc(size + kBlockHeaderSize));
    if (header == nullptr) throw std::bad_alloc();
    header->m_word0 = kLargeBlockTag;
    header->m_word1 = 0;
    header->m_word2 = reinterpret_cast<std::uintptr_t>(m_large_head);
    header->m_kind = kLargeBlockTag;
    if (m_large_head != nullptr) m_large_head->m_word1 = reinterpret_cast<std::uintptr_t>(header);
    m_large_head = header;
    return UserDataOf(header);
}

void C_GeneralMemoryPool::FreeLarge(S_BlockHeader* header) {
    auto* prev = reinterpret_cast<S_BlockHeader*>(header->m_word1);
    auto* next = reinterpret_cast<S_BlockHeader*>(header->m_word2);
    if (prev != nullptr) prev->m_word2 = header->m_word2;
    if (next != nullptr) next->m_word1 = header->m_word1;
    if (m_large_head == header) m_large_head = next;
    std::free(header);
}

void C_GeneralMemoryPool::Free(void* pointer) {
    // The pointer must come from Allocate and not be null, as the header is read unchecked.
    S_BlockHeader* header = HeaderOf(pointer);
    if (header->m_kind == kLargeBlockTag) {
        FreeLarge(header);
        return;
    }
    reinterpret_cast<C_MemoryPool*>(header->m_word2)->Free(pointer);
}

void C_GeneralMemoryPool::Release() { delete this; }

}  // namespace Orvin::Memory
