#pragma once

#include "engine/draw/ModelDrawer.h"
#include "engine/math/Matrix.h"
#include "engine/memory/Allocator.h"
#include "engine/resource/model/ModelHandle.h"

namespace Game::Draw {

// One model placed for this frame.
struct S_ModelInstance {
    Orvin::Math::S_Vector3<float> m_position;
    Orvin::Math::S_Vector3<float> m_rotation;  // radians
    Orvin::Math::S_Vector3<float> m_scale;
    Orvin::Resource::ModelManager::ModelHandlePtr m_model;
};

// The frame's static models, drawn with the model shaders, their transform
// constants and one light that is a direction in view space.
class C_ModelDataListDrawer {
public:
    static constexpr std::size_t kReservedInstances = 20;

    C_ModelDataListDrawer();
    ~C_ModelDataListDrawer();
    C_ModelDataListDrawer(const C_ModelDataListDrawer&) = delete;
    C_ModelDataListDrawer& operator=(const C_ModelDataListDrawer&) = delete;

    // Shaders "ModelVS", "ModelPS" and "ModelFS", a triangle list.
    void Initialize();
    void Add(const S_ModelInstance& instance);
    void Clear();
    // The model drawer's shaders and buffers; before Clear and before Draw.
    void BindRenderState();
    // Draws every instance with a model; the list stays until the next Clear.
    void Draw();

    // The light as the pixel shader receives it: the world direction turned by the view.
    Orvin::Math::S_Vector4<float> ViewSpaceLight() const;

    Orvin::Vector<S_ModelInstance> m_instances;
    Orvin::Draw::C_ModelDrawer m_model_drawer;
    Orvin::Utility::C_SharedPtr<Orvin::Resource::ShaderManager::IC_ShaderObject> m_vertex_shader;
    Orvin::Utility::C_SharedPtr<Orvin::Resource::ShaderManager::IC_ShaderObject> m_pixel_shader;
    Orvin::Math::S_Matrix4x4 m_view;
    Orvin::Math::S_Matrix4x4 m_projection;
    Orvin::Math::S_Vector3<float> m_light_vector;

private:
    // False while a model shader is missing: nothing is drawn then.
    bool m_is_state_complete = false;
};

}  // namespace Game::Draw
