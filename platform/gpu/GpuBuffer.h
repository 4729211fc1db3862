#pragma once

#include <cstdint>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuStorage.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

// A vertex, index or constant buffer. Its contents are where a draw reads
// them: its own GL buffer, or, for a dynamic buffer in persistently mapped
// storage, the storage it has now (a discard moves it to another), or, for a
// constant buffer updated whole, the range of the device's constant stream
// the last update went to.
class C_GpuBuffer : public C_GpuResource {
public:
    eResourceDimension GetDimension() const override { return RESOURCE_DIMENSION_BUFFER; }
    void GetDesc(S_BufferDesc* desc) const;
    const S_BufferDesc& Desc() const { return m_desc; }

    // The GL buffer and offset that hold the contents now.
    std::uint32_t GetGlName() const { return m_source_name; }
    std::uint32_t GetGlOffset() const { return m_source_offset; }
    std::uint32_t OwnGlName() const { return m_gl_name; }
    bool IsMapped() const { return m_mapped; }
    void SetMapped(bool mapped) { m_mapped = mapped; }

    // Persistently mapped storage (dynamic buffers, where the driver has it).
    bool IsPersistent() const { return m_storage.m_name != 0; }
    S_GpuStorage& Storage() { return m_storage; }
    // Moves the contents to another storage (a discard).
    void SetStorage(const S_GpuStorage& storage);
    // The contents were written to a range of the constant stream.
    void SetStreamSource(std::uint32_t gl_name, std::uint32_t offset);

    C_GpuBuffer(C_GpuDevice* device, const S_BufferDesc& desc, std::uint32_t gl_name);
    C_GpuBuffer(C_GpuDevice* device, const S_BufferDesc& desc, const S_GpuStorage& storage);

private:
    ~C_GpuBuffer() override;

    S_BufferDesc m_desc;
    std::uint32_t m_gl_name = 0;  // its own GL buffer, 0 with persistent storage
    S_GpuStorage m_storage;
    std::uint32_t m_source_name = 0;
    std::uint32_t m_source_offset = 0;
    bool m_mapped = false;
};

// The buffer's contents as the GPU holds them (tests).
GpuResult ReadBufferData(C_GpuBuffer* buffer, std::vector<std::uint8_t>* data);

}  // namespace Gpu
}  // namespace Platform
