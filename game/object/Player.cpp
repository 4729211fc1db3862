/*
 * Builds a player in a fixed order: identity and terrain box first, then the states, then gravity
 * and the attack data.
 */
#include "game/object/Player.h"

namespace Game::Object {

C_Player::C_Player() {
    m_id = "Player";
    m_type = PLAYER;
    S_Box2DColliderData body;
    body.m_hit_mask = ENEMY | OBSTACLE;
    body.m_min = Orvin::Math::S_Vector2<float>(-30.0f, 0.0f);
    body.m_max = Orvin::Math::S_Vector2<float>(30.0f, 140.0f);
    AddTerrainCollider(body);
    // An enter function run here already finds the id, type and box, but not yet the gravity flag.
    m_state_machine.ChangeState("PlayerNeutral", "Enter", "");
    m_state_machine.AddResidentState("PlayerInputMonitoring", 0);
    m_is_gravity_effect = true;
    m_attack_detection_data.m_hit_mask = ENEMY;
    m_attack_detection_data.m_callback_name = "PlayerAttackDetectionCallback";
}

C_Player::~C_Player() = default;

Orvin::Utility::C_SharedPtr<C_Player> MakePlayer() { return Orvin::Utility::MakeShared<C_Player>(); }

}  // namespace Game::Object
