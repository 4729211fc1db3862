/*
 * Turns a parsed static model into GPU buffers, one pair per mesh, and hands them out by mesh
 * index. CreateModelHandle makes an empty handle and BuildModelHandle fills it from the file copy;
 * after that the getters only read it. Each mesh entry owns one reference to every buffer it
 * holds, so entries can be copied and destroyed independently.
 */
#include "engine/resource/model/ModelHandle.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/SafeRelease.h"

namespace Orvin::Resource::ModelManager {

namespace {

void AddReference(Platform::Gpu::C_GpuBuffer* buffer) {
    if (buffer != nullptr) buffer->AddRef();
}

}  // namespace

S_MeshBuffers::S_MeshBuffers(const S_MeshBuffers& other)
    : m_name(other.m_name),
      m_material_name(other.m_material_name),
      m_vertex_buffer(other.m_vertex_buffer),
      m_index_buffer(other.m_index_buffer),
      m_vertex_count(other.m_vertex_count),
      m_index_count(other.m_index_count) {
    // The initialisers copied bare pointers. Without a reference of its own, this copy and the
    // original would both release the same one.
    AddReference(m_vertex_buffer.m_buffer);
    AddReference(m_index_buffer.m_buffer);
}

S_MeshBuffers& S_MeshBuffers::operator=(const S_MeshBuffers& other) {
    if (this == &other) return *this;
    // The new references first, so that assigning a mesh sharing our buffers keeps them.
    AddReference(other.m_vertex_buffer.m_buffer);
    AddReference(other.m_index_buffer.m_buffer);
    D3D11::SafeRelease(m_index_buffer.m_buffer);
    D3D11::SafeRelease(m_vertex_buffer.m_buffer);
    m_name = other.m_name;
    m_material_name = other.m_material_name;
    // The copied pointers take over the references added above; the old ones have been released by
    // now.
    m_vertex_buffer = other.m_vertex_buffer;
    m_index_buffer = other.m_index_buffer;
    m_vertex_count = other.m_vertex_count;
    m_index_count = other.m_index_count;
    return *this;
}

S_MeshBuffers::~S_MeshBuffers() {
    D3D11::SafeRelease(m_index_buffer.m_buffer);
    D3D11::SafeRelease(m_vertex_buffer.m_buffer);
}

C_ModelHandle::~C_ModelHandle() {
    m_materials.clear();
    // Destroying the entries releases their buffer references.
    m_meshes.clear();
}

// Adds no reference for the caller, so the pointer is borrowed from the mesh entry. A negative
// index would turn into a huge one in the cast.
Platform::Gpu::C_GpuBuffer* C_ModelHandle::GetVertexBuffer(std::int32_t mesh) const {
    return m_meshes[static_cast<std::size_t>(mesh)].m_vertex_buffer.m_buffer;
}

Platform::Gpu::C_GpuBuffer* C_ModelHandle::GetIndexBuffer(std::int32_t mesh) const {
    return m_meshes[static_cast<std::size_t>(mesh)].m_index_buffer.m_buffer;
}

std::uint32_t C_ModelHandle::GetVertexCount(std::int32_t mesh) const {
    return m_meshes[static_cast<std::size_t>(mesh)].m_vertex_count;
}

std::uint32_t C_ModelHandle::GetIndexCount(std::int32_t mesh) const {
    return m_meshes[static_cast<std::size_t>(mesh)].m_index_count;
}

// Compares names on each call and returns a pointer into m_materials, which stays good only while
// that vector is unchanged.
const S_Material* C_ModelHandle::FindMaterial(std::int32_t mesh) const {
    const String& name = m_meshes[static_cast<std::size_t>(mesh)].m_material_name;
    for (const S_Material& material : m_materials)
        if (material.m_name == name) return &material;
    return nullptr;
}

ModelHandlePtr CreateModelHandle(const StaticModelDataPtr& data) {
    Utility::C_SharedPtr<C_ModelHandle> handle = Utility::MakeShared<C_ModelHandle>();
    BuildModelHandle(*handle, data);
    return handle;
}

// Expects a fresh handle, since materials are appended to those already there. Empty data leaves
// the handle as it was.
void BuildModelHandle(C_ModelHandle& handle, const StaticModelDataPtr& data) {
    if (!data) return;
    // Sized once and filled in place, so mesh j here is mesh j of the parsed data.
    handle.m_meshes.resize(data->m_meshes.size());
    for (std::size_t j = 0; j < data->m_meshes.size(); ++j) {
        const Model::Custom::S_Mesh& mesh = data->m_meshes[j];
        S_MeshBuffers& buffers = handle.m_meshes[j];
        buffers.m_name = mesh.m_name;
        buffers.m_material_name = mesh.m_material_name;
        // Sizes fit 32 bits: the parser took every count from a file of at most 4 GB.
        const std::uint32_t vertex_bytes =
            static_cast<std::uint32_t>(mesh.m_vertices.size() * sizeof(Model::Custom::S_ModelVertex));
        // For example, 24 vertices and 36 indices take 24 * 32 = 768 and 36 * 4 = 144 bytes.
        const std::uint32_t index_bytes = static_cast<std::uint32_t>(mesh.m_indices.size() * sizeof(std::uint32_t));
        buffers.m_vertex_buffer.m_capacity = vertex_bytes;
        if (vertex_bytes > 0)
            D3D11::CreateBuffer(&buffers.m_vertex_buffer.m_buffer, vertex_bytes, Platform::Gpu::USAGE_DEFAULT,
                                Platform::Gpu::BIND_VERTEX_BUFFER, 0, mesh.m_vertices.data());
        buffers.m_vertex_count = static_cast<std::uint32_t>(mesh.m_vertices.size());
        buffers.m_index_buffer.m_capacity = index_bytes;
        if (index_bytes > 0)
            D3D11::CreateBuffer(&buffers.m_index_buffer.m_buffer, index_bytes, Platform::Gpu::USAGE_DEFAULT,
                                Platform::Gpu::BIND_INDEX_BUFFER, 0, mesh.m_indices.data());
        buffers.m_index_count = static_cast<std::uint32_t>(mesh.m_indices.size());
    }
    for (const S_Material& material : data->m_materials) handle.m_materials.push_back(material);
}

ModelHandlePtr LoadBackgroundModel() {
    String path("data/model/background");
    path += ".smdl";
    StaticModelDataPtr data = Model::Custom::LoadStaticModelData(path.c_str());
    ModelHandlePtr model = CreateModelHandle(data);
    // The handle is already built, so the file copy is no longer needed here.
    data.Reset();
    return model;
}

}  // namespace Orvin::Resource::ModelManager
