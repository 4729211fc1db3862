/*
 * Computes the two per-corner parts of a sprite's geometry: positions around the pivot and texture
 * coordinates inside a texture region. The results are still in the sprite's own space, and the
 * sprite drawer applies the world transform afterwards.
 */
#include "game/draw/SpriteRecord.h"

#include <algorithm>

namespace Game::Draw {

using Orvin::Math::S_Vector2;
using Orvin::Math::S_Vector3;
using Orvin::Math::S_Vector4;

// For a box from 0 to 32, sx is 32 and an origin of 0.5 moves the corners to -16 and 16. For a box
// centred on zero, sx is 0 and the origin has no effect.
void SpriteCornerPositions(const S_SpriteRecord& record, S_Vector2<float> (&corners)[4]) {
    float min_x = record.m_vertices[0].m_position.m_x;
    float min_y = record.m_vertices[0].m_position.m_y;
    float max_x = min_x;
    float max_y = min_y;
    for (int i = 1; i < 4; ++i) {
        min_x = std::min(min_x, record.m_vertices[i].m_position.m_x);
        min_y = std::min(min_y, record.m_vertices[i].m_position.m_y);
        max_x = std::max(max_x, record.m_vertices[i].m_position.m_x);
        max_y = std::max(max_y, record.m_vertices[i].m_position.m_y);
    }
    // Twice the centre of the corners' box, in this order of operations.
    const float sx = ((max_x - min_x) * 0.5f + min_x) * 2.0f;
    const float sy = ((max_y - min_y) * 0.5f + min_y) * 2.0f;
    // The signs apply after the pivot is subtracted, so a sprite mirrors about its pivot and stays
    // in place.
    const float fx = record.m_is_reverse_drawing_x ? -1.0f : 1.0f;
    const float fy = record.m_is_reverse_drawing_y ? 1.0f : -1.0f;
    for (int i = 0; i < 4; ++i) {
        const S_Vector3<float>& p = record.m_vertices[i].m_position;
        corners[i] = S_Vector2<float>((p.m_x - record.m_origin.m_x * sx) * fx, (p.m_y - record.m_origin.m_y * sy) * fy);
    }
}

void SpriteCornerTextureCoords(const S_SpriteRecord& record,
                               const Orvin::Resource::TextureManager::IC_TextureHandle& texture,
                               S_Vector2<float> (&uvs)[4]) {
    const S_Vector2<float> t0 = texture.GetUV(0);
    const S_Vector2<float> t1 = texture.GetUV(1);
    const S_Vector2<float> t2 = texture.GetUV(2);
    const S_Vector2<float> t3 = texture.GetUV(3);
    for (int i = 0; i < 4; ++i) {
        const S_Vector2<float>& uv = record.m_vertices[i].m_uv;
        // The top corners take u along the region's top edge and v down its left edge, the bottom
        // corners u along the bottom edge and v down the right. In a region with u from 0.25 to
        // 0.5, a u of 0.5 becomes 0.375.
        const bool top = i < 2;
        const float u = top ? t0.m_x + uv.m_x * (t1.m_x - t0.m_x) : t2.m_x + uv.m_x * (t3.m_x - t2.m_x);
        const float v = top ? t0.m_y + uv.m_y * (t2.m_y - t0.m_y) : t1.m_y + uv.m_y * (t3.m_y - t1.m_y);
        uvs[i] = S_Vector2<float>(u, v);
    }
}

}  // namespace Game::Draw
