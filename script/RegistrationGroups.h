#pragma once

#include <luabind/scope.hpp>

#include "script/NumberConversion.h"

// The bind functions of the registration block's groups, each defined in its
// area's own file of script/ and entered in its place in RegistrationBlock.cpp.

namespace Game::Script {

luabind::scope BindBitOr();                 // BitOr
luabind::scope BindResourceFunctions();     // LoadGraph ... GetTextureSize
luabind::scope BindInputFunctions();        // InputStateGetKeyFrame ... SetActiveGamepad
luabind::scope BindGetRand();               // GetRand
luabind::scope BindScriptObjectFunctions(); // ScriptObjectSetDrawFunction, ...MessageProcessFunction
luabind::scope BindDebugText();             // DebugDrawAddStringUTF8
luabind::scope BindGameDataFunctions();     // GameDataAddScore ... GameDataInsertRanking
luabind::scope BindObjectFunctions();      // GetId ... EnableParentTransform
luabind::scope BindObjectFactory();        // CreateGameObject
luabind::scope BindEffectFunctions();       // CreateGeneralParticle ... CreateDamageFontEffect
luabind::scope BindSpriteStudioPlayerFunctions();      // SpriteStudioPlayerPlay ... GetPartTransformData
luabind::scope BindSpriteDrawObjectFunctions();  // SpriteDrawObjectSetOrigin ... SpriteDrawObjectEnableDraw
luabind::scope BindSpriteAnimationCalculatorFunctions();  // SpriteAnimationCalculatorSetIndex ... SetInterval
luabind::scope BindSpriteColliderFunctions();  // SpriteDrawObjectAddAttackCollider ... GetObjectQuadrangle
luabind::scope BindSpriteTextureFunctions();  // SpriteDrawObjectSetTextures, SpriteDrawObjectSetAlphanumericTexture
luabind::scope BindSpriteStudioDrawObjectFunctions();  // SpriteStudioDrawObjectSetSSDataChunk ... SetDefenseDetectionData
luabind::scope BindEnemyPlayerFunctions();  // EnemySetHitPlayerAttackState ... CallPlayerDefenseDetection
luabind::scope BindEnumerations();         // GameInput ... CreateGameObjectType
luabind::scope BindMessageFunctions();     // Send, SendToChilds
luabind::scope BindVectorClasses();        // Vector2, Vector3, Vector4
luabind::scope BindStringClass();          // String
luabind::scope BindQuadrangleClass();         // Quadrangle
luabind::scope BindPartTransformDataClass();  // PartTransformData
luabind::scope BindRankingDataClass();     // RankingData

}  // namespace Game::Script
