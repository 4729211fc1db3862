/*
 * Collects the bind functions of all areas in one ordered table and registers their results with
 * Lua in a single step. RegisterLuaInterface walks the table, chains each group's scope onto one
 * block and hands that block to luabind. GetRegistrationGroups exposes the same table for
 * inspection, so both see the same order.
 */
#include "script/RegistrationBlock.h"

#include <lua.hpp>
#include <luabind/luabind.hpp>

#include "script/RegistrationGroups.h"

namespace Game::Script {

namespace {

// The block in its fixed order. An area whose functions come later keeps its
// slot with a null bind function until they exist; fill the slot in place.
const S_RegistrationGroup kGroups[] = {
    {"BitOr", &BindBitOr},
    {"LoadGraph ... GetTextureSize (resources, sound, texture size)", &BindResourceFunctions},
    {"InputStateGetKeyFrame ... SetActiveGamepad (input)", &BindInputFunctions},
    {"GetRand", &BindGetRand},
    {"GetId ... EnableParentTransform (objects)", &BindObjectFunctions},
    {"SpriteStudioPlayerPlay ... SpriteStudioPlayerGetPartTransformData", &BindSpriteStudioPlayerFunctions},
    {"SpriteDrawObjectSetOrigin ... SpriteDrawObjectEnableDraw", &BindSpriteDrawObjectFunctions},
    {"SpriteAnimationCalculatorSetIndex ... SpriteAnimationCalculatorSetInterval",
     &BindSpriteAnimationCalculatorFunctions},
    {"SpriteStudioDrawObjectSetSSDataChunk ... SpriteStudioDrawObjectSetDefenseDetectionData",
     &BindSpriteStudioDrawObjectFunctions},
    {"SpriteDrawObjectAddAttackCollider ... GetObjectQuadrangle (colliders)", &BindSpriteColliderFunctions},
    {"SpriteDrawObjectSetTextures, SpriteDrawObjectSetAlphanumericTexture", &BindSpriteTextureFunctions},
    {"EnemySetHitPlayerAttackState ... CallPlayerDefenseDetection (enemy, player)", &BindEnemyPlayerFunctions},
    {"ScriptObjectSetDrawFunction, ScriptObjectSetMessageProcessFunction", &BindScriptObjectFunctions},
    {"CreateGameObject", &BindObjectFactory},
    {"CreateGeneralParticle, SpriteAlphanumericAddString, CreateDamageFontEffect", &BindEffectFunctions},
    {"DebugDrawAddStringUTF8", &BindDebugText},
    {"GameDataAddScore ... GameDataInsertRanking (game data)", &BindGameDataFunctions},
    {"GameInput ... CreateGameObjectType (enumerations)", &BindEnumerations},
    {"Send, SendToChilds", &BindMessageFunctions},
    {"Vector2, Vector3, Vector4", &BindVectorClasses},
    {"String", &BindStringClass},
    {"Quadrangle", &BindQuadrangleClass},
    {"PartTransformData", &BindPartTransformDataClass},
    {"RankingData", &BindRankingDataClass},
};

}  // namespace

const S_RegistrationGroup* GetRegistrationGroups(std::size_t& count) {
    // Derived from the table, so it follows when a row is added. Slots with a null bind function
    // are counted too, and a caller must check m_bind before calling it.
    count = sizeof(kGroups) / sizeof(kGroups[0]);
    return kGroups;
}

void RegisterLuaInterface(lua_State* state) {
    luabind::scope block;
    for (const S_RegistrationGroup& group : kGroups) {
        // The comma is luabind's overloaded operator, which appends the new scope to block in
        // place; it is not the built-in comma that discards its left side.
        if (group.m_bind != nullptr) block, group.m_bind();
    }
    // A module without a name puts the block into the global table. luabind must already have been
    // opened on this state.
    luabind::module(state)[block];
}

}  // namespace Game::Script
