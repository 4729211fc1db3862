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

S_Matrix4x4 MakeIdentityMatrix();
S_Matrix4x4 Transpose(const S_Matrix4x4& m);

// v * m.
S_Vector4<float> TransformVector4(const S_Matrix4x4& m, const S_Vector4<float>& v);
S_Vector3<float> TransformVector3(const S_Matrix3x3& m, const S_Vector3<float>& v);

// The upper-left 3 x 3; and the identity with its upper-left 3 x 3 replaced.
S_Matrix3x3 ToMatrix3x3(const S_Matrix4x4& m);
S_Matrix4x4 ToMatrix4x4(const S_Matrix3x3& m);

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
// 3 x 3): identical bits, without the sines.
S_Matrix4x4 MakeWorldMatrix(const S_Vector3<float>& translation, const S_Matrix3x3& rotation,
                            const S_Vector3<float>& scale);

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
