/*
 * Gives scripts named constants for the native enumerations, grouped under five Lua classes, so
 * that a script writes GameInput.GAME_INPUT_JUMP instead of a number. Each constant takes its
 * value from the native enumerator of the same spelling, so a renumbering there needs no edit
 * here, but a new enumerator stays unknown to scripts until it is listed. The constants reach Lua
 * as plain numbers, which is how bound functions with enumeration parameters accept them.
 */
#include <luabind/luabind.hpp>

#include "game/draw/SpriteRecord.h"
#include "game/input/GameInputConfig.h"
#include "game/object/Object.h"
#include "game/object/ObjectFactory.h"
#include "game/object/PlayerState.h"
#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

// The enumeration classes hold only their values: they stand for no native type.
struct S_GameInputNames {};
// luabind tells registered classes apart by their C++ type, so each group needs a struct of its
// own even though all of them are empty. The numbers listed under this one are what
// EnemyGetHitPlayerAttackState returns, so a script can compare that result with
// PlayerState.STATE_ATTACK_AIR_01 directly.
struct S_PlayerStateNames {};
// The enumerators behind this group belong to the sprite drawer's interface class. A script that
// writes a bare number instead of the constant will not follow a change of their order.
struct S_SpriteBlendModeNames {};
// PLAYER and ENEMY occur both here and in CreateGameObjectType. They do not clash, because a
// constant is reached only through its class name, but they come from two separate native
// enumerations and need not be equal.
struct S_ObjectTypeNames {};
// These values come from the object factory's enumeration. Since constants are mere numbers in
// Lua, passing ObjectType.ENEMY where one of these is expected raises no type error; the number is
// simply read as a kind of this enumeration.
struct S_CreateGameObjectTypeNames {};

}  // namespace

// No constructor is defined for any of the five classes, so scripts can read the constants but
// cannot create instances.
luabind::scope BindEnumerations() {
    using luabind::value;
    using Draw::IC_SpriteDrawer;
    namespace Kind = Object::Factory;
    // The whole list is one expression: luabind overloads the comma both between the values in the
    // brackets and between the classes, so a new group must be joined with a comma before the
    // final semicolon. The string given to enum_ is only a label and does not appear in the path a
    // script writes: it is PlayerState.STATE_MOVE, without "constants" in between.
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
               .enum_("constants")[value("STATE_NEUTRAL", Object::STATE_NEUTRAL),
                                   value("STATE_MOVE", Object::STATE_MOVE),
                                   value("STATE_ATTACK_STAND_01", Object::STATE_ATTACK_STAND_01),
                                   value("STATE_ATTACK_STAND_02", Object::STATE_ATTACK_STAND_02),
                                   value("STATE_ATTACK_STAND_03", Object::STATE_ATTACK_STAND_03),
                                   value("STATE_ATTACK_AIR_01", Object::STATE_ATTACK_AIR_01),
                                   value("STATE_ATTACK_AIR_02", Object::STATE_ATTACK_AIR_02),
                                   value("STATE_ATTACK_AIR_03", Object::STATE_ATTACK_AIR_03),
                                   value("STATE_EXTRA_STAND", Object::STATE_EXTRA_STAND),
                                   value("STATE_EXTRA_UPPER", Object::STATE_EXTRA_UPPER),
                                   value("STATE_EXTRA_AIR", Object::STATE_EXTRA_AIR),
                                   value("STATE_EXTRA_LOWER", Object::STATE_EXTRA_LOWER),
                                   value("STATE_EXTRA_AIR_LOWER", Object::STATE_EXTRA_AIR_LOWER),
                                   value("STATE_SPECIAL", Object::STATE_SPECIAL),
                                   value("STATE_ATTACK_STAND_RETURN", Object::STATE_ATTACK_STAND_RETURN),
                                   value("STATE_ATTACK_AIR_RETURN", Object::STATE_ATTACK_AIR_RETURN),
                                   value("STATE_ATTACK_LOWER_RETURN", Object::STATE_ATTACK_LOWER_RETURN),
                                   value("STATE_JUMP_UP", Object::STATE_JUMP_UP),
                                   value("STATE_JUMP_UP_LOOP", Object::STATE_JUMP_UP_LOOP),
                                   value("STATE_JUMP_DOWN", Object::STATE_JUMP_DOWN),
                                   value("STATE_JUMP_DOWN_LOOP", Object::STATE_JUMP_DOWN_LOOP),
                                   value("STATE_ASSULT", Object::STATE_ASSULT),
                                   value("STATE_DAMAGE_STAND", Object::STATE_DAMAGE_STAND),
                                   value("STATE_DAMAGE_AIR", Object::STATE_DAMAGE_AIR),
                                   value("STATE_DAMAGE_AIR_LOOP", Object::STATE_DAMAGE_AIR_LOOP),
                                   value("STATE_DAMAGE_AIR_BOUND", Object::STATE_DAMAGE_AIR_BOUND),
                                   value("STATE_DAMAGE_AIR_BOUND_LOOP", Object::STATE_DAMAGE_AIR_BOUND_LOOP),
                                   value("STATE_DAMAGE_AIR_PASSIVE", Object::STATE_DAMAGE_AIR_PASSIVE),
                                   value("STATE_DAMAGE_AIR_RETURN", Object::STATE_DAMAGE_AIR_RETURN)],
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
