#pragma once

#include <cstdint>

namespace Game::Object {

// The player's states as the scripts number them. The program only stores the
// value for the scripts (the state an enemy was hit in).
enum ePlayerState : std::int32_t {
    STATE_NEUTRAL = 0,
    STATE_MOVE = 1,
    STATE_ATTACK_STAND_01 = 2,
    STATE_ATTACK_STAND_02 = 3,
    STATE_ATTACK_STAND_03 = 4,
    STATE_ATTACK_AIR_01 = 5,
    STATE_ATTACK_AIR_02 = 6,
    STATE_ATTACK_AIR_03 = 7,
    STATE_EXTRA_STAND = 8,
    STATE_EXTRA_UPPER = 9,
    STATE_EXTRA_AIR = 10,
    STATE_EXTRA_LOWER = 11,
    STATE_EXTRA_AIR_LOWER = 12,
    STATE_SPECIAL = 13,
    STATE_ATTACK_STAND_RETURN = 14,
    STATE_ATTACK_AIR_RETURN = 15,
    STATE_ATTACK_LOWER_RETURN = 16,
    STATE_JUMP_UP = 17,
    STATE_JUMP_UP_LOOP = 18,
    STATE_JUMP_DOWN = 19,
    STATE_JUMP_DOWN_LOOP = 20,
    STATE_ASSULT = 21,
    STATE_DAMAGE_STAND = 22,
    STATE_DAMAGE_AIR = 23,
    STATE_DAMAGE_AIR_LOOP = 24,
    STATE_DAMAGE_AIR_BOUND = 25,
    STATE_DAMAGE_AIR_BOUND_LOOP = 26,
    STATE_DAMAGE_AIR_PASSIVE = 27,
    STATE_DAMAGE_AIR_RETURN = 28,
};

}  // namespace Game::Object
