/*
 * Runs a textured sprite through its frame: Update picks a texture index and then steps the
 * physics, and Draw turns the current index, corners and global transform into one record for the
 * shared drawer. Setters may change textures, corners and colours between frames, so the index is
 * checked against the list at each use. Attack and defense colliders share one list and are found
 * by name, while terrain boxes are handed to a common helper.
 */
#include "game/object/SpriteDrawObject.h"

#include <cstring>

#include "game/collision/Box2DCollider.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"

namespace Game::Object {

using Orvin::Math::S_Vector3;

namespace {

constexpr std::int32_t kAttackKind = 1;
constexpr std::int32_t kDefenseKind = 2;

// Exact match by length, then bytes, so "arm" does not match "arm2". A null name counts as empty
// and matches an unnamed collider; memcmp is skipped at length 0.
bool SameName(const Collision::C_BaseCollider& collider, const char* name) {
    const Orvin::String& own = collider.m_name;
    const std::size_t length = name != nullptr ? std::strlen(name) : 0;
    return own.size() == length && (length == 0 || std::memcmp(own.data(), name, length) == 0);
}

}  // namespace

C_SpriteDrawObject::C_SpriteDrawObject() { Draw::SetDefaultSpriteCorners(m_vertices); }

C_SpriteDrawObject::~C_SpriteDrawObject() {
    m_animation_calculator.Reset();
    m_textures = Orvin::Vector<TexturePtr>();
}

void C_SpriteDrawObject::AdvanceTextureIndex() {
    // With fewer than two textures the index keeps its last value, even when a calculator exists.
    if (m_textures.size() >= 2 && m_animation_calculator) {
        m_texture_index = m_animation_calculator->Update(static_cast<std::uint32_t>(m_textures.size()));
    }
}

void C_SpriteDrawObject::Update() {
    // Goes before the step, so an index that a script writes during the step is the one Draw uses.
    AdvanceTextureIndex();
    Collision::StepObject(*this, true);
}

void C_SpriteDrawObject::Draw() {
    if (!m_is_draw || m_drawer == nullptr) return;
    // An index past the list (a shorter list, or a calculator set past its
    // textures) or an empty entry has nothing to draw.
    if (m_texture_index >= m_textures.size() || !m_textures[m_texture_index]) return;
    m_drawer->Add(Draw::S_SpriteRecord(GetGlobalPosition(), GetGlobalRotation(), GetGlobalScale(), m_origin, m_vertices,
                                       m_blend_mode, m_textures[m_texture_index], m_is_reverse_drawing_x,
                                       m_is_reverse_drawing_y));
}

void C_SpriteDrawObject::PrefetchDrawData() const {
    // Only the entry's address is formed; the bounds check keeps it inside the list.
    if (m_texture_index < m_textures.size()) __builtin_prefetch(m_textures.data() + m_texture_index);
}

void C_SpriteDrawObject::SetVertexPositions(const Vector2& size) {
    SetVertexPositions(Vector2(0.0f, 0.0f), Vector2(size.m_x, 0.0f), Vector2(0.0f, size.m_y), size);
}

void C_SpriteDrawObject::SetVertexPositions(const Vector2& p0, const Vector2& p1, const Vector2& p2,
                                            const Vector2& p3) {
    const Vector2* points[4] = {&p0, &p1, &p2, &p3};
    // Writes positions alone, with z at 0, so colours set earlier survive a resize.
    for (int i = 0; i < 4; ++i) m_vertices[i].m_position = S_Vector3<float>(points[i]->m_x, points[i]->m_y, 0.0f);
}

void C_SpriteDrawObject::SetVertexColors(const S_Vector3<float>& rgb) { SetVertexColors(rgb, rgb, rgb, rgb); }

void C_SpriteDrawObject::SetVertexColors(const S_Vector3<float>& c0, const S_Vector3<float>& c1,
                                         const S_Vector3<float>& c2, const S_Vector3<float>& c3) {
    const S_Vector3<float>* colors[4] = {&c0, &c1, &c2, &c3};
    for (int i = 0; i < 4; ++i) {
        m_vertices[i].m_color.m_x = colors[i]->m_x;
        m_vertices[i].m_color.m_y = colors[i]->m_y;
        m_vertices[i].m_color.m_z = colors[i]->m_z;
    }
}

void C_SpriteDrawObject::SetTextures(const TexturePtr* textures, std::uint32_t count) {
    // The old list is emptied before the copy, so `textures` must not point into m_textures. A
    // null pointer gives an empty list whatever the count.
    m_textures.clear();
    if (textures == nullptr) count = 0;
    m_textures.reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) m_textures.push_back(textures[i]);
    if (count >= 2 && !m_animation_calculator) {
        m_animation_calculator.Reset(Orvin::Memory::NewInPool<Draw::C_SpriteAnimationCalculator>());
    }
}

void C_SpriteDrawObject::AddQuadrangleCollider(const S_QuadrangleColliderData& data, std::int32_t kind) {
    auto collider = Collision::MakeQuadrangleCollider(this);
    collider->m_hit_mask = data.m_hit_mask;
    collider->SetCallbackName(data.m_callback_name);
    collider->m_quadrangle = data.m_corners;
    collider->m_name = data.m_name;
    collider->m_kind = kind;
    // Names are not checked for duplicates; lookup and removal by name take the earliest one
    // added.
    m_colliders.push_back(collider);
}

void C_SpriteDrawObject::AddAttackCollider(const S_QuadrangleColliderData& data) {
    AddQuadrangleCollider(data, kAttackKind);
}

void C_SpriteDrawObject::AddDefenseCollider(const S_QuadrangleColliderData& data) {
    AddQuadrangleCollider(data, kDefenseKind);
}

void C_SpriteDrawObject::AddTerrainCollider(const S_Box2DColliderData& data) { AddTerrainBox(*this, data); }

void C_SpriteDrawObject::RemoveCollider(const char* name) {
    for (auto it = m_colliders.begin(); it != m_colliders.end(); ++it) {
        if (*it && SameName(**it, name)) {
            m_colliders.erase(it);
            // Erasing invalidates the iterator, so the loop must end here; a later collider of the
            // same name stays.
            return;
        }
    }
}

Collision::S_Quadrangle C_SpriteDrawObject::GetQuadrangleOfCollider(const char* name) const {
    for (const ColliderPtr& collider : m_colliders) {
        if (!collider || !SameName(*collider, name)) continue;
        // Only quadrangles are added to this list.
        return static_cast<const Collision::C_QuadrangleCollider*>(collider.Get())->GetWorldQuadrangle();
    }
    // A caller cannot tell this result from a collider collapsed onto the world origin.
    return Collision::S_Quadrangle();
}

}  // namespace Game::Object
