/*
 * Lets scripts shape sprite objects by handle: corners, texture coordinates, colours, textures,
 * animation and colliders. Most functions resolve the handle through FindSprite, and the animation
 * ones go one step further through FindCalculator; neither pointer is kept after the call.
 * GetObjectQuadrangle instead accepts any kind of object and chooses its source by the object's
 * run-time type. The texture functions also read the global resource and data managers, which may
 * be absent. The four bind functions at the end publish it all, often with several native forms
 * under one script name.
 */
#include <luabind/luabind.hpp>

#include "game/draw/SpriteAlphanumeric.h"
#include "game/draw/SpriteAnimationCalculator.h"
#include "game/global/GlobalDataManager.h"
#include "game/global/ResourceManager.h"
#include "game/object/SpriteDrawObject.h"
#include "game/object/SpriteStudioDrawObject.h"
#include "script/Binding.h"
#include "script/RegistrationGroups.h"
#include "script/SpriteStudioFunctions.h"
#include "script/TextureNameList.h"

// The scripts' hold on a sprite object's corners, textures, flags, frame
// counter and colliders. A handle that names no live sprite object does nothing
// and gives the neutral result; the frame-counter functions also need the
// counter, which exists once the object was given two or more textures.

namespace Game::Script {

namespace {

using Object::C_SpriteDrawObject;
using Object::FindObjectOfKind;
using Object::ObjectHandle;
using Vector2 = Orvin::Math::S_Vector2<float>;
using Vector3 = Orvin::Math::S_Vector3<float>;
using TexturePtr = Global::C_ResourceManager::TexturePtr;

// The kind check sits in this one lookup, so a handle to another kind of object gives null just as
// a dead one does, and callers need a single test.
C_SpriteDrawObject* FindSprite(ObjectHandle h) { return FindObjectOfKind<C_SpriteDrawObject>(h); }

void SetOrigin(ObjectHandle h, const Vector2& origin) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->m_origin = origin;
}

void SetVertexPositionsBySize(ObjectHandle h, const Vector2& size) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->SetVertexPositions(size);
}

void SetVertexPositions(ObjectHandle h, const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->SetVertexPositions(p0, p1, p2, p3);
}

void SetVertexTextureCoords(ObjectHandle h, const Vector2& t0, const Vector2& t1, const Vector2& t2,
                            const Vector2& t3) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    if (sprite == nullptr) return;
    const Vector2* coords[] = {&t0, &t1, &t2, &t3};
    // Only the texture coordinates are written; the position and colour in the same vertex stay.
    // Index i matches the order of the parameters t0 to t3.
    for (int i = 0; i < 4; ++i) sprite->m_vertices[i].m_uv = *coords[i];
}

void SetVertexTextureCoordsByRange(ObjectHandle h, const Vector2& min, const Vector2& max) {
    // Expands two opposite corners to four in the order upper left, upper right, lower left, lower
    // right. A range from (0, 0) to (0.5, 1) gives (0, 0), (0.5, 0), (0, 1), (0.5, 1). The third
    // and fourth must not be swapped into a walk around the edge.
    SetVertexTextureCoords(h, min, Vector2(max.m_x, min.m_y), Vector2(min.m_x, max.m_y), max);
}

void SetVertexColor(ObjectHandle h, const Vector3& rgb) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->SetVertexColors(rgb);
}

void SetVertexColors(ObjectHandle h, const Vector3& c0, const Vector3& c1, const Vector3& c2, const Vector3& c3) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->SetVertexColors(c0, c1, c2, c3);
}

void SetVertexAlphas(ObjectHandle h, float a0, float a1, float a2, float a3) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    if (sprite == nullptr) return;
    const float alphas[] = {a0, a1, a2, a3};
    // Alpha is the fourth component of the vertex colour, so the red, green and blue set earlier
    // are kept.
    for (int i = 0; i < 4; ++i) sprite->m_vertices[i].m_color.m_w = alphas[i];
}

void SetVertexAlpha(ObjectHandle h, float alpha) { SetVertexAlphas(h, alpha, alpha, alpha, alpha); }

// The member's type is spelled out as V because it is also the parameter type, and that selects
// the conversion from Lua: the blend mode goes through the enumeration converter, the flags
// through the one for bool.
template <class V, V C_SpriteDrawObject::*Member>
void SetField(ObjectHandle h, V value) {
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->*Member = value;
}

// The sprite's frame counter, or none.
Draw::C_SpriteAnimationCalculator* FindCalculator(ObjectHandle h) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    // The pointer is borrowed; the sprite keeps ownership, so it is for use within the current
    // call only.
    return sprite != nullptr ? sprite->m_animation_calculator.Get() : nullptr;
}

// One body serves the setters that take a single unsigned value. A script's -1 reaches them as
// 4294967295.
template <void (Draw::C_SpriteAnimationCalculator::*Operation)(std::uint32_t)>
void CalculatorSetter(ObjectHandle h, std::uint32_t value) {
    if (Draw::C_SpriteAnimationCalculator* calculator = FindCalculator(h)) (calculator->*Operation)(value);
}

bool CalculatorIsLoop(ObjectHandle h) {
    const Draw::C_SpriteAnimationCalculator* calculator = FindCalculator(h);
    // A sprite without a frame counter reports false, the same as one whose animation does not
    // loop.
    return calculator != nullptr && calculator->IsLoop();
}

void CalculatorSetLoop(ObjectHandle h, bool loop) {
    if (Draw::C_SpriteAnimationCalculator* calculator = FindCalculator(h)) calculator->SetLoop(loop);
}

void CalculatorSetPlaySpeed(ObjectHandle h, std::uint32_t numerator, std::uint32_t denominator) {
    if (Draw::C_SpriteAnimationCalculator* calculator = FindCalculator(h)) {
        calculator->SetPlaySpeed(numerator, denominator);
    }
}

// The template argument decides whether the finished data becomes an attack or a defense collider;
// everything before that call is common to both.
template <void (C_SpriteDrawObject::*Add)(const Object::S_QuadrangleColliderData&)>
void AddQuadrangleCollider(ObjectHandle h, std::uint32_t hit_mask, const char* function, const char* name,
                           const Vector2& upper_left, const Vector2& upper_right, const Vector2& lower_left,
                           const Vector2& lower_right) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    if (sprite == nullptr) return;
    Object::S_QuadrangleColliderData data;
    data.m_hit_mask = hit_mask;
    data.m_callback_name = function;
    // The braces fill the quadrangle by position, so this order has to match the order of its
    // members: both upper corners first, then both lower ones, left before right.
    data.m_corners = Collision::S_Quadrangle{upper_left, upper_right, lower_left, lower_right};
    data.m_name = name;
    (sprite->*Add)(data);
}

void AddTerrainCollider(ObjectHandle h, std::uint32_t hit_mask, const Vector2& min, const Vector2& max) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    if (sprite == nullptr) return;
    // A script's box has no native callback and no name.
    sprite->AddTerrainCollider({hit_mask, nullptr, min, max, Orvin::String()});
}

// Attack and defense alike: the first collider of the name.
void RemoveCollider(ObjectHandle h, const char* name) {
    // The attack and the defense name for removal both lead here, so colliders that must be
    // removed separately need different names on the same sprite.
    if (C_SpriteDrawObject* sprite = FindSprite(h)) sprite->RemoveCollider(name);
}

Collision::S_Quadrangle GetQuadrangleOfCollider(ObjectHandle h, const char* name) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    // Without a sprite the result is a default quadrangle, so the script still receives an object
    // it can read.
    return sprite != nullptr ? sprite->GetQuadrangleOfCollider(name) : Collision::S_Quadrangle();
}

// A SpriteStudio object answers from its animation first; a sprite object from
// its colliders; any other object with zeros.
Collision::S_Quadrangle GetObjectQuadrangle(ObjectHandle h, const char* name) {
    Object::C_Object* object = Object::FindObject(h);
    if (object == nullptr) return Collision::S_Quadrangle();
    // This test has to precede the sprite one: an object that passes both would otherwise be
    // answered from its colliders instead of its animation. The casts rely on these kind checks.
    if (object->IsKindOf(Object::C_SpriteStudioDrawObject::s_rtti)) {
        return CollisionPartQuadrangle(static_cast<Object::C_SpriteStudioDrawObject&>(*object), name);
    }
    if (object->IsKindOf(C_SpriteDrawObject::s_rtti)) {
        return static_cast<C_SpriteDrawObject&>(*object).GetQuadrangleOfCollider(name);
    }
    return Collision::S_Quadrangle();
}

// Every entry looked up; an unknown or empty one leaves an empty slot.
void SetTextures(ObjectHandle h, const char* names) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    if (sprite == nullptr) return;
    // The loop below indexes this array by entry, so SplitTextureNames must give no more than
    // kMaxListedTextures names.
    TexturePtr textures[kMaxListedTextures];
    std::uint32_t count = 0;
    for (const Orvin::String& entry : SplitTextureNames(names)) {
        if (Global::g_resource_manager != nullptr) textures[count] = Global::g_resource_manager->GetTexture(entry.c_str());
        // Counted even when the lookup found nothing, so frame numbers keep matching the list:
        // three names with an unknown second give a count of 3 and an empty slot 1.
        ++count;
    }
    // Two or more textures are what brings the frame counter into being, so scripts call this
    // before the SpriteAnimationCalculator functions.
    sprite->SetTextures(textures, count);
}

// The glyph of the text's first character (0 for an empty text) in set n.
void SetAlphanumericTexture(ObjectHandle h, const char* text, int n) {
    C_SpriteDrawObject* sprite = FindSprite(h);
    Global::C_GlobalDataManager* manager = Global::g_global_data_manager;
    // If the sprite, the manager or the glyph set is missing, the sprite keeps its present
    // textures.
    if (sprite == nullptr || manager == nullptr || !manager->m_alphanumeric) return;
    // Only the first character counts: "72" gives the glyph for 7. Whatever comes back is set as
    // the sprite's single texture, even an empty pointer.
    TexturePtr texture = manager->m_alphanumeric->GetCharacterTexture(text[0], n);
    sprite->SetTextures(&texture, 1);
}

}  // namespace

// Forms that share a name differ in argument count, handle included: 2 or 5 for positions, colours
// and alpha, 3 or 5 for texture coordinates. A new form with a count already taken would have to
// differ in its argument types.
luabind::scope BindSpriteDrawObjectFunctions() {
    using S = C_SpriteDrawObject;
    return Def<&SetOrigin>("SpriteDrawObjectSetOrigin"),
           Def<&SetVertexPositionsBySize>("SpriteDrawObjectSetVertexPositions"),
           Def<&SetVertexPositions>("SpriteDrawObjectSetVertexPositions"),
           Def<&SetVertexTextureCoordsByRange>("SpriteDrawObjectSetVertexTextureCoords"),
           Def<&SetVertexTextureCoords>("SpriteDrawObjectSetVertexTextureCoords"),
           Def<&SetVertexColor>("SpriteDrawObjectSetVertexColors"),
           Def<&SetVertexColors>("SpriteDrawObjectSetVertexColors"),
           Def<&SetVertexAlpha>("SpriteDrawObjectSetVertexAlpha"),
           Def<&SetVertexAlphas>("SpriteDrawObjectSetVertexAlpha"),
           Def<&SetField<Draw::IC_SpriteDrawer::eBlendMode, &S::m_blend_mode>>("SpriteDrawObjectSetBlendMode"),
           Def<&SetField<bool, &S::m_is_reverse_drawing_x>>("SpriteDrawObjectSetReverseDrawingX"),
           Def<&SetField<bool, &S::m_is_reverse_drawing_y>>("SpriteDrawObjectSetReverseDrawingY"),
           Def<&SetField<bool, &S::m_is_draw>>("SpriteDrawObjectEnableDraw");
}

luabind::scope BindSpriteAnimationCalculatorFunctions() {
    using C = Draw::C_SpriteAnimationCalculator;
    return Def<&CalculatorSetter<&C::SetIndex>>("SpriteAnimationCalculatorSetIndex"),
           Def<&CalculatorSetter<&C::SetLoopStartIndex>>("SpriteAnimationCalculatorSetLoopStartIndex"),
           Def<&CalculatorIsLoop>("SpriteAnimationCalculatorIsLoop"),
           Def<&CalculatorSetLoop>("SpriteAnimationCalculatorSetLoop"),
           Def<&CalculatorSetPlaySpeed>("SpriteAnimationCalculatorSetPlaySpeed"),
           Def<&CalculatorSetter<&C::SetInterval>>("SpriteAnimationCalculatorSetInterval");
}

// Removal and quadrangle lookup bind one native function under both an attack and a defense name,
// so either name reaches either kind of collider. Only adding keeps the two apart.
luabind::scope BindSpriteColliderFunctions() {
    using S = C_SpriteDrawObject;
    return Def<&AddQuadrangleCollider<&S::AddAttackCollider>>("SpriteDrawObjectAddAttackCollider"),
           Def<&AddQuadrangleCollider<&S::AddDefenseCollider>>("SpriteDrawObjectAddDefenseCollider"),
           Def<&AddTerrainCollider>("SpriteDrawObjectAddTerrainCollider"),
           Def<&RemoveCollider>("SpriteDrawObjectRemoveAttackCollider"),
           Def<&RemoveCollider>("SpriteDrawObjectRemoveDefenseCollider"),
           Def<&RemoveAllTerrainColliders>("SpriteDrawObjectRemoveAllTerrainColliders"),
           Def<&GetQuadrangleOfCollider>("SpriteDrawObjectGetQuadrangleOfAttackCollider"),
           Def<&GetQuadrangleOfCollider>("SpriteDrawObjectGetQuadrangleOfDefenseCollider"),
           Def<&GetObjectQuadrangle>("GetObjectQuadrangle");
}

luabind::scope BindSpriteTextureFunctions() {
    return Def<&SetTextures>("SpriteDrawObjectSetTextures"),
           Def<&SetAlphanumericTexture>("SpriteDrawObjectSetAlphanumericTexture");
}

}  // namespace Game::Script
