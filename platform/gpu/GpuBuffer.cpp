/*
 * Creates and frees GPU buffers and tracks where their contents lie at the moment. A dynamic
 * buffer takes its storage from the pool if the device has buffer storage; any other gets a GL
 * buffer of its own. m_source_name and m_source_offset start at that place and move with
 * SetStorage and SetStreamSource, while the destructor goes by m_storage or m_gl_name, whichever
 * the buffer was made with. ReadBufferData follows the source pair.
 */
#include "platform/gpu/GpuBuffer.h"

#include "platform/gpu/GpuCallLog.h"
#include "platform/gpu/GpuDevice.h"
#include "platform/gpu/GpuInternal.h"

namespace Platform {
namespace Gpu {

namespace {

// The rules a buffer description must keep; a description that breaks one is
// refused, as the engine's callers expect.
bool IsValidBufferDesc(const S_BufferDesc& desc, const S_SubresourceData* initial_data) {
    const std::uint32_t known_binds = BIND_VERTEX_BUFFER | BIND_INDEX_BUFFER | BIND_CONSTANT_BUFFER;
    if (desc.m_byte_width == 0 || desc.m_bind_flags == 0 || (desc.m_bind_flags & ~known_binds) != 0) return false;
    // A constant buffer may have no other bind flag and needs a multiple of 16 bytes, up to 65536:
    // 80 passes, 72 does not.
    if ((desc.m_bind_flags & BIND_CONSTANT_BUFFER) != 0 &&
        (desc.m_bind_flags != BIND_CONSTANT_BUFFER || desc.m_byte_width % 16 != 0 || desc.m_byte_width > 65536)) {
        return false;
    }
    // Initial data with a null pointer counts as none, which is enough to refuse an immutable
    // buffer.
    const bool has_data = initial_data != nullptr && initial_data->m_data != nullptr;
    switch (desc.m_usage) {
        case USAGE_DEFAULT:
            return desc.m_cpu_access_flags == 0;
        case USAGE_IMMUTABLE:
            return desc.m_cpu_access_flags == 0 && has_data;
        case USAGE_DYNAMIC:
            return desc.m_cpu_access_flags == CPU_ACCESS_WRITE;
        default:
            return false;
    }
}

}  // namespace

GpuResult C_GpuDevice::CreateBuffer(const S_BufferDesc* desc, const S_SubresourceData* initial_data,
                                    C_GpuBuffer** buffer) {
    // Cleared first, so a failed call leaves the caller with a null pointer.
    if (buffer != nullptr) *buffer = nullptr;
    if (desc == nullptr || !IsValidBufferDesc(*desc, initial_data)) {
        LogGpuCall(CALL_CREATE_BUFFER, nullptr, desc != nullptr ? desc->m_byte_width : 0);
        return GPU_E_INVALIDARG;
    }
    // With no place for the result the call only checks the description: a valid one gives
    // GPU_FALSE and nothing is created.
    if (buffer == nullptr) return GPU_FALSE;
    MakeCurrent();
    const void* data = initial_data != nullptr ? initial_data->m_data : nullptr;
    if (desc->m_usage == USAGE_DYNAMIC && m_state->m_buffer_storage) {
        S_GpuStorage storage;
        if (!m_state->m_storage_pool.Acquire(desc->m_byte_width, data, &storage)) {
            LogGpuCall(CALL_CREATE_BUFFER, nullptr, desc->m_byte_width);
            return GPU_E_OUTOFMEMORY;
        }
        *buffer = new C_GpuBuffer(this, *desc, storage);
        LogGpuCall(CALL_CREATE_BUFFER, *buffer, desc->m_byte_width);
        return GPU_OK;
    }
    // Old errors are dropped so that the glGetError below speaks for this allocation alone.
    ClearGlErrors();
    GLuint name = 0;
    glGenBuffers(1, &name);
    // The copy target is used so that the vertex, index and uniform bindings stay as they are.
    glBindBuffer(GL_COPY_WRITE_BUFFER, name);
    glBufferData(GL_COPY_WRITE_BUFFER, desc->m_byte_width, data,
                 desc->m_usage == USAGE_DYNAMIC ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &name);
        LogGpuCall(CALL_CREATE_BUFFER, nullptr, desc->m_byte_width);
        return GPU_E_OUTOFMEMORY;
    }
    *buffer = new C_GpuBuffer(this, *desc, name);
    LogGpuCall(CALL_CREATE_BUFFER, *buffer, desc->m_byte_width);
    return GPU_OK;
}

C_GpuBuffer::C_GpuBuffer(C_GpuDevice* device, const S_BufferDesc& desc, std::uint32_t gl_name)
    : C_GpuResource(device), m_desc(desc), m_gl_name(gl_name), m_source_name(gl_name) {}

C_GpuBuffer::C_GpuBuffer(C_GpuDevice* device, const S_BufferDesc& desc, const S_GpuStorage& storage)
    : C_GpuResource(device), m_desc(desc), m_storage(storage), m_source_name(storage.m_name) {}

C_GpuBuffer::~C_GpuBuffer() {
    S_GpuDeviceState& state = m_device->State();
    if (IsPersistent()) {
        // Draws still queued may read it: the pool hands it out again only
        // once they are done.
        state.m_storage_pool.Retire(m_storage);
        return;
    }
    m_device->MakeCurrent();
    GLuint name = m_gl_name;
    if (m_mapped) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        glUnmapBuffer(GL_COPY_WRITE_BUFFER);
        glBindBuffer(GL_COPY_WRITE_BUFFER, 0);
    }
    // GL may give a deleted name out again, so the tracked state must not go on holding it.
    ForgetGlBuffer(state.m_gl, name);
    glDeleteBuffers(1, &name);
}

// Overwrites this buffer's record of its old storage without retiring it, so a caller must deal
// with the old one first.
void C_GpuBuffer::SetStorage(const S_GpuStorage& storage) {
    m_storage = storage;
    m_source_name = storage.m_name;
    m_source_offset = 0;
}

// Redirects reads only: m_gl_name and m_storage stay as they were, so the destructor still frees
// the buffer's own memory and not the stream's.
void C_GpuBuffer::SetStreamSource(std::uint32_t gl_name, std::uint32_t offset) {
    m_source_name = gl_name;
    m_source_offset = offset;
}

void C_GpuBuffer::GetDesc(S_BufferDesc* desc) const {
    if (desc != nullptr) *desc = m_desc;
}

GpuResult ReadBufferData(C_GpuBuffer* buffer, std::vector<std::uint8_t>* data) {
    if (buffer == nullptr || data == nullptr || buffer->IsMapped()) return GPU_E_INVALIDARG;
    S_BufferDesc desc;
    buffer->GetDesc(&desc);
    C_GpuDevice* device = nullptr;
    buffer->GetDevice(&device);
    device->MakeCurrent();
    data->assign(desc.m_byte_width, 0);
    glBindBuffer(GL_COPY_READ_BUFFER, buffer->GetGlName());
    // Reads at the current source, so an offset of 256 and a width of 64 fetch bytes 256 to 319.
    glGetBufferSubData(GL_COPY_READ_BUFFER, buffer->GetGlOffset(), desc.m_byte_width, data->data());
    glBindBuffer(GL_COPY_READ_BUFFER, 0);
    device->Release();
    return GPU_OK;
}

}  // namespace Gpu
}  // namespace Platform
