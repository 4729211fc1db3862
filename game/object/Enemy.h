#pragma once

#include <cstdint>

#include "game/object/PlayerState.h"
#include "game/object/SpriteStudioDrawObject.h"

namespace Game::Object {

// An enemy figure: the numbers its scripts keep on it. Its states and
// resident states are the scripts' to set.
class C_Enemy : public C_SpriteStudioDrawObject {
    TALVIRA_RTTI(C_Enemy, C_SpriteStudioDrawObject)

public:
    static constexpr std::int32_t kInitialLife = 1000;
    static constexpr std::int32_t kInitialScore = 1000;
    // The general variable the enemy starts with set, and its value.
    static constexpr int kPresetVariable = 15;
    static constexpr std::int32_t kPresetVariableValue = 100;

    C_Enemy();
    ~C_Enemy() override;

    ePlayerState m_hit_player_attack_state = STATE_NEUTRAL;
    Orvin::String m_defense_detection_callback_name;
    // No operation sets it: calling it through the script interface finds no
    // function while it stays empty.
    Orvin::String m_attack_detection_callback_name;
    Vector3 m_temp_damage_external_influence{0.0f, 0.0f, 0.0f};
    std::int32_t m_hit_stop_count = 0;
    std::int32_t m_hit_combo_count = 0;
    std::int32_t m_life = kInitialLife;
    std::int32_t m_max_life = kInitialLife;
    std::int32_t m_direction = 0;
    std::int32_t m_score = kInitialScore;
    bool m_is_defense_detection = true;
};

Orvin::Utility::C_SharedPtr<C_Enemy> MakeEnemy();

}  // namespace Game::Object
