/*
 * Builds the set of drawers shared by the scenes and runs them as the scene manager's per-frame
 * passes. CreateDrawers makes each drawer, gives it its matrices and shaders or sampler, and
 * registers the finished set with the scene manager. In a frame, BeginFrame empties the drawers'
 * lists and FlushFrame draws what was queued since. Both skip a drawer that does not exist, so
 * they can run before creation and after DestroyDrawers.
 */
#include "game/global/GlobalDrawers.h"

#include "engine/d3d11/Device.h"
#include "engine/d3d11/RenderStates.h"
#include "game/global/ResourceManager.h"
#include "game/scene/SceneManager.h"

namespace Game::Global {

using namespace Orvin;
using namespace Platform::Gpu;

namespace {

// 45 degrees in radians, the view angle of the 3D projection.
constexpr float kQuarterPi = 0.7853982f;
constexpr std::uint32_t kLineVertexStride = 28;
constexpr std::uint32_t kLineVertices = 1024;
const Math::S_Vector3<float> kModelLight(100.0f, 200.0f, 100.0f);

C_GpuContext* ImmediateContext() { return D3D11::g_device != nullptr ? D3D11::g_device->m_immediate_context : nullptr; }

// Does nothing while there is no device or no immediate context.
void SetRasterizer(C_GpuRasterizerState* state) {
    if (C_GpuContext* context = ImmediateContext()) context->RSSetState(state);
}

// The old drawer is destroyed before the new one is constructed, so the two do not hold their
// resources at the same time.
template <class T, class... Args>
void Remake(C_GlobalDrawers::Owned<T>& member, Args&&... args) {
    member.Reset();
    member.Reset(Memory::NewInPool<T>(std::forward<Args>(args)...));
}

// A template because it serves separate drawer classes, including the sprite drawer embedded in
// the alphanumeric drawer, which share these member names.
template <class Drawer>
void SetUpSpriteDrawer(Drawer& drawer, const Math::S_Matrix4x4& view, const Math::S_Matrix4x4& projection,
                       const Orvin::Utility::C_SharedPtr<Orvin::Draw::SamplerManager::IC_SamplerHandle>& sampler) {
    drawer.Initialize();
    drawer.m_view = view;
    drawer.m_projection = projection;
    drawer.SetSamplerState(sampler);
}

// Binds the drawer's own state right before drawing, since the pass before it left its state on
// the context.
template <class Drawer>
void Flush(Drawer* drawer) {
    if (drawer == nullptr) return;
    drawer->BindRenderState();
    drawer->Draw();
}

}  // namespace

Math::S_Matrix4x4 C_GlobalDrawers::DefaultView() {
    return Math::Transpose(
        Math::MakeLookAtMatrix(Math::S_Vector3<float>(0.0f, 0.0f, 1000.0f), Math::S_Vector3<float>(0.0f, 0.0f, 0.0f)));
}

Math::S_Matrix4x4 C_GlobalDrawers::DefaultProjection() {
    return Math::Transpose(Math::MakePerspectiveMatrix(kQuarterPi, 16.0f / 9.0f, 0.1f, 1000.0f));
}

// The vertical range runs from 720 to 0, so y grows downwards; pixel (640, 360) lands in the
// centre of the screen.
Math::S_Matrix4x4 C_GlobalDrawers::ScreenProjection() {
    return Math::Transpose(Math::MakeOrthographicMatrix(0.0f, 1280.0f, 720.0f, 0.0f, -1.0f, 1.0f));
}

// The derived manager's own members, the Lua state among them, are already gone when this runs.
// Drawers that must go before them need an earlier DestroyDrawers; this call then finds empty
// handles.
C_GlobalDrawers::~C_GlobalDrawers() { DestroyDrawers(); }

// The default shaders have to be registered first, because GetShaderByName gives an empty handle
// for an unknown name.
void C_GlobalDrawers::CreateDrawers(Math::S_Matrix4x4& projection) {
    const Math::S_Matrix4x4 view = DefaultView();
    projection = DefaultProjection();
    const Math::S_Matrix4x4 screen = ScreenProjection();
    const Math::S_Matrix4x4 identity = Math::MakeIdentityMatrix();
    auto sampler = Orvin::Draw::SamplerManager::CreateSampler(FILTER_MIN_MAG_MIP_LINEAR, TEXTURE_ADDRESS_CLAMP);

    Remake(m_animation_drawer);
    m_animation_drawer->Initialize();
    m_animation_drawer->m_view = view;
    m_animation_drawer->m_projection = projection;

    Remake(m_sprite_drawer_3d);
    SetUpSpriteDrawer(*m_sprite_drawer_3d, view, projection, sampler);
    Remake(m_particle_drawer);
    SetUpSpriteDrawer(*m_particle_drawer, view, projection, sampler);
    Remake(m_damage_font_drawer);
    SetUpSpriteDrawer(*m_damage_font_drawer, view, projection, sampler);
    Remake(m_sprite_drawer_2d);
    SetUpSpriteDrawer(*m_sprite_drawer_2d, identity, screen, sampler);

    Remake(m_primitive_drawer);
    // Room for 1024 * 28 = 28672 bytes, which is 512 lines at two vertices each. The buffer is
    // dynamic and CPU-writable so that its vertices can be rewritten.
    D3D11::GeneralBuffer* lines = m_primitive_drawer->m_vertex_buffer.Get();
    lines->m_capacity = kLineVertices * kLineVertexStride;
    D3D11::CreateBuffer(&lines->m_buffer, lines->m_capacity, USAGE_DYNAMIC, BIND_VERTEX_BUFFER, CPU_ACCESS_WRITE,
                        nullptr);
    m_primitive_drawer->m_vertex_stride = kLineVertexStride;
    m_primitive_drawer->SetFetchShader(GetShaderByName("PrimitiveFS"));
    m_primitive_drawer->SetVertexShader(GetShaderByName("PrimitiveVS"));
    m_primitive_drawer->SetPixelShader(GetShaderByName("PrimitivePS"));
    m_primitive_drawer->m_primitive_topology = PRIMITIVE_TOPOLOGY_LINELIST;

    Remake(m_alphanumeric);
    SetUpSpriteDrawer(m_alphanumeric->m_sprite_drawer, identity, screen, sampler);

    Remake(m_model_list_drawer);
    m_model_list_drawer->Initialize();
    m_model_list_drawer->m_view = view;
    m_model_list_drawer->m_projection = projection;
    m_model_list_drawer->m_light_vector = kModelLight;

    // Handed over last, so the scene manager does not get a half-built set.
    if (Scene::g_scene_manager_ptr != nullptr) Scene::g_scene_manager_ptr->SetDrawerSet(this);
}

void C_GlobalDrawers::DestroyDrawers() {
    if (Scene::g_scene_manager_ptr != nullptr) Scene::g_scene_manager_ptr->ClearDrawerSet(this);
    // The members go in reverse order of their declaration in the class, the order in which the
    // language would destroy them.
    m_damage_font_drawer.Reset();
    m_model_list_drawer.Reset();
    m_alphanumeric.Reset();
    m_particle_drawer.Reset();
    m_primitive_drawer.Reset();
    m_sprite_drawer_2d.Reset();
    m_sprite_drawer_3d.Reset();
    m_animation_drawer.Reset();
}

void C_GlobalDrawers::ResetTextCount() {
    if (m_alphanumeric) m_alphanumeric->ResetTextCount();
}

void C_GlobalDrawers::BeginFrame() {
    SetRasterizer(D3D11::g_rasterizer_cull_front);
    if (m_model_list_drawer) {
        m_model_list_drawer->BindRenderState();
        m_model_list_drawer->Clear();
    }
    if (m_animation_drawer) m_animation_drawer->BeginFrame();
    if (m_sprite_drawer_2d) m_sprite_drawer_2d->Clear();
    if (m_sprite_drawer_3d) m_sprite_drawer_3d->Clear();
    if (m_particle_drawer) m_particle_drawer->Clear();
    // The line drawer is only prepared here, with its state and buffers; FlushFrame has no pass
    // for it.
    if (m_primitive_drawer) {
        m_primitive_drawer->Apply();
        m_primitive_drawer->BindBuffers();
    }
    if (m_alphanumeric) m_alphanumeric->m_sprite_drawer.Clear();
    if (m_damage_font_drawer) m_damage_font_drawer->Clear();
}

// The frame's drawing order: models, animation parts, 3D sprites, damage digits,
// particles, text, 2D sprites.
void C_GlobalDrawers::FlushFrame() {
    // Set again because drawing since BeginFrame may have left another rasterizer state on the
    // context.
    SetRasterizer(D3D11::g_rasterizer_cull_front);
    if (m_model_list_drawer) {
        m_model_list_drawer->BindRenderState();
        m_model_list_drawer->Draw();
    }
    if (m_animation_drawer) {
        m_animation_drawer->SetRenderState();
        m_animation_drawer->Draw();
    }
    Flush(m_sprite_drawer_3d.Get());
    Flush(m_damage_font_drawer.Get());
    Flush(m_particle_drawer.Get());
    // Flush does not fit here: the state belongs to the embedded sprite drawer, while Draw is
    // called on the alphanumeric drawer around it.
    if (m_alphanumeric) {
        m_alphanumeric->m_sprite_drawer.BindRenderState();
        m_alphanumeric->Draw();
    }
    Flush(m_sprite_drawer_2d.Get());
}

}  // namespace Game::Global
