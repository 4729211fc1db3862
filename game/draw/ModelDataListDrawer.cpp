/*
 * Collects model instances and draws them all with one set of shaders. Initialize fetches the
 * shaders, Add fills the list, and BindRenderState has to run before Draw, which does nothing
 * unless the state was applied completely. For each instance Draw uploads the matrices and the
 * view-space light, then hands the model to the model drawer. Drawing leaves the list as it is, so
 * Clear must be called before a new set is gathered.
 */
#include "game/draw/ModelDataListDrawer.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "game/global/ResourceManager.h"

namespace Game::Draw {

using namespace Orvin;
using namespace Platform::Gpu;

C_ModelDataListDrawer::C_ModelDataListDrawer()
    : m_view(Math::MakeIdentityMatrix()), m_projection(Math::MakeIdentityMatrix()) {}

C_ModelDataListDrawer::~C_ModelDataListDrawer() {
    m_pixel_shader.Reset();
    m_vertex_shader.Reset();
    m_instances.clear();
}

void C_ModelDataListDrawer::Initialize() {
    m_vertex_shader = Global::GetShaderByName("ModelVS");
    m_pixel_shader = Global::GetShaderByName("ModelPS");
    m_model_drawer.SetVertexShader(m_vertex_shader);
    m_model_drawer.SetPixelShader(m_pixel_shader);
    m_model_drawer.SetFetchShader(Global::GetShaderByName("ModelFS"));
    m_model_drawer.m_primitive_topology = PRIMITIVE_TOPOLOGY_TRIANGLELIST;
    // Allocates ahead so that Add need not regrow the list until this count is passed; calling
    // Initialize again keeps the larger capacity.
    if (m_instances.capacity() < kReservedInstances) m_instances.reserve(kReservedInstances);
}

void C_ModelDataListDrawer::Add(const S_ModelInstance& instance) { m_instances.push_back(instance); }

void C_ModelDataListDrawer::Clear() { m_instances.clear(); }

void C_ModelDataListDrawer::BindRenderState() {
    // The result is kept because Draw runs later and must not issue draws with an incomplete
    // state.
    m_is_state_complete = m_model_drawer.Apply();
    m_model_drawer.BindBuffers();
}

Math::S_Vector4<float> C_ModelDataListDrawer::ViewSpaceLight() const {
    // The view is kept transposed; the light goes through the view itself, and as
    // a direction (w 0) the view's translation does not act on it.
    const Math::S_Vector4<float> light(m_light_vector.m_x, m_light_vector.m_y, m_light_vector.m_z, 0.0f);
    return Math::TransformVector4(Math::Transpose(m_view), light);
}

void C_ModelDataListDrawer::Draw() {
    if (!m_is_state_complete || D3D11::g_device == nullptr) return;
    C_GpuContext* context = D3D11::g_device->m_immediate_context;
    for (const S_ModelInstance& instance : m_instances) {
        // An instance without a model is skipped alone; the rest of the list is still drawn.
        if (!instance.m_model) continue;
        const Math::S_Matrix4x4 world =
            Math::Transpose(Math::MakeWorldMatrix(instance.m_position, instance.m_rotation, instance.m_scale));
        // The view is kept transposed, so view × world transposed is the transposed
        // world-view product.
        const Math::S_Matrix4x4 world_view = world.MultiplyMatrix(m_view);
        // The constants are shared by all instances, so they have to be set again before each
        // model is drawn.
        D3D11::SetModelTransformConstants(world, m_view, m_projection, Math::MakeNormalMatrix(world_view));
        const Math::S_Vector4<float> light = ViewSpaceLight();
        if (context != nullptr && D3D11::g_light_buffer != nullptr) {
            // Four floats make 16 bytes, the unit in which Direct3D 11 sizes constant buffers. The
            // buffer is then bound to slot 1 of the pixel stage.
            const float data[4] = {light.m_x, light.m_y, light.m_z, light.m_w};
            context->UpdateSubresource(D3D11::g_light_buffer->m_buffer, 0, nullptr, data, 0, 0);
            context->PSSetConstantBuffers(1, 1, &D3D11::g_light_buffer->m_buffer);
        }
        m_model_drawer.Draw(instance.m_model);
    }
}

}  // namespace Game::Draw
