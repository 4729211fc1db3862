/*
 * Binds script functions that steer a SpriteStudio object's animation and set its colliders. Each
 * call takes an object handle, looks the object up anew, and then passes the request to the
 * object's own player or writes the object's collider data, so no pointer is kept between calls.
 * Small templates turn the player's member functions into free functions that take a handle, and
 * the two Bind functions at the end give them their script names. CollisionPartQuadrangle and
 * RemoveAllTerrainColliders sit outside the unnamed namespace, so native code can call them too.
 */
#include <luabind/luabind.hpp>

#include "game/collision/Quadrangle.h"
#include "game/global/ResourceManager.h"
#include "game/object/SpriteStudioDrawObject.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"
#include "script/SpriteStudioFunctions.h"

// The scripts' hold on a SpriteStudio object's animation and on its colliders.
// A handle that names no live SpriteStudio object does nothing and gives the
// neutral result; so does an object without animation data, through the
// player's own answers (no frames, no parts, zero quadrangles).

namespace Game::Script {

namespace {

using Object::C_SpriteStudioDrawObject;
using Object::FindObjectOfKind;
using Object::ObjectHandle;
using Orvin::SpriteStudio::IC_AnimationPlayer;
using PartTransformData = IC_AnimationPlayer::S_PartTransformData;

// The player is a member of the object, so the pointer lasts no longer than the object does. Use
// it within the call and do not store it.
IC_AnimationPlayer* FindPlayer(ObjectHandle h) {
    C_SpriteStudioDrawObject* object = FindObjectOfKind<C_SpriteStudioDrawObject>(h);
    return object != nullptr ? &object->m_animation_player : nullptr;
}

// One player operation without arguments or result.
template <void (IC_AnimationPlayer::*Operation)()>
void Command(ObjectHandle h) {
    if (IC_AnimationPlayer* player = FindPlayer(h)) (player->*Operation)();
}

// T must be the member's exact parameter type, because the member pointer is itself a template
// argument: SetFps takes a std::uint32_t, so it cannot be bound with int.
template <class T, void (IC_AnimationPlayer::*Operation)(T)>
void Setter(ObjectHandle h, T value) {
    if (IC_AnimationPlayer* player = FindPlayer(h)) (player->*Operation)(value);
}

// Without a player the result is T(), which is false for the bool queries and 0 for the frame
// number. A script therefore cannot tell a missing object from one that stands at frame 0.
template <class T, T (IC_AnimationPlayer::*Operation)() const>
T Getter(ObjectHandle h) {
    const IC_AnimationPlayer* player = FindPlayer(h);
    return player != nullptr ? (player->*Operation)() : T();
}

// Frame counts come back as the unsigned numbers they are.
std::uint32_t GetFrameCount(ObjectHandle h) {
    const IC_AnimationPlayer* player = FindPlayer(h);
    // Getter accepts only a member that returns exactly T; the cast here converts from the
    // player's own count type instead.
    return player != nullptr ? static_cast<std::uint32_t>(player->GetFrameCount()) : 0u;
}

Collision::S_Quadrangle GetQuadrangleOfCollisionData(ObjectHandle h, const char* name) {
    C_SpriteStudioDrawObject* object = FindObjectOfKind<C_SpriteStudioDrawObject>(h);
    // CollisionPartQuadrangle takes a reference, so the null case has to be settled before the
    // call.
    return object != nullptr ? CollisionPartQuadrangle(*object, name) : Collision::S_Quadrangle();
}

PartTransformData GetPartTransformData(ObjectHandle h, const char* name) {
    // The braces initialise the data first, so a dead handle still returns defined values; a live
    // player then fills the same struct in place.
    PartTransformData data{};
    if (IC_AnimationPlayer* player = FindPlayer(h)) player->GetPartTransformData(data, name);
    return data;
}

// An unknown name keeps the data the object had.
void SetSSDataChunk(ObjectHandle h, const char* name) {
    IC_AnimationPlayer* player = FindPlayer(h);
    // A dead handle returns before the name is looked up, so the resource manager is asked only
    // when there is a player to receive the data.
    if (player == nullptr || Global::g_resource_manager == nullptr) return;
    const auto data = Global::g_resource_manager->GetSSData(name);
    if (data) player->SetSSDataChunk(data);
}

// The third number is part of the call's signature only.
void AddTerrainCollider(ObjectHandle h, std::uint32_t hit_mask, std::uint32_t /*extra*/,
                        const Orvin::Math::S_Vector2<float>& min, const Orvin::Math::S_Vector2<float>& max) {
    C_SpriteStudioDrawObject* object = FindObjectOfKind<C_SpriteStudioDrawObject>(h);
    if (object == nullptr) return;
    // A script's box has no native callback and no name.
    object->AddTerrainCollider({hit_mask, nullptr, min, max, Orvin::String()});
}

// Member picks which detection record of the object is written, so attack and defense share one
// body. The mask and the callback name are replaced together; the rest of the record is left
// alone.
template <Object::S_DetectionData C_SpriteStudioDrawObject::*Member>
void SetDetectionData(ObjectHandle h, std::uint32_t hit_mask, const char* function) {
    C_SpriteStudioDrawObject* object = FindObjectOfKind<C_SpriteStudioDrawObject>(h);
    if (object == nullptr) return;
    (object->*Member).m_hit_mask = hit_mask;
    (object->*Member).m_callback_name = function;
}

}  // namespace

// Asks the player for the part's corners, then drops z from each: a corner at (3, 4, 9) becomes
// (3, 4). The corners are passed by position, upper left, upper right, lower left, lower right.
// That is row by row, not around the outline, so code that walks the edges has to swap the last
// two.
Collision::S_Quadrangle CollisionPartQuadrangle(C_SpriteStudioDrawObject& object, const char* name) {
    Orvin::SpriteStudio::S_PartQuadrangle corners;
    object.m_animation_player.GetQuadrangleOfCollisionData(corners, name);
    const auto flat = [](const Orvin::Math::S_Vector3<float>& p) { return Orvin::Math::S_Vector2<float>(p.m_x, p.m_y); };
    return Collision::S_Quadrangle{flat(corners.m_upper_left), flat(corners.m_upper_right), flat(corners.m_lower_left),
                                   flat(corners.m_lower_right)};
}

// Any game object: also bound as "SpriteDrawObjectRemoveAllTerrainColliders".
void RemoveAllTerrainColliders(ObjectHandle h) {
    if (Object::C_Object* object = Object::FindObject(h)) object->m_terrain_colliders.clear();
}

// The commas are luabind's operator that joins registrations into one scope. Def takes the
// function as a template argument, so each instance of Command, Setter or Getter is a function of
// its own. The strings are what scripts call; changing one breaks the scripts that use it.
luabind::scope BindSpriteStudioPlayerFunctions() {
    using P = IC_AnimationPlayer;
    return Def<&Command<&P::Play>>("SpriteStudioPlayerPlay"), Def<&Command<&P::Pause>>("SpriteStudioPlayerPause"),
           Def<&Command<&P::Stop>>("SpriteStudioPlayerStop"),
           Def<&Setter<bool, &P::SetLoop>>("SpriteStudioPlayerSetLoop"),
           Def<&Setter<std::uint32_t, &P::SetLoopStartFrame>>("SpriteStudioPlayerSetLoopStartFrame"),
           Def<&Command<&P::Show>>("SpriteStudioPlayerShow"), Def<&Command<&P::Hide>>("SpriteStudioPlayerHide"),
           Def<&Getter<bool, &P::IsPlaying>>("SpriteStudioPlayerIsPlaying"),
           Def<&Getter<bool, &P::IsLoop>>("SpriteStudioPlayerIsLoop"),
           Def<&Getter<bool, &P::IsShowing>>("SpriteStudioPlayerIsShowing"),
           Def<&Getter<std::uint32_t, &P::GetCurrentFrame>>("SpriteStudioPlayerGetCurrentFrame"),
           Def<&GetFrameCount>("SpriteStudioPlayerGetFrameCount"),
           Def<&Setter<std::uint32_t, &P::SetCurrentFrame>>("SpriteStudioPlayerSetCurrentFrame"),
           Def<&Setter<const char*, &P::SetAnimationFile>>("SpriteStudioPlayerSetAnimationFile"),
           Def<&Setter<const char*, &P::SetAnimation>>("SpriteStudioPlayerSetAnimation"),
           Def<&Setter<bool, &P::SetReverseDrawingX>>("SpriteStudioPlayerSetReverseDrawingX"),
           Def<&Setter<bool, &P::SetReverseDrawingY>>("SpriteStudioPlayerSetReverseDrawingY"),
           Def<&Setter<std::uint32_t, &P::SetFps>>("SpriteStudioPlayerSetFps"),
           Def<&GetQuadrangleOfCollisionData>("SpriteStudioPlayerGetQuadrangleOfCollisionData"),
           Def<&GetPartTransformData>("SpriteStudioPlayerGetPartTransformData");
}

// SetSSDataChunk hands the player new animation data, while the other calls change collision data
// held by the object. The two detection functions are instances of one template that differ only
// in the member pointer.
luabind::scope BindSpriteStudioDrawObjectFunctions() {
    using C = C_SpriteStudioDrawObject;
    return Def<&SetSSDataChunk>("SpriteStudioDrawObjectSetSSDataChunk"),
           Def<&AddTerrainCollider>("SpriteStudioDrawObjectAddTerrainCollider"),
           Def<&RemoveAllTerrainColliders>("SpriteStudioDrawObjectRemoveAllTerrainColliders"),
           Def<&SetDetectionData<&C::m_attack_detection_data>>("SpriteStudioDrawObjectSetAttackDetectionData"),
           Def<&SetDetectionData<&C::m_defense_detection_data>>("SpriteStudioDrawObjectSetDefenseDetectionData");
}

}  // namespace Game::Script
