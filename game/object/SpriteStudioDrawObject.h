#pragma once

#include <cstdint>

#include "engine/memory/Allocator.h"
#include "engine/spritestudio/AnimationPlayer.h"
#include "engine/utility/SharedPtr.h"
#include "game/object/ColliderData.h"
#include "game/object/Object.h"

namespace Game::Object {

// The settings given to every collider built from one kind of collision part.
struct S_DetectionData {
    std::uint32_t m_hit_mask = 1;
    // The global Lua function called for each hit; empty: none.
    Orvin::String m_callback_name;
};

// A game object that shows one SpriteStudio animation. Its attack and defense
// colliders are rebuilt after every update from the collision parts of the
// frame then current, so the hit areas follow the drawn figure.
class C_SpriteStudioDrawObject : public C_Object {
    TALVIRA_RTTI(C_SpriteStudioDrawObject, C_Object)

public:
    C_SpriteStudioDrawObject();
    ~C_SpriteStudioDrawObject() override;

    // Animation step, the physics step with gravity (the scripts run inside
    // it), then the colliders rebuilt from the frame and position after it.
    void Update() override;
    // Queues the figure at the object's global position and scale.
    void Draw() override;
    void MessageProcess(const Orvin::String& from, eType type, const Orvin::String& message) override;

    // Replaces the attack (collision part kind 1) and defense (kind 2)
    // colliders with those of the current frame; the terrain colliders stay.
    // Without animation data the object has none.
    void RebuildColliders();

    void AddTerrainCollider(const S_Box2DColliderData& data);

    Orvin::SpriteStudio::C_AnimationPlayer m_animation_player;
    S_DetectionData m_attack_detection_data;
    S_DetectionData m_defense_detection_data;

private:
    // The player placed where the object is drawn.
    void PlaceAnimation();
};

Orvin::Utility::C_SharedPtr<C_SpriteStudioDrawObject> MakeSpriteStudioDrawObject();

}  // namespace Game::Object
