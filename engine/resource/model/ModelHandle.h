#pragma once

#include <cstdint>

#include "engine/d3d11/GeneralBuffer.h"
#include "engine/memory/Allocator.h"
#include "engine/resource/model/StaticModelData.h"
#include "engine/utility/SharedPtr.h"

namespace Orvin::Resource::ModelManager {

using Model::Custom::S_Material;

// One mesh on the GPU. A copy shares the GPU buffers (a reference each).
struct S_MeshBuffers {
    S_MeshBuffers() = default;
    S_MeshBuffers(const S_MeshBuffers& other);
    S_MeshBuffers& operator=(const S_MeshBuffers& other);
    ~S_MeshBuffers();

    String m_name;
    String m_material_name;
    D3D11::GeneralBuffer m_vertex_buffer;
    D3D11::GeneralBuffer m_index_buffer;
    std::uint32_t m_vertex_count = 0;
    std::uint32_t m_index_count = 0;
};

// A static model on the GPU. Mesh indices run from 0 to GetMeshCount() - 1 and
// are not checked. The holder destroys the concrete object, so there is no
// virtual destructor.
class IC_ModelHandle {
public:
    virtual std::int32_t GetMeshCount() const = 0;
    virtual Platform::Gpu::C_GpuBuffer* GetVertexBuffer(std::int32_t mesh) const = 0;
    virtual Platform::Gpu::C_GpuBuffer* GetIndexBuffer(std::int32_t mesh) const = 0;
    virtual const S_MeshBuffers* GetMesh(std::int32_t mesh) const = 0;
    virtual std::uint32_t GetVertexCount(std::int32_t mesh) const = 0;
    virtual std::uint32_t GetIndexCount(std::int32_t mesh) const = 0;
    // The first material named as the mesh's material; null when none is.
    virtual const S_Material* FindMaterial(std::int32_t mesh) const = 0;

protected:
    ~IC_ModelHandle() = default;
};

class C_ModelHandle final : public IC_ModelHandle {
public:
    C_ModelHandle() = default;
    C_ModelHandle(const C_ModelHandle&) = delete;
    C_ModelHandle& operator=(const C_ModelHandle&) = delete;
    ~C_ModelHandle();

    std::int32_t GetMeshCount() const override { return static_cast<std::int32_t>(m_meshes.size()); }
    Platform::Gpu::C_GpuBuffer* GetVertexBuffer(std::int32_t mesh) const override;
    Platform::Gpu::C_GpuBuffer* GetIndexBuffer(std::int32_t mesh) const override;
    const S_MeshBuffers* GetMesh(std::int32_t mesh) const override { return &m_meshes[static_cast<std::size_t>(mesh)]; }
    std::uint32_t GetVertexCount(std::int32_t mesh) const override;
    std::uint32_t GetIndexCount(std::int32_t mesh) const override;
    const S_Material* FindMaterial(std::int32_t mesh) const override;

    Vector<S_MeshBuffers> m_meshes;
    Vector<S_Material> m_materials;
};

using ModelHandlePtr = Utility::C_SharedPtr<IC_ModelHandle>;
using StaticModelDataPtr = Utility::C_SharedPtr<Model::Custom::S_StaticModelData>;

// A model handle made from the file copy; an empty copy gives a model without meshes.
ModelHandlePtr CreateModelHandle(const StaticModelDataPtr& data);

// One immutable vertex and index buffer per mesh, and a copy of the materials.
// A mesh without vertices or indices gets no buffer of that kind.
void BuildModelHandle(C_ModelHandle& handle, const StaticModelDataPtr& data);

// The stage background, "data/model/background.smdl".
ModelHandlePtr LoadBackgroundModel();

}  // namespace Orvin::Resource::ModelManager
