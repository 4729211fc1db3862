#include <lua.hpp>
#include <luabind/luabind.hpp>

#include <algorithm>

#include "game/object/Enemy.h"
#include "game/object/Player.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"

// The numbers the enemy and player scripts keep on their objects, and the three
// calls by which one script hands a hit on to another. A handle that names no
// live object of the class does nothing and gives the neutral result.

namespace Game::Script {

namespace {

using Object::C_Enemy;
using Object::C_Player;
using Object::FindObjectOfKind;
using Object::ObjectHandle;
using Vector3 = Object::C_Object::Vector3;

template <class T, class V, V T::*Member>
V GetField(ObjectHandle h) {
    const T* object = FindObjectOfKind<T>(h);
    return object != nullptr ? object->*Member : V();
}

template <class T, class V, V T::*Member>
void SetField(ObjectHandle h, V value) {
    if (T* object = FindObjectOfKind<T>(h)) object->*Member = value;
}

// Vector3 members are taken by reference, as the value class is passed.
template <class T, Vector3 T::*Member>
void SetVectorField(ObjectHandle h, const Vector3& value) {
    if (T* object = FindObjectOfKind<T>(h)) object->*Member = value;
}

// Calls a global Lua function with a collision callback's four arguments on
// the calling script's state, which shares the game's globals. A failure is
// raised as the binding library's error with the Lua message on the stack, so
// the calling script receives that message as its own error.
// The named global is looked up inside the protected call too: a globals
// table whose __index raises then fails the call instead of unwinding through
// the bound function's frames.
int CallGlobalByName(lua_State* L) {
    lua_getglobal(L, lua_tostring(L, 1));
    lua_replace(L, 1);
    lua_call(L, lua_gettop(L) - 1, 0);
    return 0;
}

void CallHitFunction(lua_State* L, const char* name, ObjectHandle h, const char* text1, std::uint32_t number,
                     const char* text2) {
    if (!lua_checkstack(L, 6)) {
        lua_pushstring(L, "stack overflow");
        throw luabind::error(L);
    }
    lua_pushcfunction(L, &CallGlobalByName);
    lua_pushstring(L, name);
    lua_pushnumber(L, static_cast<lua_Number>(h));
    lua_pushstring(L, text1);
    lua_pushnumber(L, static_cast<lua_Number>(number));
    lua_pushstring(L, text2);
    if (lua_pcall(L, 5, 0, 0) != LUA_OK) throw luabind::error(L);
}

void EnemySetDefenseDetectionCallbackName(ObjectHandle h, const char* name) {
    if (C_Enemy* enemy = FindObjectOfKind<C_Enemy>(h)) enemy->m_defense_detection_callback_name = name;
}

void CallEnemyDefenseDetection(lua_State* L, ObjectHandle h, const char* text1, std::uint32_t number,
                               const char* text2) {
    C_Enemy* enemy = FindObjectOfKind<C_Enemy>(h);
    if (enemy == nullptr) return;
    // A copy: the called function may rename the callback or end the enemy.
    const Orvin::String name = enemy->m_defense_detection_callback_name;
    CallHitFunction(L, name.c_str(), h, text1, number, text2);
}

// Nothing sets the attack callback name; while it is empty there is nothing
// to call, and the call does nothing.
void CallEnemyAttackDetection(lua_State* L, ObjectHandle h, const char* text1, std::uint32_t number,
                              const char* text2) {
    C_Enemy* enemy = FindObjectOfKind<C_Enemy>(h);
    if (enemy == nullptr || enemy->m_attack_detection_callback_name.empty()) return;
    const Orvin::String name = enemy->m_attack_detection_callback_name;
    CallHitFunction(L, name.c_str(), h, text1, number, text2);
}

// The handle is passed on as given, not resolved.
void CallPlayerDefenseDetection(lua_State* L, ObjectHandle h, const char* text1, std::uint32_t number,
                                const char* text2) {
    CallHitFunction(L, "CallPlayerDefenseDetectionCallback", h, text1, number, text2);
}

// Clamped to the maximum.
void EnemySetLife(ObjectHandle h, int life) {
    if (C_Enemy* enemy = FindObjectOfKind<C_Enemy>(h)) enemy->m_life = std::min(life, enemy->m_max_life);
}

// Only a value below the maximum is taken; the maximum itself is refused too.
void PlayerSetLife(ObjectHandle h, int life) {
    C_Player* player = FindObjectOfKind<C_Player>(h);
    if (player != nullptr && life < player->m_max_life) player->m_life = life;
}

// -1 facing left, 1 otherwise (0 included).
int EnemyGetDirection(ObjectHandle h) {
    const C_Enemy* enemy = FindObjectOfKind<C_Enemy>(h);
    if (enemy == nullptr) return 0;
    return enemy->m_direction < 0 ? -1 : 1;
}

}  // namespace

luabind::scope BindEnemyPlayerFunctions() {
    using E = C_Enemy;
    using P = C_Player;
    using Object::ePlayerState;
    return Def<&SetField<E, ePlayerState, &E::m_hit_player_attack_state>>("EnemySetHitPlayerAttackState"),
           Def<&GetField<E, ePlayerState, &E::m_hit_player_attack_state>>("EnemyGetHitPlayerAttackState"),
           Def<&GetField<E, std::int32_t, &E::m_hit_stop_count>>("EnemyGetHitStopCount"),
           Def<&SetField<E, std::int32_t, &E::m_hit_stop_count>>("EnemySetHitStopCount"),
           Def<&GetField<E, std::int32_t, &E::m_hit_combo_count>>("EnemyGetHitComboCount"),
           Def<&SetField<E, std::int32_t, &E::m_hit_combo_count>>("EnemySetHitComboCount"),
           Def<&EnemySetDefenseDetectionCallbackName>("EnemySetDefenseDetectionCallbackName"),
           Def<&CallEnemyDefenseDetection>("CallEnemyDefenseDetection"),
           Def<&CallEnemyAttackDetection>("CallEnemyAttackDetection"),
           Def<&SetVectorField<E, &E::m_temp_damage_external_influence>>("EnemySetTempDamageExternalInfulence"),
           Def<&GetField<E, Vector3, &E::m_temp_damage_external_influence>>("EnemyGetTempDamageExternalInfulence"),
           Def<&EnemySetLife>("EnemySetLife"),
           Def<&SetField<E, std::int32_t, &E::m_max_life>>("EnemySetMaxLife"),
           Def<&GetField<E, std::int32_t, &E::m_life>>("EnemyGetLife"),
           Def<&GetField<E, std::int32_t, &E::m_max_life>>("EnemyGetMaxLife"),
           Def<&SetField<E, std::int32_t, &E::m_direction>>("EnemySetDirection"),
           Def<&EnemyGetDirection>("EnemyGetDirection"),
           Def<&SetField<E, bool, &E::m_is_defense_detection>>("EnemyEnableDefenseDetection"),
           Def<&GetField<E, bool, &E::m_is_defense_detection>>("EnemyIsDefenseDetection"),
           Def<&SetField<E, std::int32_t, &E::m_score>>("EnemySetScore"),
           Def<&GetField<E, std::int32_t, &E::m_score>>("EnemyGetScore"),
           Def<&SetVectorField<P, &P::m_damage_external_influence>>("PlayerSetDamageExternalInfulence"),
           Def<&GetField<P, Vector3, &P::m_damage_external_influence>>("PlayerGetDamageExternalInfulence"),
           Def<&PlayerSetLife>("PlayerSetLife"), Def<&GetField<P, std::int32_t, &P::m_life>>("PlayerGetLife"),
           Def<&SetField<P, std::int32_t, &P::m_max_life>>("PlayerSetMaxLife"),
           Def<&GetField<P, std::int32_t, &P::m_max_life>>("PlayerGetMaxLife"),
           Def<&CallPlayerDefenseDetection>("CallPlayerDefenseDetection");
}

}  // namespace Game::Script
