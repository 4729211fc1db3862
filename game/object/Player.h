#pragma once

#include <cstdint>

#include "game/object/SpriteStudioDrawObject.h"

namespace Game::Object {

// The stage's player figure. It is born with its id, type, terrain box, first
// state (whose enter function runs before the constructor returns), input
// monitoring and attack callback; the rest is the scripts'.
class C_Player : public C_SpriteStudioDrawObject {
    TALVIRA_RTTI(C_Player, C_SpriteStudioDrawObject)

public:
    static constexpr std::int32_t kInitialLife = 3000;

    C_Player();
    ~C_Player() override;

    Vector3 m_damage_external_influence{0.0f, 0.0f, 0.0f};
    std::int32_t m_life = kInitialLife;
    std::int32_t m_max_life = kInitialLife;
};

Orvin::Utility::C_SharedPtr<C_Player> MakePlayer();

}  // namespace Game::Object
