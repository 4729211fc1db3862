#include <luabind/luabind.hpp>

#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

// The enumeration classes hold only their values: they stand for no native type.
struct S_GameInputNames {};
struct S_PlayerStateNames {};
struct S_SpriteBlendModeNames {};
struct S_ObjectTypeNames {};
struct S_CreateGameObjectTypeNames {};

}  // namespace

luabind::scope BindEnumerations() {
    using luabind::value;
    return luabind::class_<S_GameInputNames>("GameInput")
               .enum_("constants")[value("GAME_INPUT_UP", 0), value("GAME_INPUT_DOWN", 1),
                                   value("GAME_INPUT_LEFT", 2), value("GAME_INPUT_RIGHT", 3),
                                   value("GAME_INPUT_ATTACK", 4), value("GAME_INPUT_EXTRA", 5),
                                   value("GAME_INPUT_SPECIAL", 6), value("GAME_INPUT_JUMP", 7),
                                   value("GAME_INPUT_ASSULT", 8), value("GAME_INPUT_DECIDE", 9),
                                   value("GAME_INPUT_CANCEL", 10), value("GAME_INPUT_PAUSE", 11),
                                   value("GAME_INPUT_KEY_MAX_SIZE", 12)],
           luabind::class_<S_PlayerStateNames>("PlayerState")
               .enum_("constants")[value("STATE_NEUTRAL", 0), value("STATE_MOVE", 1),
                                   value("STATE_ATTACK_STAND_01", 2), value("STATE_ATTACK_STAND_02", 3),
                                   value("STATE_ATTACK_STAND_03", 4), value("STATE_ATTACK_AIR_01", 5),
                                   value("STATE_ATTACK_AIR_02", 6), value("STATE_ATTACK_AIR_03", 7),
                                   value("STATE_EXTRA_STAND", 8), value("STATE_EXTRA_UPPER", 9),
                                   value("STATE_EXTRA_AIR", 10), value("STATE_EXTRA_LOWER", 11),
                                   value("STATE_EXTRA_AIR_LOWER", 12), value("STATE_SPECIAL", 13),
                                   value("STATE_ATTACK_STAND_RETURN", 14), value("STATE_ATTACK_AIR_RETURN", 15),
                                   value("STATE_ATTACK_LOWER_RETURN", 16), value("STATE_JUMP_UP", 17),
                                   value("STATE_JUMP_UP_LOOP", 18), value("STATE_JUMP_DOWN", 19),
                                   value("STATE_JUMP_DOWN_LOOP", 20), value("STATE_ASSULT", 21),
                                   value("STATE_DAMAGE_STAND", 22), value("STATE_DAMAGE_AIR", 23),
                                   value("STATE_DAMAGE_AIR_LOOP", 24), value("STATE_DAMAGE_AIR_BOUND", 25),
                                   value("STATE_DAMAGE_AIR_BOUND_LOOP", 26), value("STATE_DAMAGE_AIR_PASSIVE", 27),
                                   value("STATE_DAMAGE_AIR_RETURN", 28)],
           luabind::class_<S_SpriteBlendModeNames>("SpriteBlendMode")
               .enum_("constants")[value("BLEND_NORMAL", 0), value("BLEND_ADD", 1), value("BLEND_SUBTRACT", 2),
                                   value("BLEND_MULTIPLE", 3)],
           luabind::class_<S_ObjectTypeNames>("ObjectType")
               .enum_("constants")[value("NONE", 0), value("PLAYER", 1), value("ENEMY", 2), value("OBSTACLE", 4),
                                   value("ENEMY_OBJECT", 8)],
           luabind::class_<S_CreateGameObjectTypeNames>("CreateGameObjectType")
               .enum_("constants")[value("PLAYER", 0), value("ENEMY", 1), value("SPRITE_3D_OBJ", 2),
                                   value("SPRITE_2D_OBJ", 3), value("PARTICLE_SPRITE_3D_OBJ", 4),
                                   value("SPRITE_STUDIO_OBJ", 5), value("SCRIPT_OBJ", 6)];
}

}  // namespace Game::Script
