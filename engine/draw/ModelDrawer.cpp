/*
 * Draws a model mesh by mesh: it binds the mesh's buffers, converts its material to a constant
 * block, uploads that and issues one indexed draw. All meshes share g_material_buffer, so the
 * upload must come before each mesh's draw.
 */
#include "engine/draw/ModelDrawer.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"

namespace Orvin::Draw {

void MakeMaterialBlock(const Resource::ModelManager::S_Material* material, float (&block)[16]) {
    for (float& value : block) value = 0.0f;
    float fourth = 0.0f;
    if (material != nullptr) {
        // Each colour takes a group of four floats, at 0, 4 and 8; the fourth float keeps the 0
        // written above.
        for (int c = 0; c < 3; ++c) {
            block[c] = material->m_colour0[c];
            block[4 + c] = material->m_colour1[c];
            block[8 + c] = material->m_colour2[c];
        }
        fourth = material->m_scalars[3];
    }
    // A scalar of 0.5 stays 0.5, while 0 becomes 1. A null material also ends here with 1, because
    // fourth is still 0.
    block[12] = fourth == 0.0f ? 1.0f : fourth;  // -0 counts as 0 too
}

void C_ModelDrawer::Draw(const Resource::ModelManager::ModelHandlePtr& model) {
    if (!model || D3D11::g_device == nullptr || D3D11::g_material_buffer == nullptr) return;
    Platform::Gpu::C_GpuContext* context = D3D11::g_device->m_immediate_context;
    Platform::Gpu::C_GpuBuffer* material_buffer = D3D11::g_material_buffer->m_buffer;
    const std::uint32_t stride = sizeof(Model::Custom::S_ModelVertex);
    const std::uint32_t offset = 0;
    for (std::int32_t i = 0, count = model->GetMeshCount(); i < count; ++i) {
        if (model->GetVertexCount(i) == 0 || model->GetIndexCount(i) == 0) continue;
        // IASetVertexBuffers takes the address of a pointer array, hence the local variable.
        Platform::Gpu::C_GpuBuffer* vertex_buffer = model->GetVertexBuffer(i);
        context->IASetVertexBuffers(0, 1, &vertex_buffer, &stride, &offset);
        context->IASetIndexBuffer(model->GetIndexBuffer(i), Platform::Gpu::FORMAT_R32_UINT, 0);
        float block[16];
        MakeMaterialBlock(model->FindMaterial(i), block);
        context->UpdateSubresource(material_buffer, 0, nullptr, block, 0, 0);
        context->PSSetConstantBuffers(0, 1, &material_buffer);
        context->DrawIndexed(model->GetIndexCount(i), 0, 0);
    }
}

}  // namespace Orvin::Draw
