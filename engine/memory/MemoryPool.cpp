/*
 * Keeps blocks of one size on two doubly linked lists, free and used, threaded through the block
 * headers. Allocate moves the head of the free list to the head of the used list and Free moves a
 * block back, so neither searches, and the block freed last is handed out first. User data is
 * poisoned while its block is free; the header stays outside the poisoned range because the links
 * are needed in both states.
 */
#include "engine/memory/MemoryPool.h"

#include <cstdlib>
#include <new>

#include "engine/memory/PoolPoisoning.h"

namespace Orvin::Memory {

namespace {

S_BlockHeader* NextOf(S_BlockHeader* h) { return reinterpret_cast<S_BlockHeader*>(h->m_word0); }
S_BlockHeader* PrevOf(S_BlockHeader* h) { return reinterpret_cast<S_BlockHeader*>(h->m_word1); }
void SetNext(S_BlockHeader* h, S_BlockHeader* n) { h->m_word0 = reinterpret_cast<std::uintptr_t>(n); }
void SetPrev(S_BlockHeader* h, S_BlockHeader* p) { h->m_word1 = reinterpret_cast<std::uintptr_t>(p); }

std::size_t ChainLength(S_BlockHeader* head) {
    std::size_t n = 0;
    for (; head != nullptr; head = NextOf(head)) ++n;
    return n;
}

}  // namespace

C_MemoryPool::C_MemoryPool(std::uint32_t block_size, std::int32_t initial_count)
    : m_block_size(block_size) {
    m_free_head = CreateBlocks(initial_count);
}

C_MemoryPool::~C_MemoryPool() {
    FreeChain(m_used_head);
    FreeChain(m_free_head);
}

// Obtains count + 1 blocks chained in allocation order.
S_BlockHeader* C_MemoryPool::CreateBlocks(std::int32_t count) {
    S_BlockHeader* first = nullptr;
    S_BlockHeader* last = nullptr;
    // Widened before adding 1, so the largest count cannot overflow. A negative count acts as 0,
    // so at least one block results and Allocate always has a head to take; a refill of 64 yields
    // 65.
    const std::int64_t total = static_cast<std::int64_t>(count < 0 ? 0 : count) + 1;
    for (std::int64_t i = 0; i < total; ++i) {
        auto* block = static_cast<S_BlockHeader*>(std::malloc(kBlockHeaderSize + m_block_size));
        if (block == nullptr) {
            // Each finished block is already linked and ends in null, so the partial chain can be
            // walked. The pool's own lists are untouched.
            FreeChain(first);
            throw std::bad_alloc();
        }
        SetNext(block, nullptr);
        SetPrev(block, last);
        block->m_word2 = reinterpret_cast<std::uintptr_t>(this);
        block->m_kind = kPoolBlockKind;
        PoisonPoolBytes(UserDataOf(block), m_block_size);
        if (last != nullptr) SetNext(last, block);
        if (first == nullptr) first = block;
        last = block;
    }
    return first;
}

void C_MemoryPool::FreeChain(S_BlockHeader* head) {
    while (head != nullptr) {
        S_BlockHeader* next = NextOf(head);
        // The method is static, so the block size comes from the owner stored in the header; that
        // pool must still be alive.
        const auto* pool = reinterpret_cast<const C_MemoryPool*>(head->m_word2);
        UnpoisonPoolBytes(UserDataOf(head), pool->m_block_size);
        std::free(head);
        head = next;
    }
}

void* C_MemoryPool::Allocate() {
    if (m_free_head == nullptr) m_free_head = CreateBlocks(kRefillCount);
    S_BlockHeader* block = m_free_head;
    m_free_head = NextOf(block);
    if (m_free_head != nullptr) SetPrev(m_free_head, nullptr);

    // The free list's next link was read above, because the used list reuses the same two words.
    SetPrev(block, nullptr);
    SetNext(block, m_used_head);
    if (m_used_head != nullptr) SetPrev(m_used_head, block);
    m_used_head = block;
    UnpoisonPoolBytes(UserDataOf(block), m_block_size);
    return UserDataOf(block);
}

void* C_MemoryPool::Allocate(int, int) { return Allocate(); }

void C_MemoryPool::Free(void* pointer) {
    S_BlockHeader* block = HeaderOf(pointer);
    PoisonPoolBytes(pointer, m_block_size);
    S_BlockHeader* next = NextOf(block);
    S_BlockHeader* prev = PrevOf(block);
    // The head has no previous block, so removing it moves m_used_head instead of patching a
    // neighbour.
    if (m_used_head == block) m_used_head = next;
    if (prev != nullptr) SetNext(prev, next);
    if (next != nullptr) SetPrev(next, prev);

    if (m_free_head != nullptr) SetPrev(m_free_head, block);
    SetNext(block, m_free_head);
    SetPrev(block, nullptr);
    m_free_head = block;
}

std::size_t C_MemoryPool::CountFreeBlocks() const { return ChainLength(m_free_head); }
std::size_t C_MemoryPool::CountUsedBlocks() const { return ChainLength(m_used_head); }

}  // namespace Orvin::Memory
