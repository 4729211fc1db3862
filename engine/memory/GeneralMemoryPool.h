#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/memory/MemoryPool.h"

namespace Orvin::Memory {

class IC_GeneralMemoryPool {
public:
    virtual ~IC_GeneralMemoryPool() = default;
    virtual void* Allocate(std::size_t size) = 0;
    virtual void* Allocate(std::size_t size, int a, int b) = 0;
    virtual void Free(void* pointer) = 0;
    virtual void Release() = 0;
};

// The one process-wide allocator: seven block pools for requests up to 1 KiB and a
// list of individually allocated large blocks. Not thread-safe: main thread only.
// When the runtime heap refuses memory, Allocate throws std::bad_alloc.
class C_GeneralMemoryPool final : public IC_GeneralMemoryPool {
public:
    static constexpr int kClassCount = 7;
    static constexpr std::uint32_t kClassSizes[kClassCount] = {16, 32, 64, 128, 256, 512, 1024};
    static constexpr std::int32_t kInitialCount = 1000;

    C_GeneralMemoryPool();
    ~C_GeneralMemoryPool() override;
    C_GeneralMemoryPool(const C_GeneralMemoryPool&) = delete;
    C_GeneralMemoryPool& operator=(const C_GeneralMemoryPool&) = delete;

    void* Allocate(std::size_t size) override;
    void* Allocate(std::size_t size, int a, int b) override;
    void Free(void* pointer) override;
    void Release() override;

    // Inspection for tests.
    const C_MemoryPool* GetClass(int index) const { return m_pools[index]; }
    const S_BlockHeader* GetLargeHead() const { return m_large_head; }

private:
    void* AllocateLarge(std::size_t size);
    void FreeLarge(S_BlockHeader* header);
    void DestroyAll();

    C_MemoryPool* m_pools[kClassCount] = {};
    S_BlockHeader* m_large_head = nullptr;
};

// Null before engine start-up and after the pool is released.
extern IC_GeneralMemoryPool* g_general_memory_pool;

}  // namespace Orvin::Memory
