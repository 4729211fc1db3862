#include "platform/gpu/GpuStorage.h"

#include <algorithm>

namespace Platform {
namespace Gpu {

namespace {

constexpr GLbitfield kStorageFlags = GL_MAP_WRITE_BIT | GL_MAP_PERSISTENT_BIT | GL_MAP_COHERENT_BIT;

// How many storages of one size may be in flight before the pool waits for
// the GPU instead of making more: a few frames' worth, bounded in bytes.
constexpr std::uint32_t kMinStoragesPerSize = 4;
constexpr std::uint64_t kBytesPerSize = 32u << 20;

// Frames the GPU may run behind before the end of a frame waits for it (what
// a Direct3D driver allows by default): the storage in flight stays bounded.
constexpr std::size_t kFramesInFlight = 3;

// One block of constant data; a constant buffer is at most 64 KiB.
constexpr std::uint32_t kUniformBlockSize = 1u << 20;

}  // namespace

C_GpuStoragePool::S_SizeClass& C_GpuStoragePool::ClassOf(std::uint32_t size) {
    for (S_SizeClass& size_class : m_classes) {
        if (size_class.m_size == size) return size_class;
    }
    m_classes.emplace_back();
    m_classes.back().m_size = size;
    return m_classes.back();
}

bool C_GpuStoragePool::Create(std::uint32_t size, const void* initial_data, S_GpuStorage* storage) {
    GLuint name = 0;
    glGenBuffers(1, &name);
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferStorage(GL_COPY_WRITE_BUFFER, size, initial_data, kStorageFlags);
    void* data = glMapBufferRange(GL_COPY_WRITE_BUFFER, 0, size, kStorageFlags);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (data == nullptr) {
        glDeleteBuffers(1, &name);
        return false;
    }
    storage->m_name = name;
    storage->m_data = static_cast<std::uint8_t*>(data);
    storage->m_size = size;
    storage->m_epoch = 0;
    return true;
}

bool C_GpuStoragePool::Acquire(std::uint32_t size, const void* initial_data, S_GpuStorage* storage) {
    S_SizeClass& size_class = ClassOf(size);
    if (initial_data == nullptr && !size_class.m_retired.empty()) {
        // Only what the fences said at the end of a frame counts here: asking
        // them now would make a threaded driver catch up first.
        const std::uint64_t epoch = size_class.m_retired.front().m_epoch;
        const std::uint64_t limit = std::max<std::uint64_t>(kMinStoragesPerSize, kBytesPerSize / size);
        const bool ready = epoch <= m_completed;
        if (!ready && size_class.m_count >= limit) WaitFor(epoch);
        if (ready || size_class.m_count >= limit) {
            *storage = size_class.m_retired.front();
            size_class.m_retired.pop_front();
            return true;
        }
    }
    if (!Create(size, initial_data, storage)) return false;
    ++size_class.m_count;
    return true;
}

void C_GpuStoragePool::Retire(S_GpuStorage& storage) {
    if (storage.m_name == 0) return;
    storage.m_epoch = m_epoch;
    m_retired_in_epoch = true;
    ClassOf(storage.m_size).m_retired.push_back(storage);
    storage = S_GpuStorage();
}

void C_GpuStoragePool::EndEpoch() {
    if (m_retired_in_epoch) {
        m_fences.push_back(S_Fence{m_epoch, glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0)});
        ++m_epoch;
        m_retired_in_epoch = false;
    }
    PollFences();
    if (m_fences.size() > kFramesInFlight) WaitFor(m_fences[m_fences.size() - 1 - kFramesInFlight].m_epoch);
}

// Asks the fences still pending, oldest first, without waiting.
void C_GpuStoragePool::PollFences() {
    while (!m_fences.empty()) {
        const GLenum status = glClientWaitSync(m_fences.front().m_sync, 0, 0);
        if (status != GL_ALREADY_SIGNALED && status != GL_CONDITION_SATISFIED) break;
        m_completed = m_fences.front().m_epoch;
        glDeleteSync(m_fences.front().m_sync);
        m_fences.pop_front();
    }
}

void C_GpuStoragePool::WaitFor(std::uint64_t epoch) {
    if (epoch >= m_epoch) EndEpoch();
    while (epoch > m_completed && !m_fences.empty()) {
        const GLenum status = glClientWaitSync(m_fences.front().m_sync, GL_SYNC_FLUSH_COMMANDS_BIT, 1000000000u);
        if (status == GL_TIMEOUT_EXPIRED) continue;
        // Signalled, or the wait failed (a lost context): nothing more to wait for.
        m_completed = m_fences.front().m_epoch;
        glDeleteSync(m_fences.front().m_sync);
        m_fences.pop_front();
    }
}

void C_GpuStoragePool::Release() {
    for (S_SizeClass& size_class : m_classes) {
        for (S_GpuStorage& storage : size_class.m_retired) glDeleteBuffers(1, &storage.m_name);
    }
    m_classes.clear();
    for (S_Fence& fence : m_fences) glDeleteSync(fence.m_sync);
    m_fences.clear();
}

bool C_GpuUniformStream::Write(C_GpuStoragePool& pool, const void* data, std::uint32_t size, GLuint* name,
                               std::uint32_t* offset) {
    if (size == 0 || size > kUniformBlockSize) return false;
    std::uint32_t start = (m_used + m_alignment - 1) / m_alignment * m_alignment;
    if (m_block.m_name == 0 || start + size > m_block.m_size) {
        pool.Retire(m_block);
        if (!pool.Acquire(kUniformBlockSize, nullptr, &m_block)) return false;
        start = 0;
    }
    std::copy(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size,
              m_block.m_data + start);
    m_used = start + size;
    *name = m_block.m_name;
    *offset = start;
    return true;
}

void C_GpuUniformStream::Release(C_GpuStoragePool& pool) {
    pool.Retire(m_block);
    m_used = 0;
}

}  // namespace Gpu
}  // namespace Platform
