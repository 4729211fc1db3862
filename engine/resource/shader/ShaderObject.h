#pragma once

#include <cstdint>
#include <list>

#include "engine/file/FileReader.h"
#include "engine/memory/Allocator.h"
#include "engine/utility/SharedPtr.h"
#include "platform/gpu/GpuShader.h"

namespace Orvin::Resource::ShaderManager {

// A compiled vertex shader, pixel shader or input layout (fetch shader).
class IC_ShaderObject {
public:
    virtual ~IC_ShaderObject() = default;
    // The GPU object held (C_GpuVertexShader, C_GpuPixelShader or
    // C_GpuInputLayout); null when it was not created.
    virtual void* Get() const = 0;
};

// A vertex or pixel shader with its byte code (kept: input layouts are checked
// against the vertex shader's).
template <class T>
class C_ShaderObject : public IC_ShaderObject {
public:
    C_ShaderObject() = default;
    C_ShaderObject(const C_ShaderObject&) = delete;
    C_ShaderObject& operator=(const C_ShaderObject&) = delete;
    ~C_ShaderObject() override {
        if (m_byte_code.m_deleter && m_byte_code.m_data != nullptr) m_byte_code.m_deleter(m_byte_code.m_data);
        m_byte_code.m_deleter = nullptr;
        m_byte_code.m_data = nullptr;
        if (m_shader != nullptr) {
            T* held = m_shader;
            m_shader = nullptr;
            held->Release();
        }
    }
    void* Get() const override { return m_shader; }

    T* m_shader = nullptr;
    File::S_FileData m_byte_code;
};

using C_VertexShaderObject = C_ShaderObject<Platform::Gpu::C_GpuVertexShader>;
using C_PixelShaderObject = C_ShaderObject<Platform::Gpu::C_GpuPixelShader>;

// An input layout collecting its elements until it is built, once, against
// its vertex shader's byte code.
template <>
class C_ShaderObject<Platform::Gpu::C_GpuInputLayout> : public IC_ShaderObject {
public:
    struct S_Element {
        std::uint32_t m_byte_size = 0;
        std::uint32_t m_input_slot = 0;
        Platform::Gpu::S_InputElementDesc m_desc;
        String m_semantic_name;  // the copy m_desc's name points into when the layout is built
    };

    explicit C_ShaderObject(IC_ShaderObject* vertex_shader) : m_vertex_shader(vertex_shader) {}
    C_ShaderObject(const C_ShaderObject&) = delete;
    C_ShaderObject& operator=(const C_ShaderObject&) = delete;
    ~C_ShaderObject() override;
    void* Get() const override { return m_layout; }

    // Appends an element right after the pending ones (offsets packed in the
    // order added). The semantic name is copied.
    void AddInputElement(const char* semantic, std::uint32_t byte_size, Platform::Gpu::eFormat format);
    // Builds the layout from the pending elements; nothing once it exists.
    void CreateInputLayout();

    Platform::Gpu::C_GpuInputLayout* m_layout = nullptr;
    std::list<S_Element, Memory::C_Allocator<S_Element>> m_elements;
    std::uint32_t m_element_count = 0;
    IC_ShaderObject* m_vertex_shader = nullptr;  // not owning
};

using C_InputLayoutObject = C_ShaderObject<Platform::Gpu::C_GpuInputLayout>;

// Loaders take the path without extension and read path + ".cso". The object
// exists even when the file is missing or does not compile; its shader is then null.
Utility::C_SharedPtr<IC_ShaderObject> LoadVertexShader(const char* path);
Utility::C_SharedPtr<IC_ShaderObject> LoadPixelShader(const char* path);
// An input layout with no elements, built later against this vertex shader.
Utility::C_SharedPtr<IC_ShaderObject> CreateFetchShader(const Utility::C_SharedPtr<IC_ShaderObject>& vertex_shader);

}  // namespace Orvin::Resource::ShaderManager
