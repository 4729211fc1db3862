#pragma once

// Buffer storage that stays mapped for the device's life (immutable storage,
// persistent and coherent), so writing a dynamic buffer or a constant block
// needs no GL call. A storage the GPU may still read is never written again:
// it is retired, and handed out anew only once a fence shows that every draw
// issued before its retirement has finished. Fences are set and asked once
// per frame (and when the pool has to wait), so a threaded GL driver is not
// made to catch up in the middle of a frame.

#include <epoxy/gl.h>

#include <cstdint>
#include <deque>
#include <vector>

namespace Platform {
namespace Gpu {

struct S_GpuStorage {
    GLuint m_name = 0;
    std::uint8_t* m_data = nullptr;
    std::uint32_t m_size = 0;
    std::uint64_t m_epoch = 0;  // the epoch it was retired in
};

class C_GpuStoragePool {
public:
    // Storage of the size: a retired one the GPU is done with, else a new one
    // (with the initial contents when given). False when GL cannot make it.
    bool Acquire(std::uint32_t size, const void* initial_data, S_GpuStorage* storage);
    // The GPU may still read the storage: it is reused after this epoch's fence.
    void Retire(S_GpuStorage& storage);
    // Ends the frame's epoch with a fence when anything was retired in it,
    // and learns which earlier ones the GPU has finished.
    void EndEpoch();
    // Deletes every storage and fence (the context is going away).
    void Release();

private:
    struct S_SizeClass {
        std::uint32_t m_size = 0;
        std::uint32_t m_count = 0;  // made, in use or retired
        std::deque<S_GpuStorage> m_retired;
    };

    S_SizeClass& ClassOf(std::uint32_t size);
    void PollFences();
    void WaitFor(std::uint64_t epoch);
    bool Create(std::uint32_t size, const void* initial_data, S_GpuStorage* storage);

    struct S_Fence {
        std::uint64_t m_epoch;
        GLsync m_sync;
    };

    std::uint64_t m_epoch = 1;
    std::uint64_t m_completed = 0;
    bool m_retired_in_epoch = false;
    std::deque<S_Fence> m_fences;
    std::vector<S_SizeClass> m_classes;
};

// Constant blocks written one after another into pooled storage; each write
// gets its own range, so a draw still queued keeps reading what it was given.
class C_GpuUniformStream {
public:
    // Copies the block; the range it went to is where a draw reads it.
    bool Write(C_GpuStoragePool& pool, const void* data, std::uint32_t size, GLuint* name,
               std::uint32_t* offset);
    void SetAlignment(std::uint32_t alignment) { m_alignment = alignment > 0 ? alignment : 1; }
    // Hands the current block back to the pool.
    void Release(C_GpuStoragePool& pool);

private:
    S_GpuStorage m_block;
    std::uint32_t m_used = 0;
    std::uint32_t m_alignment = 256;
};

}  // namespace Gpu
}  // namespace Platform
