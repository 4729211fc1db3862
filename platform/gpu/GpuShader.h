#pragma once

// Vertex shaders, pixel shaders and input layouts. A compiled shader object of
// this layer is GLSL 330 core text. A vertex input is named after its semantic
// (POSITION, COLOR, TEXCOORD, NORMAL); a uniform block's name starts with the
// stage that reads it ("VS" or "PS") and ends with its constant-buffer slot
// (VSConstants0, PSConstants1); a sampler's name ends with its texture slot.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gpu/GpuObject.h"
#include "platform/gpu/GpuTypes.h"

namespace Platform {
namespace Gpu {

class C_GpuVertexShader : public C_GpuDeviceChild {
public:
    C_GpuVertexShader(C_GpuDevice* device, std::uint32_t gl_shader);
    std::uint32_t GetGlShader() const { return m_gl_shader; }

private:
    ~C_GpuVertexShader() override;
    std::uint32_t m_gl_shader;
};

class C_GpuPixelShader : public C_GpuDeviceChild {
public:
    C_GpuPixelShader(C_GpuDevice* device, std::uint32_t gl_shader);
    std::uint32_t GetGlShader() const { return m_gl_shader; }

private:
    ~C_GpuPixelShader() override;
    std::uint32_t m_gl_shader;
};

// One element of an input layout, with its semantic name copied.
struct S_GpuLayoutElement {
    std::string m_semantic_name;
    std::uint32_t m_semantic_index = 0;
    eFormat m_format = FORMAT_UNKNOWN;
    std::uint32_t m_input_slot = 0;
    std::uint32_t m_offset = 0;
};

class C_GpuInputLayout : public C_GpuDeviceChild {
public:
    C_GpuInputLayout(C_GpuDevice* device, std::vector<S_GpuLayoutElement> elements);
    const std::vector<S_GpuLayoutElement>& Elements() const { return m_elements; }
    // Names this layout for the whole process; never given to another.
    std::uint64_t Serial() const { return m_serial; }

private:
    ~C_GpuInputLayout() override = default;
    std::vector<S_GpuLayoutElement> m_elements;
    std::uint64_t m_serial = 0;
};

// Whether a vertex input of this name reads the element (semantics compare
// without regard to case; "TEXCOORD" and "TEXCOORD0" both name index 0).
bool MatchesSemantic(const std::string& input_name, const S_GpuLayoutElement& element);

// Vertex attribute layout of a format: component count, GL type, normalised,
// integer; false when the format cannot feed a vertex input.
struct S_GpuVertexFormat {
    std::int32_t m_components;
    std::uint32_t m_gl_type;
    bool m_normalized;
    bool m_integer;
    std::uint32_t m_bytes;
};
bool FindVertexFormat(eFormat format, S_GpuVertexFormat* vertex_format);

// Uniform-block binding point of a constant-buffer slot, or -1 past the slots
// the layer offers. Vertex slot 0 is binding 0, pixel slots 0 and 1 are 1 and 2.
constexpr std::uint32_t kConstantBufferSlots = 4;
std::int32_t VertexConstantBinding(std::uint32_t slot);
std::int32_t PixelConstantBinding(std::uint32_t slot);

}  // namespace Gpu
}  // namespace Platform
