/*
 * Builds the transforms for positions, normals, cameras and projections, all for row vectors: a
 * vector is multiplied from the left and translation sits in the last row. Euler angles go through
 * a quaternion to a 4x4 matrix, whose upper 3x3 part feeds the world matrix. C_RotationReuse keeps
 * the last such rotation, so unchanged angles skip the trigonometry.
 */
#include "engine/math/Matrix.h"

#include <cstring>

#include "engine/math/Scalar.h"

namespace Orvin::Math {

// Computes other * this. With row vectors the result therefore applies other first and this matrix
// second; swapping the operands changes the transform.
S_Matrix4x4 S_Matrix4x4::MultiplyMatrix(const S_Matrix4x4& other) const {
    S_Matrix4x4 result;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            float sum = other.m_elements[r][0] * m_elements[0][c];
            for (int k = 1; k < 4; ++k) sum += other.m_elements[r][k] * m_elements[k][c];
            result.m_elements[r][c] = sum;
        }
    }
    return result;
}

// Each output component is the dot product of v with one column of m.
S_Vector3<float> TransformVector3(const S_Matrix3x3& m, const S_Vector3<float>& v) {
    const auto& e = m.m_elements;
    float out[3];
    for (int c = 0; c < 3; ++c) out[c] = v.m_x * e[0][c] + v.m_y * e[1][c] + v.m_z * e[2][c];
    return S_Vector3<float>(out[0], out[1], out[2]);
}

S_Matrix3x3 ToMatrix3x3(const S_Matrix4x4& m) {
    S_Matrix3x3 out;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) out.m_elements[r][c] = m.m_elements[r][c];
    }
    return out;
}

// Gives the inverse transpose of the upper 3x3 part, which keeps normals perpendicular to surfaces
// under uneven scale: a scale of (2, 1, 1) has det 2 and yields (0.5, 1, 1). When det is exactly 0
// there is no inverse, and the plain 3x3 part is transposed instead.
S_Matrix3x3 MakeNormalMatrix(const S_Matrix4x4& m) {
    S_Matrix3x3 n = ToMatrix3x3(m);
    const auto& a = n.m_elements;
    // Cofactors of the first row give the determinant.
    const float c00 = a[1][1] * a[2][2] - a[1][2] * a[2][1];
    const float c01 = a[1][2] * a[2][0] - a[1][0] * a[2][2];
    const float c02 = a[1][0] * a[2][1] - a[1][1] * a[2][0];
    const float det = a[0][0] * c00 + a[0][1] * c01 + a[0][2] * c02;
    if (det != 0.0f) {
        // Inverse = adjugate / det; the adjugate is the transposed cofactor matrix.
        S_Matrix3x3 inv;
        auto& b = inv.m_elements;
        b[0][0] = c00 / det;
        b[1][0] = c01 / det;
        b[2][0] = c02 / det;
        b[0][1] = (a[0][2] * a[2][1] - a[0][1] * a[2][2]) / det;
        b[1][1] = (a[0][0] * a[2][2] - a[0][2] * a[2][0]) / det;
        b[2][1] = (a[0][1] * a[2][0] - a[0][0] * a[2][1]) / det;
        b[0][2] = (a[0][1] * a[1][2] - a[0][2] * a[1][1]) / det;
        b[1][2] = (a[0][2] * a[1][0] - a[0][0] * a[1][2]) / det;
        b[2][2] = (a[0][0] * a[1][1] - a[0][1] * a[1][0]) / det;
        // The name a refers to n, so the inverse is built apart and copied over only after the
        // last read of a.
        n = inv;
    }
    S_Matrix3x3 t;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) t.m_elements[c][r] = n.m_elements[r][c];
    }
    return t;
}

// The first row is (cos, sin), so a positive angle turns the x axis towards the y axis.
S_Matrix3x3 MakeRotationMatrix2D(float angle) {
    const S_SinCos sin_cos = SinCos(angle);
    const float s = sin_cos.m_sin;
    const float c = sin_cos.m_cos;
    S_Matrix3x3 m;
    m.m_elements[0][0] = c;
    m.m_elements[0][1] = s;
    m.m_elements[1][0] = -s;
    m.m_elements[1][1] = c;
    m.m_elements[2][2] = 1.0f;
    return m;
}

// Scaling the first two rows, not the columns, makes the scale act before the rotation;
// translation comes last. With scale (2, 1), a quarter turn and translation (5, 5), the point (1,
// 0) goes to (2, 0), then (0, 2), then (5, 7), up to rounding.
S_Matrix3x3 MakeTransformMatrix2D(const S_Vector2<float>& translation, float angle, const S_Vector2<float>& scale) {
    S_Matrix3x3 m = MakeRotationMatrix2D(angle);
    for (int c = 0; c < 3; ++c) {
        m.m_elements[0][c] *= scale.m_x;
        m.m_elements[1][c] *= scale.m_y;
    }
    m.m_elements[2][0] = translation.m_x;
    m.m_elements[2][1] = translation.m_y;
    m.m_elements[2][2] = 1.0f;
    return m;
}

namespace {

// The series' own results for a zero half angle, +0 and -0 alike (the sine of
// either comes out +0, the cosine is the series at kHalfPi): most rotations
// turn about z alone, and their x and y terms then need no series at all.
const S_SinCos& ZeroHalfAngle() {
    static const S_SinCos kZero = SinCos(0.0f);
    return kZero;
}

S_SinCos HalfAngleSinCos(float half) {
    // The comparison holds for -0 as well, so both zeros take the stored result.
    if (half == 0.0f) return ZeroHalfAngle();
    return SinCos(half);
}

}  // namespace

// The terms are those of the product qy * qz * qx, so the turn about x acts first, then z, then y.
// The signs below encode that order; changing one of them alone breaks the rotation. Half angles
// are used because a unit quaternion holds the cosine and sine of half its turn.
S_Quaternion EulerToQuaternion(const S_Vector3<float>& angles) {
    const S_SinCos x = HalfAngleSinCos(ReduceAngle(angles.m_x) * 0.5f);
    const S_SinCos y = HalfAngleSinCos(ReduceAngle(angles.m_y) * 0.5f);
    const S_SinCos z = HalfAngleSinCos(ReduceAngle(angles.m_z) * 0.5f);
    const float sx = x.m_sin, cx = x.m_cos;
    const float sy = y.m_sin, cy = y.m_cos;
    const float sz = z.m_sin, cz = z.m_cos;
    S_Quaternion q;
    q.m_w = cx * cy * cz - sx * sy * sz;
    q.m_x = sx * cy * cz + cx * sy * sz;
    q.m_y = cx * sy * cz + sx * cy * sz;
    q.m_z = cx * cy * sz - sx * sy * cz;
    return q;
}

// Expects a unit quaternion and does not normalize; another length would bring in scale and shear.
// The signs of the w terms suit row vectors: a quarter turn about z has w and z near 0.707, so
// e[0][1] is about 1 and the x axis goes to y.
S_Matrix4x4 QuaternionToMatrix(const S_Quaternion& q) {
    const float w = q.m_w, x = q.m_x, y = q.m_y, z = q.m_z;
    S_Matrix4x4 m = MakeIdentityMatrix();
    auto& e = m.m_elements;
    e[0][0] = 1.0f - 2.0f * (y * y + z * z);
    e[0][1] = 2.0f * (x * y + w * z);
    e[0][2] = 2.0f * (x * z - w * y);
    e[1][0] = 2.0f * (x * y - w * z);
    e[1][1] = 1.0f - 2.0f * (x * x + z * z);
    e[1][2] = 2.0f * (y * z + w * x);
    e[2][0] = 2.0f * (x * z + w * y);
    e[2][1] = 2.0f * (y * z - w * x);
    e[2][2] = 1.0f - 2.0f * (x * x + y * y);
    return m;
}

S_Matrix4x4 MakeRotationMatrix(const S_Vector3<float>& angles) { return QuaternionToMatrix(EulerToQuaternion(angles)); }

// Only turns the angles into a matrix; the overload that takes a ready 3x3 rotation does the rest.
S_Matrix4x4 MakeWorldMatrix(const S_Vector3<float>& translation, const S_Vector3<float>& rotation,
                            const S_Vector3<float>& scale) {
    return MakeWorldMatrix(translation, ToMatrix3x3(MakeRotationMatrix(rotation)), scale);
}

// The returned reference is to the member, so a later call with other angles changes what it
// shows.
const S_Matrix3x3& C_RotationReuse::Get(const S_Vector3<float>& angles) {
    // The angles are compared as bytes: +0 and -0 differ, which costs just a recomputation, while
    // a NaN with the same bits still matches.
    if (!m_is_valid || std::memcmp(&m_angles, &angles, sizeof(angles)) != 0) {
        m_rotation = ToMatrix3x3(MakeRotationMatrix(angles));
        m_angles = angles;
        m_is_valid = true;
    }
    return m_rotation;
}

// Makes a view matrix with s, u and -f as its columns, so the camera looks along -z. The target
// must differ from the eye and not lie straight above or below it, where Cross(f, up) vanishes.
// For an eye at (0, 0, 5) looking at the origin, f is (0, 0, -1) and the origin lands at z = -5.
S_Matrix4x4 MakeLookAtMatrix(const S_Vector3<float>& eye, const S_Vector3<float>& target) {
    const S_Vector3<float> up(0.0f, 1.0f, 0.0f);
    const S_Vector3<float> f = Normalize(target - eye);
    const S_Vector3<float> s = Normalize(Cross(f, up));
    const S_Vector3<float> u = Normalize(Cross(s, f));
    S_Matrix4x4 m;
    auto& e = m.m_elements;
    e[0][0] = s.m_x;
    e[0][1] = u.m_x;
    e[0][2] = -f.m_x;
    e[1][0] = s.m_y;
    e[1][1] = u.m_y;
    e[1][2] = -f.m_y;
    e[2][0] = s.m_z;
    e[2][1] = u.m_z;
    e[2][2] = -f.m_z;
    // The last row carries the eye itself to the origin.
    e[3][0] = -Dot(s, eye);
    e[3][1] = -Dot(u, eye);
    e[3][2] = Dot(f, eye);
    e[3][3] = 1.0f;
    return m;
}

S_Matrix4x4 MakePerspectiveMatrix(float fov_y, float aspect, float near_z, float far_z) {
    const float h = fov_y * 0.5f;
    // The cotangent of half the vertical angle scales y, and aspect divides it for x: 90 degrees
    // with aspect 2 gives about 1 and 0.5. The angle is in the unit Sin and Cos take, and must not
    // be 0.
    const float cot = Cos(h) / Sin(h);
    S_Matrix4x4 m = MakeIdentityMatrix();
    auto& e = m.m_elements;
    e[0][0] = cot / aspect;
    e[1][1] = cot;
    e[2][2] = (near_z + far_z) / (near_z - far_z);
    e[2][3] = -1.0f;
    e[3][2] = 2.0f * near_z * far_z / (near_z - far_z);
    return m;
}

// Maps the box onto -1 to 1 on each axis, with z = -near_z going to -1. Left 0 and right 640 send
// x = 0 to -1 and 640 to 1. Passing bottom 480 and top 0 flips y, so 0 goes to 1. Opposite sides
// must differ, as their distance is a divisor.
S_Matrix4x4 MakeOrthographicMatrix(float left, float right, float bottom, float top, float near_z, float far_z) {
    S_Matrix4x4 m = MakeIdentityMatrix();
    auto& e = m.m_elements;
    e[0][0] = 2.0f / (right - left);
    e[1][1] = 2.0f / (top - bottom);
    e[2][2] = -2.0f / (far_z - near_z);
    e[3][0] = -(right + left) / (right - left);
    e[3][1] = -(top + bottom) / (top - bottom);
    e[3][2] = -(far_z + near_z) / (far_z - near_z);
    return m;
}

}  // namespace Orvin::Math
