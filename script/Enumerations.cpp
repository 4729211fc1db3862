#include <luabind/luabind.hpp>

#include "game/draw/SpriteRecord.h"
#include "game/input/GameInputConfig.h"
#include "game/object/Object.h"
#include "game/object/ObjectFactory.h"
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
    using Draw::IC_SpriteDrawer;
    namespace Kind = Object::Factory;
    return luabind::class_<S_GameInputNames>("GameInput")
               .enum_("constants")[value("GAME_INPUT_UP", Input::GAME_INPUT_UP),
                                   value("GAME_INPUT_DOWN", Input::GAME_INPUT_DOWN),
                                   value("GAME_INPUT_LEFT", Input::GAME_INPUT_LEFT),
                                   value("GAME_INPUT_RIGHT", Input::GAME_INPUT_RIGHT),
                                   value("GAME_INPUT_ATTACK", Input::GAME_INPUT_ATTACK),
                                   value("GAME_INPUT_EXTRA", Input::GAME_INPUT_EXTRA),
                                   value("GAME_INPUT_SPECIAL", Input::GAME_INPUT_SPECIAL),
                                   value("GAME_INPUT_JUMP", Input::GAME_INPUT_JUMP),
                                   value("GAME_INPUT_ASSULT", Input::GAME_INPUT_ASSULT),
                                   value("GAME_INPUT_DECIDE", Input::GAME_INPUT_DECIDE),
                                   value("GAME_INPUT_CANCEL", Input::GAME_INPUT_CANCEL),
                                   value("GAME_INPUT_PAUSE", Input::GAME_INPUT_PAUSE),
                                   value("GAME_INPUT_KEY_MAX_SIZE", Input::GAME_INPUT_KEY_MAX_SIZE)],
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
               .enum_("constants")[value("BLEND_NORMAL", IC_SpriteDrawer::BLEND_NORMAL),
                                   value("BLEND_ADD", IC_SpriteDrawer::BLEND_ADD),
                                   value("BLEND_SUBTRACT", IC_SpriteDrawer::BLEND_SUBTRACT),
                                   value("BLEND_MULTIPLE", IC_SpriteDrawer::BLEND_MULTIPLE)],
           luabind::class_<S_ObjectTypeNames>("ObjectType")
               .enum_("constants")[value("NONE", Object::NONE), value("PLAYER", Object::PLAYER),
                                   value("ENEMY", Object::ENEMY), value("OBSTACLE", Object::OBSTACLE),
                                   value("ENEMY_OBJECT", Object::ENEMY_OBJECT)],
           luabind::class_<S_CreateGameObjectTypeNames>("CreateGameObjectType")
               .enum_("constants")[value("PLAYER", Kind::PLAYER), value("ENEMY", Kind::ENEMY),
                                   value("SPRITE_3D_OBJ", Kind::SPRITE_3D_OBJ),
                                   value("SPRITE_2D_OBJ", Kind::SPRITE_2D_OBJ),
                                   value("PARTICLE_SPRITE_3D_OBJ", Kind::PARTICLE_SPRITE_3D_OBJ),
                                   value("SPRITE_STUDIO_OBJ", Kind::SPRITE_STUDIO_OBJ),
                                   value("SCRIPT_OBJ", Kind::SCRIPT_OBJ)];
}

}  // namespace Game::Script
