#pragma once

#include <cstdint>

#include "engine/math/Vector.h"
#include "engine/memory/Allocator.h"
#include "engine/resource/texture/TextureHandle.h"
#include "engine/utility/UniquePtr.h"
#include "game/collision/BaseCollider.h"
#include "game/collision/CollisionRect.h"
#include "game/collision/Quadrangle.h"
#include "game/draw/SpriteAnimationCalculator.h"
#include "game/draw/SpriteRecord.h"
#include "game/object/ColliderData.h"
#include "game/object/Object.h"

namespace Game::Object {

// A game object that shows one textured quadrangle: four editable corners, a
// pivot, textures flipped through by a frame counter, a blend mode and two
// mirror flags; it can carry named attack, defense and terrain colliders.
class C_SpriteDrawObject : public C_Object {
    TALVIRA_RTTI(C_SpriteDrawObject, C_Object)

public:
    using TexturePtr = Orvin::Resource::TextureManager::TextureHandlePtr;
    using Vector2 = Orvin::Math::S_Vector2<float>;

    C_SpriteDrawObject();
    ~C_SpriteDrawObject() override;

    // Picks this update's texture, then the physics step with gravity (the
    // scripts run inside it).
    void Update() override;
    // Queues the sprite in world terms on the drawer; nothing without a drawer
    // or while the current texture index names no texture.
    void Draw() override;
    // The entry of the texture to show, in the list's own block.
    void PrefetchDrawData() const override;
    void MessageProcess(const Orvin::String&, eType, const Orvin::String&) override {}

    // Corners (0, 0), (x, 0), (0, y), (x, y).
    void SetVertexPositions(const Vector2& size);
    void SetVertexPositions(const Vector2& p0, const Vector2& p1, const Vector2& p2, const Vector2& p3);
    // Red, green and blue; the alphas stay.
    void SetVertexColors(const Orvin::Math::S_Vector3<float>& rgb);
    void SetVertexColors(const Orvin::Math::S_Vector3<float>& c0, const Orvin::Math::S_Vector3<float>& c1,
                         const Orvin::Math::S_Vector3<float>& c2, const Orvin::Math::S_Vector3<float>& c3);
    // Replaces the list; two or more textures give the object its calculator,
    // which then stays with its counter whatever later lists hold.
    void SetTextures(const TexturePtr* textures, std::uint32_t count);

    void AddAttackCollider(const S_QuadrangleColliderData& data);
    void AddDefenseCollider(const S_QuadrangleColliderData& data);
    void AddTerrainCollider(const S_Box2DColliderData& data);
    // The first attack or defense collider of that name, if any.
    void RemoveCollider(const char* name);
    // Its world quadrangle; all zeros when no attack or defense collider has the name.
    Collision::S_Quadrangle GetQuadrangleOfCollider(const char* name) const;

    Draw::IC_SpriteDrawer* m_drawer = nullptr;  // not owning
    Orvin::Vector<TexturePtr> m_textures;
    Vector2 m_origin{0.5f, 0.5f};
    Draw::S_SpriteVertex m_vertices[4];
    Draw::IC_SpriteDrawer::eBlendMode m_blend_mode = Draw::IC_SpriteDrawer::BLEND_NORMAL;
    bool m_is_reverse_drawing_x = false;
    bool m_is_reverse_drawing_y = false;
    Orvin::Utility::C_UniquePtr<Draw::C_SpriteAnimationCalculator> m_animation_calculator;
    std::uint32_t m_texture_index = 0;
    bool m_is_draw = true;

protected:
    // Step 1 of Update: the calculator's index when two or more textures are set.
    void AdvanceTextureIndex();

private:
    void AddQuadrangleCollider(const S_QuadrangleColliderData& data, std::int32_t kind);
};

}  // namespace Game::Object
