#include "game/object/SpriteStudioDrawObject.h"

#include "engine/math/Scalar.h"
#include "game/collision/Physics.h"
#include "game/collision/QuadrangleCollider.h"

namespace Game::Object {

namespace {

using Orvin::Math::S_Vector2;
using Orvin::SpriteStudio::S_CollisionData;

// The kinds of collision part the object turns into colliders, by the part's
// user integer: 1 attack, 2 defense. Kind 3 is carried by the data but unused.
constexpr int kAttackPartKind = 1;
constexpr int kDefensePartKind = 2;

// Undoes the owner's 2D transform (global position, scale, rotation about z)
// that a quadrangle collider applies to its corners, so that a corner taken
// from the drawn figure comes back out of the collider where it was drawn.
// The figure is drawn at the global position and scale and never rotated, so
// a collider built from it in the object's local space would otherwise be
// scaled a second time, turned, and shifted by the ancestors' positions.
class C_InverseOwnerTransform {
public:
    explicit C_InverseOwnerTransform(const C_Object& owner)
        : m_position(owner.GetGlobalPosition()),
          m_scale(owner.GetGlobalScale()),
          m_cos(CosOf(owner.GetGlobalRotation().m_z)),
          m_sin(SinOf(owner.GetGlobalRotation().m_z)) {}

    S_Vector2<float> operator()(const Orvin::Math::S_Vector3<float>& world) const {
        const float dx = world.m_x - m_position.m_x;
        const float dy = world.m_y - m_position.m_y;
        const float u = dx * m_cos + dy * m_sin;
        const float v = dy * m_cos - dx * m_sin;
        // A collapsed axis draws the whole figure on the position: any local
        // value maps there, and 0 divides nothing.
        return S_Vector2<float>(m_scale.m_x != 0.0f ? u / m_scale.m_x : 0.0f,
                                m_scale.m_y != 0.0f ? v / m_scale.m_y : 0.0f);
    }

private:
    // An unturned owner undoes exactly: the series need not give 1 and 0 at 0.
    static float CosOf(float angle) { return angle == 0.0f ? 1.0f : Orvin::Math::Cos(angle); }
    static float SinOf(float angle) { return angle == 0.0f ? 0.0f : Orvin::Math::Sin(angle); }

    C_Object::Vector3 m_position;
    C_Object::Vector3 m_scale;
    float m_cos;
    float m_sin;
};

}  // namespace

C_SpriteStudioDrawObject::C_SpriteStudioDrawObject() : m_animation_player(nullptr) {}

C_SpriteStudioDrawObject::~C_SpriteStudioDrawObject() = default;

void C_SpriteStudioDrawObject::Update() {
    // The animation steps before the scripts of this update run.
    if (m_animation_player.m_is_playing && m_animation_player.m_ss_data) {
        m_animation_player.Update(m_animation_player.GetFrameCount(), m_animation_player.GetAnimationFps());
    }
    // RebuildColliders does not read the ground flag that the step clears last.
    Collision::StepObject(*this, true);
    RebuildColliders();
}

void C_SpriteStudioDrawObject::Draw() {
    PlaceAnimation();
    m_animation_player.Draw();
}

void C_SpriteStudioDrawObject::MessageProcess(const Orvin::String&, eType, const Orvin::String&) {}

void C_SpriteStudioDrawObject::PlaceAnimation() {
    m_animation_player.m_position = GetGlobalPosition();
    const Vector3 scale = GetGlobalScale();
    m_animation_player.m_scale = S_Vector2<float>(scale.m_x, scale.m_y);
}

void C_SpriteStudioDrawObject::RebuildColliders() {
    m_colliders.clear();
    if (!m_animation_player.m_ss_data) return;
    PlaceAnimation();
    S_CollisionData data;
    m_animation_player.GetCollisionData(data);

    const C_InverseOwnerTransform to_local(*this);
    const struct {
        int m_part_kind;
        const S_DetectionData* m_detection;
        Collision::eColliderKind m_collider_kind;
    } kinds[] = {
        {kAttackPartKind, &m_attack_detection_data, Collision::COLLIDER_KIND_ATTACK},
        {kDefensePartKind, &m_defense_detection_data, Collision::COLLIDER_KIND_DEFENSE},
    };
    for (const auto& kind : kinds) {
        const std::uint32_t count = data.m_counts[kind.m_part_kind - 1];
        for (std::uint32_t i = 0; i < count && i < S_CollisionData::kMaxEntries; ++i) {
            const auto& entry = data.m_entries[kind.m_part_kind - 1][i];
            auto collider = Collision::MakeQuadrangleCollider(this);
            collider->m_quadrangle = Collision::S_Quadrangle{
                to_local(entry.m_quadrangle.m_upper_left), to_local(entry.m_quadrangle.m_upper_right),
                to_local(entry.m_quadrangle.m_lower_left), to_local(entry.m_quadrangle.m_lower_right)};
            collider->SetCallbackName(kind.m_detection->m_callback_name);
            collider->m_hit_mask = kind.m_detection->m_hit_mask;
            collider->m_name = entry.m_part_name;
            collider->m_kind = kind.m_collider_kind;
            m_colliders.push_back(collider);
        }
    }
}

void C_SpriteStudioDrawObject::AddTerrainCollider(const S_Box2DColliderData& data) { AddTerrainBox(*this, data); }

Orvin::Utility::C_SharedPtr<C_SpriteStudioDrawObject> MakeSpriteStudioDrawObject() {
    return Orvin::Utility::MakeShared<C_SpriteStudioDrawObject>();
}

}  // namespace Game::Object
