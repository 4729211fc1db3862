#pragma once

#include <cstddef>
#include <cstdint>

namespace Orvin::Memory {

// Every block handed out by the general pool carries this header in front of its
// user data. Four words keep the user data 16-byte aligned on 64-bit targets.
// Word 3 (just in front of the data) tells pool blocks and large blocks apart, so
// the distinction never depends on what address values a link may take.
struct S_BlockHeader {
    std::uintptr_t m_word0;  // pool: next link; large: the tag
    std::uintptr_t m_word1;  // pool: previous link; large: previous (newer) block
    std::uintptr_t m_word2;  // pool: owning C_MemoryPool; large: next (older) block
    std::uintptr_t m_kind;   // kPoolBlockKind or kLargeBlockTag
};

constexpr std::uintptr_t kLargeBlockTag = 0xDEADC0DEu;
constexpr std::uintptr_t kPoolBlockKind = 0x9001B10Cu;
constexpr std::size_t kBlockHeaderSize = sizeof(S_BlockHeader);
static_assert(kBlockHeaderSize % 16 == 0, "user data must stay 16-byte aligned");

inline S_BlockHeader* HeaderOf(void* user) {
    return reinterpret_cast<S_BlockHeader*>(static_cast<unsigned char*>(user) - kBlockHeaderSize);
}
inline void* UserDataOf(S_BlockHeader* header) {
    return reinterpret_cast<unsigned char*>(header) + kBlockHeaderSize;
}

class IC_MemoryPool {
public:
    virtual ~IC_MemoryPool() = default;
    virtual void* Allocate() = 0;
    virtual void* Allocate(int a, int b) = 0;
    virtual void Free(void* pointer) = 0;
};

// One size class: a free list and a used list of individually heap-allocated
// blocks. Blocks go back to the runtime heap only when the pool is destroyed.
class C_MemoryPool final : public IC_MemoryPool {
public:
    C_MemoryPool(std::uint32_t block_size, std::int32_t initial_count);
    ~C_MemoryPool() override;
    C_MemoryPool(const C_MemoryPool&) = delete;
    C_MemoryPool& operator=(const C_MemoryPool&) = delete;

    void* Allocate() override;
    void* Allocate(int a, int b) override;
    void Free(void* pointer) override;

    std::uint32_t GetBlockSize() const { return m_block_size; }
    // Inspection for tests: lengths of the two lists.
    std::size_t CountFreeBlocks() const;
    std::size_t CountUsedBlocks() const;

    static constexpr std::int32_t kRefillCount = 64;

private:
    S_BlockHeader* CreateBlocks(std::int32_t count);
    static void FreeChain(S_BlockHeader* head);

    std::uint32_t m_block_size;
    S_BlockHeader* m_free_head = nullptr;
    S_BlockHeader* m_used_head = nullptr;
};

}  // namespace Orvin::Memory
