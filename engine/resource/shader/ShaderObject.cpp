/*
 * Loads shader byte code from files, creates the GPU shaders, and builds input layouts in stages.
 * The vertex and pixel loaders share LoadShader and differ only in the device call they pass in. A
 * layout starts in CreateFetchShader, collects elements through AddInputElement, and is built by
 * CreateInputLayout from the vertex shader's byte code. Failure shows as a null Get() on an object
 * that still exists.
 */
#include "engine/resource/shader/ShaderObject.h"

#include <cstdlib>
#include <cstring>

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"
#include "engine/utility/DebugPrint.h"

namespace Orvin::Resource::ShaderManager {

using namespace Platform::Gpu;

namespace {

constexpr std::size_t kPathBufferSize = 256;
constexpr char kExtension[] = ".cso";

// path + ".cso" into the buffer; false when the whole does not fit, so no
// shortened path is ever opened in its place.
bool MakeShaderPath(const char* path, char (&buffer)[kPathBufferSize]) {
    if (path == nullptr) return false;
    const std::size_t length = std::strlen(path);
    // sizeof counts the terminator, so the extension takes 5 bytes and the longest path that fits
    // has 251 characters.
    if (length + sizeof(kExtension) > kPathBufferSize) return false;
    std::memcpy(buffer, path, length);
    std::memcpy(buffer + length, kExtension, sizeof(kExtension));
    return true;
}

// Reads the file whole into the runtime heap; the object owns the bytes.
File::S_FileData ReadByteCode(const char* path) {
    char full_path[kPathBufferSize];
    if (!MakeShaderPath(path, full_path)) {
        DebugPrint("shader path too long: %s\n", path);
        return File::S_FileData();
    }
    File::C_FileReader reader;
    reader.Open(full_path);
    // The two functions are a pair: bytes taken with malloc must go back through free.
    File::S_FileData data = reader.ReadAllWith([](std::size_t size, std::size_t count) { return std::malloc(size * count); },
                                               [](void* pointer) { std::free(pointer); });
    reader.Close();
    return data;
}

template <class T, class Create>
Utility::C_SharedPtr<IC_ShaderObject> LoadShader(const char* path, Create create) {
    Utility::C_SharedPtr<C_ShaderObject<T>> object = Utility::MakeShared<C_ShaderObject<T>>();
    object->m_byte_code = ReadByteCode(path);
    C_GpuDevice* device = D3D11::g_device != nullptr ? D3D11::g_device->m_device : nullptr;
    // Without a device the object still keeps its byte code, and m_shader stays null.
    if (device != nullptr) create(device, object->m_byte_code, &object->m_shader);
    return Utility::C_SharedPtr<IC_ShaderObject>(object);
}

}  // namespace

Utility::C_SharedPtr<IC_ShaderObject> LoadVertexShader(const char* path) {
    return LoadShader<C_GpuVertexShader>(path, [](C_GpuDevice* device, const File::S_FileData& code, C_GpuVertexShader** shader) {
        device->CreateVertexShader(code.m_data, code.m_size, nullptr, shader);
    });
}

Utility::C_SharedPtr<IC_ShaderObject> LoadPixelShader(const char* path) {
    return LoadShader<C_GpuPixelShader>(path, [](C_GpuDevice* device, const File::S_FileData& code, C_GpuPixelShader** shader) {
        device->CreatePixelShader(code.m_data, code.m_size, nullptr, shader);
    });
}

Utility::C_SharedPtr<IC_ShaderObject> CreateFetchShader(const Utility::C_SharedPtr<IC_ShaderObject>& vertex_shader) {
    // Only the plain pointer is passed on, so the caller must keep the vertex shader alive until
    // CreateInputLayout has run.
    return Utility::C_SharedPtr<IC_ShaderObject>(Utility::MakeShared<C_InputLayoutObject>(vertex_shader.Get()));
}

C_ShaderObject<C_GpuInputLayout>::~C_ShaderObject() {
    m_elements.clear();
    D3D11::SafeRelease(m_layout);
}

void C_ShaderObject<C_GpuInputLayout>::AddInputElement(const char* semantic, std::uint32_t byte_size, eFormat format) {
    // The offset is the sum of the sizes added so far: elements of 12, 8 and 12 bytes land at 0,
    // 12 and 20.
    std::uint32_t offset = 0;
    for (const S_Element& element : m_elements) {
        if (element.m_input_slot == 0) offset += element.m_byte_size;
    }
    S_Element element;
    element.m_byte_size = byte_size;
    element.m_input_slot = 0;
    element.m_semantic_name = semantic != nullptr ? semantic : "";
    // Left null until the layout is built: moving the element into the list can move the
    // characters of a short name, and a pointer taken now would dangle.
    element.m_desc.m_semantic_name = nullptr;
    element.m_desc.m_semantic_index = 0;
    element.m_desc.m_format = format;
    element.m_desc.m_input_slot = 0;
    element.m_desc.m_aligned_byte_offset = offset;
    element.m_desc.m_input_slot_class = INPUT_PER_VERTEX_DATA;
    element.m_desc.m_instance_data_step_rate = 0;
    m_elements.push_back(std::move(element));
    ++m_element_count;
}

void C_ShaderObject<C_GpuInputLayout>::CreateInputLayout() {
    if (m_layout != nullptr) return;
    Vector<S_InputElementDesc> descs;
    descs.reserve(m_elements.size());
    for (const S_Element& element : m_elements) {
        descs.push_back(element.m_desc);
        // The list elements stay in place until the clear below, so these name pointers hold for
        // the device call.
        descs.back().m_semantic_name = element.m_semantic_name.c_str();
    }
    // Null when there is no vertex shader or the object is of another kind; the device then gets
    // no byte code.
    const auto* vertex_shader = dynamic_cast<const C_VertexShaderObject*>(m_vertex_shader);
    C_GpuDevice* device = D3D11::g_device != nullptr ? D3D11::g_device->m_device : nullptr;
    if (device != nullptr) {
        device->CreateInputLayout(descs.data(), static_cast<std::uint32_t>(descs.size()),
                                  vertex_shader != nullptr ? vertex_shader->m_byte_code.m_data : nullptr,
                                  vertex_shader != nullptr ? vertex_shader->m_byte_code.m_size : 0, &m_layout);
    }
    // m_layout is also null here when there was no device to ask.
    if (m_layout == nullptr) DebugPrint("input layout does not match its vertex shader\n");
    // Dropped whether or not the layout was created, so another attempt after a failure must add
    // all elements again, with offsets starting from 0.
    m_elements.clear();
    m_element_count = 0;
}

}  // namespace Orvin::Resource::ShaderManager
