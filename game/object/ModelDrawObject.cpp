/*
 * Runs a model object's state machine and, on drawing, adds its model and transform to a list
 * drawer.
 */
#include "game/object/ModelDrawObject.h"

namespace Game::Object {

C_ModelDrawObject::~C_ModelDrawObject() { m_model.Reset(); }

void C_ModelDrawObject::Update() {
    m_state_machine.Update();
    // Cleared after the states have run, so they still see the flag.
    m_is_ground = false;
}

void C_ModelDrawObject::Draw() {
    if (m_list_drawer == nullptr || !m_model) return;
    Draw::S_ModelInstance instance;
    instance.m_position = GetGlobalPosition();
    instance.m_rotation = GetGlobalRotation();
    instance.m_scale = GetGlobalScale();
    instance.m_model = m_model;
    m_list_drawer->Add(instance);
}

}  // namespace Game::Object
