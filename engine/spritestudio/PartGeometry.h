#pragma once

#include "engine/math/Matrix.h"
#include "engine/spritestudio/PartState.h"

namespace Orvin::SpriteStudio {

// The two rules a player's collision quadrangles and the drawer's vertices share,
// so that a collision quadrangle covers the drawn quad. rx and ry are the
// player's mirror signs: -1 when it mirrors on that axis, else 1.

// The corners 0 (upper left), 1 (upper right), 2 (lower left), 3 (lower right)
// of a baked state's quad in the part's own space, y up.
void CalculatePartQuad(const S_PartState& state, float rx, float ry, Math::S_Vector2<float> corners[4]);

// The world matrix of a baked state for the player's position and scale. The
// rotation, the costly part, is made once per state and mirror sign and kept
// in the state (same bits as making it anew).
Math::S_Matrix4x4 MakePartWorldMatrix(const S_PartState& state, const Math::S_Vector3<float>& position,
                                      const Math::S_Vector2<float>& scale, float rx, float ry);

// MakeRotationMatrix(angles) as a 3 x 3, through the state's cache slot
// (0 unmirrored, 1 mirrored on one axis).
const Math::S_Matrix3x3& PartRotation(const S_PartState& state, const Math::S_Vector3<float>& angles, int slot);

}  // namespace Orvin::SpriteStudio
