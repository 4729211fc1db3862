#pragma once

#include <cstdint>

#include "engine/draw/SpriteVertex.h"
#include "engine/math/Vector.h"
#include "engine/resource/texture/TextureHandle.h"

namespace Game::Draw {

using S_SpriteVertex = Orvin::Draw::S_SpriteVertex;

struct S_SpriteRecord;

// A queue of sprites for the frame.
class IC_SpriteDrawer {
public:
    // Selects one of the four fixed blend states.
    enum eBlendMode : std::uint32_t {
        BLEND_NORMAL = 0,
        BLEND_ADD = 1,
        BLEND_SUBTRACT = 2,
        BLEND_MULTIPLE = 3,
    };

    virtual ~IC_SpriteDrawer() = default;
    // Keeps a copy until the next clear.
    virtual void Add(const S_SpriteRecord& record) = 0;
};

// The default corners: positions on one line (no area until an owner sets
// them), white, the whole texture. Inline, so that a record whose corners are
// copied in right after construction does not write them twice.
inline void SetDefaultSpriteCorners(S_SpriteVertex (&vertices)[4]) {
    using Orvin::Math::S_Vector2;
    using Orvin::Math::S_Vector3;
    using Orvin::Math::S_Vector4;
    const S_Vector4<float> white(1.0f, 1.0f, 1.0f, 1.0f);
    vertices[0] = S_SpriteVertex{S_Vector3<float>(0.0f, 0.0f, 0.0f), white, S_Vector2<float>(0.0f, 0.0f)};
    vertices[1] = S_SpriteVertex{S_Vector3<float>(1.0f, 1.0f, 0.0f), white, S_Vector2<float>(1.0f, 0.0f)};
    vertices[2] = S_SpriteVertex{S_Vector3<float>(0.0f, 0.0f, 1.0f), white, S_Vector2<float>(0.0f, 1.0f)};
    vertices[3] = S_SpriteVertex{S_Vector3<float>(1.0f, 1.0f, 1.0f), white, S_Vector2<float>(1.0f, 1.0f)};
}

// One sprite handed to a sprite drawer: its world transform, a pivot as a
// fraction of the corners' extent, four coloured and textured corners (0 top
// left, 1 top right, 2 bottom left, 3 bottom right; only x and y of their
// positions are used), a blend mode, a texture and two mirror flags.
struct S_SpriteRecord {
    S_SpriteRecord() { SetDefaultSpriteCorners(m_vertices); }
    // Every field given, each written once: the objects make one per frame.
    S_SpriteRecord(const Orvin::Math::S_Vector3<float>& position, const Orvin::Math::S_Vector3<float>& rotation,
                   const Orvin::Math::S_Vector3<float>& scale, const Orvin::Math::S_Vector2<float>& origin,
                   const S_SpriteVertex (&vertices)[4], IC_SpriteDrawer::eBlendMode blend_mode,
                   const Orvin::Resource::TextureManager::TextureHandlePtr& texture, bool reverse_x, bool reverse_y)
        : m_position(position),
          m_rotation(rotation),
          m_scale(scale),
          m_origin(origin),
          m_vertices{vertices[0], vertices[1], vertices[2], vertices[3]},
          m_blend_mode(blend_mode),
          m_texture(texture),
          m_is_reverse_drawing_x(reverse_x),
          m_is_reverse_drawing_y(reverse_y) {}

    Orvin::Math::S_Vector3<float> m_position;
    Orvin::Math::S_Vector3<float> m_rotation;  // radians
    Orvin::Math::S_Vector3<float> m_scale;
    Orvin::Math::S_Vector2<float> m_origin{0.5f, 0.5f};
    S_SpriteVertex m_vertices[4];
    IC_SpriteDrawer::eBlendMode m_blend_mode = IC_SpriteDrawer::BLEND_NORMAL;
    Orvin::Resource::TextureManager::TextureHandlePtr m_texture;
    bool m_is_reverse_drawing_x = false;
    bool m_is_reverse_drawing_y = false;
};

// The corners' x and y relative to the pivot, mirrored by the flags. Without
// flags y is turned over, so corner 0 is the top left of a y-up world.
void SpriteCornerPositions(const S_SpriteRecord& record, Orvin::Math::S_Vector2<float> (&corners)[4]);
// Each corner's texture coordinate mapped into the texture's (or region's) corners.
void SpriteCornerTextureCoords(const S_SpriteRecord& record,
                               const Orvin::Resource::TextureManager::IC_TextureHandle& texture,
                               Orvin::Math::S_Vector2<float> (&uvs)[4]);

}  // namespace Game::Draw
