#pragma once

#include "engine/resource/model/ModelHandle.h"
#include "game/draw/ModelDataListDrawer.h"
#include "game/object/Object.h"

namespace Game::Object {

// A static model standing in the world. It moves only when a script or its
// creator sets its position: no forces, gravity or integration.
class C_ModelDrawObject : public C_Object {
    TALVIRA_RTTI(C_ModelDrawObject, C_Object)

public:
    C_ModelDrawObject() = default;
    ~C_ModelDrawObject() override;

    void Update() override;
    // Queues the model at the global transform; nothing without a model or a list drawer.
    void Draw() override;
    void MessageProcess(const Orvin::String&, eType, const Orvin::String&) override {}

    Orvin::Resource::ModelManager::ModelHandlePtr m_model;
    Draw::C_ModelDataListDrawer* m_list_drawer = nullptr;  // not owning
};

}  // namespace Game::Object
