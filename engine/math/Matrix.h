#pragma once

#include "engine/math/Vector.h"

namespace Orvin::Math {

// Matrices are row-major for row vectors: v' = v * M, translation in the last
// row, and A * B applies A first. Constant buffers receive the transpose.
// Angles are radians.

struct S_Matrix3x3 {
    float m_elements[3][3] = {};

    const float* Data() const { return &m_elements[0][0]; }
};

struct S_Matrix4x4 {
    float m_elements[4][4] = {};

    const float* Data() const { return &m_elements[0][0]; }

    // Returns other * this: with row vectors, other acts first.
    S_Matrix4x4 MultiplyMatrix(const S_Matrix4x4& other) const;
};

// Scalar first: w, x, y, z.
struct S_Quaternion {
    float m_w = 1.0f;
    float m_x = 0.0f;
    float m_y = 0.0f;
    float m_z = 0.0f;
};

inline S_Matrix4x4 MakeIdentityMatrix() {
    S_Matrix4x4 m;
    for (int i = 0; i < 4; ++i) m.m_elements[i][i] = 1.0f;
    return m;
}

inline S_Matrix4x4 Transpose(const S_Matrix4x4& m) {
    S_Matrix4x4 t;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) t.m_elements[c][r] = m.m_elements[r][c];
    }
    return t;
}

// v * m.
inline S_Vector4<float> TransformVector4(const S_Matrix4x4& m, const S_Vector4<float>& v) {
    const auto& e = m.m_elements;
    float out[4];
    for (int c = 0; c < 4; ++c) out[c] = v.m_x * e[0][c] + v.m_y * e[1][c] + v.m_z * e[2][c] + v.m_w * e[3][c];
    return S_Vector4<float>(out[0], out[1], out[2], out[3]);
}
S_Vector3<float> TransformVector3(const S_Matrix3x3& m, const S_Vector3<float>& v);

// The upper-left 3 x 3; and the identity with its upper-left 3 x 3 replaced.
S_Matrix3x3 ToMatrix3x3(const S_Matrix4x4& m);
inline S_Matrix4x4 ToMatrix4x4(const S_Matrix3x3& m) {
    S_Matrix4x4 out = MakeIdentityMatrix();
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.m_elements[r][c] = m.m_elements[r][c];
    }
    return out;
}

// Inverse-transpose of the upper-left 3 x 3; a singular one is only transposed.
S_Matrix3x3 MakeNormalMatrix(const S_Matrix4x4& m);

// 2D transforms carry their translation in row 2.
S_Matrix3x3 MakeRotationMatrix2D(float angle);
S_Matrix3x3 MakeTransformMatrix2D(const S_Vector2<float>& translation, float angle, const S_Vector2<float>& scale);

// Euler angles (x, y, z) through a quaternion: equals Rx * Rz * Ry, X acting first.
S_Quaternion EulerToQuaternion(const S_Vector3<float>& angles);
S_Matrix4x4 QuaternionToMatrix(const S_Quaternion& q);
S_Matrix4x4 MakeRotationMatrix(const S_Vector3<float>& angles);

// Scale, then rotate, then translate.
S_Matrix4x4 MakeWorldMatrix(const S_Vector3<float>& translation, const S_Vector3<float>& rotation,
                            const S_Vector3<float>& scale);
// The same from a rotation made earlier by MakeRotationMatrix (its upper-left
// 3 x 3): identical bits, without the sines. A rotation matrix differs from the
// identity only in its upper-left 3 x 3, so widening the 3 x 3 restores it
// exactly. Inline, as the drawers make one per sprite.
inline S_Matrix4x4 MakeWorldMatrix(const S_Vector3<float>& translation, const S_Matrix3x3& rotation,
                                   const S_Vector3<float>& scale) {
    S_Matrix4x4 m = ToMatrix4x4(rotation);
    auto& e = m.m_elements;
    for (int c = 0; c < 4; ++c) {
        e[0][c] *= scale.m_x;
        e[1][c] *= scale.m_y;
        e[2][c] *= scale.m_z;
    }
    e[3][0] = translation.m_x;
    e[3][1] = translation.m_y;
    e[3][2] = translation.m_z;
    e[3][3] = 1.0f;
    return m;
}

// MakeRotationMatrix's upper-left 3 x 3 for the angles last asked for, kept
// until other angles come: runs of sprites that turn alike (a burst of
// particles, sprites that do not turn) make their rotation once. Angles are
// compared by their bits, so -0, +0 and each NaN are told apart.
class C_RotationReuse {
public:
    const S_Matrix3x3& Get(const S_Vector3<float>& angles);

private:
    S_Vector3<float> m_angles;
    S_Matrix3x3 m_rotation;
    bool m_is_valid = false;
};

// Right-handed view with the up vector (0, 1, 0).
S_Matrix4x4 MakeLookAtMatrix(const S_Vector3<float>& eye, const S_Vector3<float>& target);

// Right-handed perspective. Element [3][3] stays 1, so a view-space point's clip w
// is 1 - z; the game's far camera depth relies on it.
S_Matrix4x4 MakePerspectiveMatrix(float fov_y, float aspect, float near_z, float far_z);

S_Matrix4x4 MakeOrthographicMatrix(float left, float right, float bottom, float top, float near_z, float far_z);

}  // namespace Orvin::Math
