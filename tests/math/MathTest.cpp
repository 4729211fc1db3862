/*
 * Checks the engine's vector, matrix, quaternion and trigonometry functions in two ways: against
 * tolerances where only the mathematics matters, and bit for bit where a result must stay the
 * same. The helpers are second routes to the same answers: a plain matrix product, single-axis
 * rotations, a turn-by-turn angle reduction and a quaternion built term by term. Vectors are rows
 * throughout, so a point is multiplied from the left, translation sits in row 3, and the left
 * factor of a product acts first. Several references call the engine's own Sin, Cos or
 * ReduceAngle, so they check how those results are combined, while the trigonometry is checked
 * against the standard library and pinned values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "engine/math/Math.h"

using namespace Orvin::Math;

namespace {

using Mat = S_Matrix4x4;
using V3 = S_Vector3<float>;
using V4 = S_Vector4<float>;

// The nearest float lies slightly above pi, so a sine or cosine taken at its multiples is compared
// with a tolerance and not for equality.
constexpr float kPi = 3.14159265f;

// Reference product a * b written out independently of MultiplyMatrix.
Mat Product(const Mat& a, const Mat& b) {
    Mat r;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            // Summing in double rounds to float just once per element. The zero-tolerance
            // comparison against this product uses small whole numbers, which are exact either
            // way.
            double sum = 0.0;
            for (int k = 0; k < 4; ++k) sum += double(a.m_elements[i][k]) * b.m_elements[k][j];
            r.m_elements[i][j] = float(sum);
        }
    return r;
}

// Takes the upper 3 x 3 row by row and leaves the fourth row and column as in the identity. Entry
// k lands at row k / 3, column k % 3, so the sixth value (k = 5) goes to [1][2].
Mat FromRows3(float a, float b, float c, float d, float e, float f, float g, float h, float i) {
    Mat m = MakeIdentityMatrix();
    const float v[9] = {a, b, c, d, e, f, g, h, i};
    for (int k = 0; k < 9; ++k) m.m_elements[k / 3][k % 3] = v[k];
    return m;
}

// In these three, each row is the image of one axis. In Rz the first row is (cos, sin, 0), so a
// positive angle turns x towards y. Using the negated angle or the transpose would turn the other
// way.
Mat Rx(float a) { return FromRows3(1, 0, 0, 0, Cos(a), Sin(a), 0, -Sin(a), Cos(a)); }
Mat Ry(float a) { return FromRows3(Cos(a), 0, -Sin(a), 0, 1, 0, Sin(a), 0, Cos(a)); }
Mat Rz(float a) { return FromRows3(Cos(a), Sin(a), 0, -Sin(a), Cos(a), 0, 0, 0, 1); }

void ExpectNear(const Mat& actual, const Mat& expected, float tolerance) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(actual.m_elements[r][c], expected.m_elements[r][c], tolerance) << "at [" << r << "][" << c << "]";
}

void ExpectNear(const V4& v, float x, float y, float z, float w, float tolerance) {
    EXPECT_NEAR(v.m_x, x, tolerance);
    EXPECT_NEAR(v.m_y, y, tolerance);
    EXPECT_NEAR(v.m_z, z, tolerance);
    EXPECT_NEAR(v.m_w, w, tolerance);
}

// The turn-by-turn reduction written out as the reference for ordinary angles.
float StepwiseReduce(float x) {
    while (x < 0.0f) x += 6.2831855f;
    while (x > 6.2831855f) x -= 6.2831855f;
    // The result lies in the closed range from 0 to 6.2831855: a whole turn stays as it is, while
    // minus one turn becomes 0. Each step rounds to float, so for large angles this differs from a
    // single remainder. Infinity, or a magnitude above 2^27, would keep the loops running for
    // ever, so callers must not pass them.
    return x;
}

}  // namespace

TEST(MathSin, KnownValues) {
    EXPECT_EQ(Sin(0.0f), 0.0f);
    struct Case { float angle; float expected; } cases[] = {
        {kPi / 2, 1.0f}, {-kPi / 2, -1.0f}, {kPi, 0.0f}, {3 * kPi / 2, -1.0f}, {kPi / 6, 0.5f}, {-7.5f, std::sin(-7.5f)},
    };
    for (const Case& c : cases) EXPECT_NEAR(Sin(c.angle), c.expected, 1e-5f) << c.angle;
    // Equality holds because 7 needs exactly one turn taken off, and the subtraction written here
    // is that same float operation.
    EXPECT_EQ(Sin(7.0f), Sin(7.0f - 6.2831855f));
    EXPECT_NEAR(Cos(0.0f), 1.0f, 1e-6f);
    EXPECT_NEAR(Cos(kPi), -1.0f, 1e-5f);
}

// The range covers a little over six turns each way. The float turn is about 1.7e-7 longer than 2
// pi, so the error grows with the number of turns, and the tolerance leaves room for it.
TEST(MathSin, FollowsTheSineOverSeveralTurns) {
    for (float x = -40.0f; x <= 40.0f; x += 0.37f) EXPECT_NEAR(Sin(x), std::sin(double(x)), 2e-5) << x;
}

TEST(MathSin, OrdinaryAnglesKeepTheStepwiseReduction) {
    // Includes both ends of the reduced range: -6.2831855 must give 0 and 6.2831855 must stay. One
    // million takes about 159,000 rounded steps, so the last bit shows whether the rounding is
    // followed.
    for (float x : {-1000.5f, -6.2831855f, 0.5f, 6.2831855f, 6.3f, 12345.678f, 1000000.0f, -1000000.0f})
        EXPECT_EQ(ReduceAngle(x), StepwiseReduce(x)) << x;
}

TEST(MathSin, HugeAndNonFiniteAnglesTerminate) {
    const float inf = std::numeric_limits<float>::infinity();
    // The stepwise reference cannot serve here, since infinity less a turn is still infinity. For
    // a turn about y, element [0][0] is the cosine, so the NaN must show there.
    for (float x : {inf, -inf, std::numeric_limits<float>::quiet_NaN()}) {
        EXPECT_TRUE(std::isnan(Sin(x))) << x;
        EXPECT_TRUE(std::isnan(MakeRotationMatrix(V3(0.0f, x, 0.0f)).m_elements[0][0])) << x;
    }
    // Past 2^27 a turn no longer changes the float: the remainder takes over.
    for (float x : {134217744.0f, -134217744.0f, 1.0e9f, -1.0e20f, std::numeric_limits<float>::max(),
                    std::numeric_limits<float>::lowest()}) {
        const float r = ReduceAngle(x);
        EXPECT_GE(r, 0.0f) << x;
        EXPECT_LE(r, 6.2831855f) << x;
        // The reference is the sine of the float remainder, not of x itself. At 1e9 some 159
        // million turns, each about 1.7e-7 too long, add up to roughly 28 radians, so the true
        // sine would be unrelated. A negative x leaves a negative remainder, whose sine matches
        // that of the angle one turn higher within the tolerance.
        EXPECT_NEAR(Sin(x), std::sin(double(std::fmod(x, 6.2831855f))), 1e-4) << x;
    }
}

TEST(MathSin, LargeAnglesGiveTheTurnByTurnResultInEveryBinade) {
    std::vector<float> angles;
    // The spacing of floats doubles with each power of two, and so does the rounding of every
    // subtracted turn. From 2^26 to 2^27 floats are 8 apart, so taking off 6.28 really moves the
    // angle by 8. Each binade is therefore tried at its first two values, inside, and at its last
    // value, with both signs.
    for (int e = 3; e <= 26; ++e) {
        const float floor = std::ldexp(1.0f, e);
        const float top = std::nextafter(2.0f * floor, 0.0f);
        for (float x : {floor, std::nextafter(floor, 2.0f * floor), floor * 1.3712345f, top}) {
            angles.push_back(x);
            angles.push_back(-x);
        }
    }
    angles.push_back(134217728.0f);  // 2^27: the last magnitude whose turns still end
    angles.push_back(-134217728.0f);
    for (float x : angles) {
        const float expected = StepwiseReduce(x);
        EXPECT_EQ(ReduceAngle(x), expected) << std::hexfloat << x;
    }
    // These pin the drift of the rounded turns, not the mathematical sine: the sine of 2000000 is
    // about -0.656, yet the expected value is 0.16818.
    EXPECT_NEAR(Sin(2.0e6f), 0.16818f, 1e-4f);
    EXPECT_NEAR(Sin(1048576.0f), -0.7793f, 1e-4f);

    // Euler rotations reduce their angles the same way.
    const V3 large(2.0e6f, -1048576.0f, 98765432.0f);
    // An angle already in range passes through the reduction unchanged, so the quaternions of the
    // large and the reduced angles must be equal in every component.
    const V3 reduced(StepwiseReduce(large.m_x), StepwiseReduce(large.m_y), StepwiseReduce(large.m_z));
    const S_Quaternion a = EulerToQuaternion(large);
    const S_Quaternion b = EulerToQuaternion(reduced);
    EXPECT_EQ(a.m_w, b.m_w);
    EXPECT_EQ(a.m_x, b.m_x);
    EXPECT_EQ(a.m_y, b.m_y);
    EXPECT_EQ(a.m_z, b.m_z);
}

// Every build must produce the same matrices to the bit: these pin the series,
// the turn-by-turn reduction and the float evaluation order of each formula.
TEST(MathBits, ResultsAreExactToTheBit) {
    const Mat proj = MakePerspectiveMatrix(0.78539816f, 16.0f / 9.0f, 0.1f, 1000.0f);
    const Mat rot = MakeRotationMatrix(V3(0.3f, -1.1f, 2.2f));
    const Mat view = MakeLookAtMatrix(V3(100, 200, 1250), V3(10, 20, 0));
    // Hexadecimal literals spell out each float exactly, so EXPECT_EQ fails on a difference in the
    // last bit.
    struct Case { const char* what; float actual; float expected; } cases[] = {
        {"Sin(0.5)", Sin(0.5f), 0x1.eaee86p-2f},
        {"Sin(-7.5)", Sin(-7.5f), -0x1.e04184p-1f},
        {"Sin(1000.25)", Sin(1000.25f), 0x1.e146bep-1f},
        {"perspective [0][0]", proj.m_elements[0][0], 0x1.5ba59p+0f},
        {"perspective [2][2]", proj.m_elements[2][2], -0x1.000d1ap+0f},
        {"perspective [3][2]", proj.m_elements[3][2], -0x1.99a416p-3f},
        {"rotation [0][2]", rot.m_elements[0][2], -0x1.0c884cp-1f},
        {"rotation [1][1]", rot.m_elements[1][1], -0x1.1fdb4cp-1f},
        {"rotation [2][2]", rot.m_elements[2][2], 0x1.4ae4p-1f},
        {"look-at [0][1]", view.m_elements[0][1], -0x1.4e8da8p-7f},
        {"look-at [3][0]", view.m_elements[3][0], -0x1.3f2c8p+3f},
        {"look-at [3][2]", view.m_elements[3][2], -0x1.3d69a6p+10f},
    };
    for (const Case& c : cases) EXPECT_EQ(c.actual, c.expected) << c.what;
}

// With fewer values than members, the first value is repeated over the leading members and the
// others fill the end in order: three values 1, 2, 3 in a four-member vector give 1, 1, 2, 3.
TEST(MathVector, ConstructorsFillLeadingThenTrailingMembers) {
    const S_Vector2<float> a(1), b(1, 2);
    EXPECT_EQ(a.m_y, 1);
    EXPECT_EQ(b.m_y, 2);
    const V3 c, d(1), e(1, 2), f(1, 2, 3);
    EXPECT_TRUE(c.m_x == 0 && c.m_y == 0 && c.m_z == 0);
    EXPECT_EQ(d.m_z, 1);
    EXPECT_TRUE(e.m_x == 1 && e.m_y == 1 && e.m_z == 2);
    EXPECT_TRUE(f.m_x == 1 && f.m_y == 2 && f.m_z == 3);
    const V4 g(1, 2), h(1, 2, 3), i(1, 2, 3, 4);
    EXPECT_TRUE(g.m_x == 1 && g.m_y == 1 && g.m_z == 1 && g.m_w == 2);
    EXPECT_TRUE(h.m_x == 1 && h.m_y == 1 && h.m_z == 2 && h.m_w == 3);
    EXPECT_TRUE(i.m_x == 1 && i.m_y == 2 && i.m_z == 3 && i.m_w == 4);
}

TEST(MathVector, Operations) {
    const V3 x(1, 0, 0), y(0, 1, 0);
    const V3 z = Cross(x, y);
    EXPECT_TRUE(z.m_x == 0 && z.m_y == 0 && z.m_z == 1);
    // x - 2y is (1, -2, 0); negated and halved it is (-0.5, 1, -0). The negative zero still equals
    // 0.0f under ==.
    const V3 n = -(x - y * 2.0f) / 2.0f;
    EXPECT_TRUE(n.m_x == -0.5f && n.m_y == 1.0f && n.m_z == 0.0f);
    const S_Vector2<float> u = Normalize(S_Vector2<float>(3, 4));
    EXPECT_FLOAT_EQ(u.m_x, 0.6f);
    EXPECT_FLOAT_EQ(u.m_y, 0.8f);
    const S_Vector2<float> lo = Min(S_Vector2<float>(1, 5), S_Vector2<float>(2, -1));
    const S_Vector2<float> hi = Max(S_Vector2<float>(1, 5), S_Vector2<float>(2, -1));
    EXPECT_TRUE(lo.m_x == 1 && lo.m_y == -1 && hi.m_x == 2 && hi.m_y == 5);
    // (7, 8) + (1, 1) - (0, 1) gives (8, 8); the z of 9 is dropped.
    const S_Vector2<float> t = ToVector2(V3(7, 8, 9)) + S_Vector2<float>(1) - S_Vector2<float>(0, 2) * 0.5f;
    EXPECT_TRUE(t.m_x == 8 && t.m_y == 8);
}

TEST(MathMatrix, MultiplyAppliesTheArgumentFirst) {
    Mat m = MakeIdentityMatrix();
    m.m_elements[3][0] = 5.0f;  // translate x by 5
    Mat n = MakeIdentityMatrix();
    n.m_elements[0][0] = 2.0f;  // scale x by 2
    n.m_elements[1][2] = 3.0f;
    const Mat p = m.MultiplyMatrix(n);
    ExpectNear(p, Product(n, m), 0.0f);
    // The reverse order would scale the translation too, giving 10 in [3][0] instead of 5.
    EXPECT_NE(Product(m, n).m_elements[3][0], p.m_elements[3][0]);
    // (1, 0, 0, 1) scaled first, then translated: x = 1 * 2 + 5.
    ExpectNear(TransformVector4(p, V4(1, 0, 0, 1)), 7, 0, 0, 1, 0.0f);
    const Mat t = Transpose(p);
    EXPECT_EQ(t.m_elements[2][1], p.m_elements[1][2]);
    EXPECT_EQ(t.m_elements[0][3], 5.0f);
}

TEST(MathMatrix, RotationMatchesTheSingleAxisRotations) {
    // The single-axis cases fix the direction of each turn, and the last one fixes the order:
    // about x first, then z, then y.
    struct Case { V3 angles; Mat expected; } cases[] = {
        {V3(0.7f, 0, 0), Rx(0.7f)},   {V3(0, 0.7f, 0), Ry(0.7f)},   {V3(0, 0, 0.7f), Rz(0.7f)},
        {V3(-2.5f, 0, 0), Rx(-2.5f)}, {V3(0, 4.0f, 0), Ry(4.0f)},   {V3(0, 0, -1.2f), Rz(-1.2f)},
        {V3(0.3f, -1.1f, 2.2f), Product(Product(Rx(0.3f), Rz(2.2f)), Ry(-1.1f))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.angles.m_x << "," << c.angles.m_y << "," << c.angles.m_z);
        ExpectNear(MakeRotationMatrix(c.angles), c.expected, 1e-5f);
    }
    ExpectNear(TransformVector4(MakeRotationMatrix(V3(0, 0, kPi / 2)), V4(1, 0, 0, 1)), 0, 1, 0, 1, 1e-6f);
}

TEST(MathMatrix, WorldMatrixScalesRotatesThenTranslates) {
    const Mat pure = MakeWorldMatrix(V3(3, -4, 5), V3(0), V3(1));
    Mat expected = MakeIdentityMatrix();
    expected.m_elements[3][0] = 3;
    expected.m_elements[3][1] = -4;
    expected.m_elements[3][2] = 5;
    ExpectNear(pure, expected, 0.0f);
    // The point (1, 0, 0) is scaled to (2, 0, 0), turned to (0, 2, 0) and moved to (10, 2, 0).
    // Turning before scaling would give y = 1, because only x is scaled by 2.
    const Mat w = MakeWorldMatrix(V3(10, 0, 0), V3(0, 0, kPi / 2), V3(2, 1, 1));
    ExpectNear(TransformVector4(w, V4(1, 0, 0, 1)), 10, 2, 0, 1, 1e-6f);
}

TEST(MathMatrix, LookAtAndPerspectiveOfTheGameCamera) {
    const Mat view = MakeLookAtMatrix(V3(0, 0, 1250), V3(0));
    const V4 target = TransformVector4(view, V4(0, 0, 0, 1));
    ExpectNear(target, 0, 0, -1250, 1, 1e-3f);
    // A point to the right of the target stays to the right (right-handed, y up).
    EXPECT_GT(TransformVector4(view, V4(1, 0, 0, 1)).m_x, 0.0f);
    EXPECT_GT(TransformVector4(view, V4(0, 1, 0, 1)).m_y, 0.0f);

    const Mat proj = MakePerspectiveMatrix(kPi / 4, 16.0f / 9.0f, 0.1f, 1000.0f);
    // This 1 adds the incoming w to the usual -z, so the target at z = -1250 gets w = 1251. Its
    // clip z is about 1250.05, which keeps z / w below 1 although the target lies beyond the far
    // distance of 1000. With 0 here the ratio would be about 1.00004 and the last check would
    // fail.
    EXPECT_EQ(proj.m_elements[3][3], 1.0f);
    EXPECT_EQ(proj.m_elements[2][3], -1.0f);
    EXPECT_NEAR(proj.m_elements[1][1], 1.0f / std::tan(kPi / 8), 1e-5f);
    const V4 clip = TransformVector4(proj, target);
    EXPECT_NEAR(clip.m_w, 1251.0f, 1e-2f);
    EXPECT_NEAR(clip.m_z / clip.m_w, 0.99924f, 1e-5f);
    EXPECT_LE(std::fabs(clip.m_z), clip.m_w);
}

TEST(MathMatrix, OrthographicMapsScreenPixels) {
    const Mat ortho = MakeOrthographicMatrix(0, 1280, 720, 0, -1, 1);
    // Pixel y grows downwards, so the top left corner maps to (-1, 1) and the bottom right to (1,
    // -1). Depth changes sign: 0.5 becomes -0.5.
    ExpectNear(TransformVector4(ortho, V4(0, 0, 0, 1)), -1, 1, 0, 1, 1e-6f);
    ExpectNear(TransformVector4(ortho, V4(1280, 720, 0, 1)), 1, -1, 0, 1, 1e-6f);
    ExpectNear(TransformVector4(ortho, V4(640, 360, 0.5f, 1)), 0, 0, -0.5f, 1, 1e-6f);
}

TEST(MathMatrix, NormalMatrix) {
    // Invertible: the result is the inverse transpose, so N^T * M3 = I.
    const Mat m = MakeWorldMatrix(V3(9, 9, 9), V3(0.4f, 1.0f, -0.3f), V3(2, 0.5f, 3));
    const S_Matrix3x3 n = MakeNormalMatrix(m);
    const S_Matrix3x3 m3 = ToMatrix3x3(m);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            float sum = 0;
            // Sums over rows k, which multiplies by the transpose of n without building it. The
            // translation of 9 plays no part, as only the 3 x 3 is taken.
            for (int k = 0; k < 3; ++k) sum += n.m_elements[k][r] * m3.m_elements[k][c];
            EXPECT_NEAR(sum, r == c ? 1.0f : 0.0f, 1e-5f) << r << "," << c;
        }
    // Singular: only transposed.
    const Mat s = FromRows3(1, 2, 3, 2, 4, 6, 7, 8, 9);
    // The second row is twice the first, so the determinant is 0 and there is no inverse to take.
    const S_Matrix3x3 t = MakeNormalMatrix(s);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) EXPECT_EQ(t.m_elements[r][c], s.m_elements[c][r]);
    // Widening back keeps the 3 x 3 inside an identity.
    const Mat w = ToMatrix4x4(t);
    EXPECT_EQ(w.m_elements[0][1], 2.0f);
    EXPECT_EQ(w.m_elements[3][3], 1.0f);
    EXPECT_EQ(w.m_elements[3][0], 0.0f);
    // A row vector along x picks out the first row of t, which is the first column of s: 1, 2, 7.
    const V3 v = TransformVector3(t, V3(1, 0, 0));
    EXPECT_TRUE(v.m_x == 1 && v.m_y == 2 && v.m_z == 7);
}

TEST(MathMatrix, TwoDimensionalTransform) {
    const S_Matrix3x3 m = MakeTransformMatrix2D(S_Vector2<float>(5, 6), kPi / 2, S_Vector2<float>(2, 3));
    // Scale, turn, then move: (1, 0) becomes (2, 0), then (0, 2), then (5, 8). The third component
    // is 1 so that the translation applies.
    struct Case { V3 in; V3 out; } cases[] = {
        {V3(1, 0, 1), V3(5, 8, 1)}, {V3(0, 1, 1), V3(2, 6, 1)}, {V3(0, 0, 1), V3(5, 6, 1)},
    };
    for (const Case& c : cases) {
        const V3 r = TransformVector3(m, c.in);
        EXPECT_NEAR(r.m_x, c.out.m_x, 1e-5f);
        EXPECT_NEAR(r.m_y, c.out.m_y, 1e-5f);
        EXPECT_NEAR(r.m_z, c.out.m_z, 1e-5f);
    }
    const S_Matrix3x3 rot = MakeRotationMatrix2D(0.5f);
    EXPECT_EQ(rot.m_elements[0][1], Sin(0.5f));
    EXPECT_EQ(rot.m_elements[1][0], -Sin(0.5f));
    EXPECT_EQ(rot.m_elements[1][1], Cos(0.5f));
}

namespace {

// The Euler rotation written out from the series for every axis, the
// reference for the engine's shortcuts.
S_Quaternion SeriesQuaternion(const V3& a) {
    // The whole angle is reduced before it is halved. Halving 7 directly gives 3.5, with a
    // negative sine, while reducing first gives about 0.358, with a positive one; the rotation is
    // the same but the quaternion's sign is not.
    const float hx = ReduceAngle(a.m_x) * 0.5f, hy = ReduceAngle(a.m_y) * 0.5f, hz = ReduceAngle(a.m_z) * 0.5f;
    const float sx = Sin(hx), cx = Cos(hx), sy = Sin(hy), cy = Cos(hy), sz = Sin(hz), cz = Cos(hz);
    S_Quaternion q;
    // These signs compose the turns about x, then z, then y. Regrouping the terms could change the
    // rounding, and the results are compared bit for bit.
    q.m_w = cx * cy * cz - sx * sy * sz;
    q.m_x = sx * cy * cz + cx * sy * sz;
    q.m_y = cx * sy * cz + sx * cy * sz;
    q.m_z = cx * cy * sz - sx * sy * cz;
    return q;
}

Mat SeriesWorldMatrix(const V3& t, const V3& r, const V3& k) {
    Mat m = QuaternionToMatrix(SeriesQuaternion(r));
    for (int c = 0; c < 4; ++c) {
        // Scaling rows makes the scale act before the rotation. Column 3 is included because a
        // zero times -1 becomes a negative zero, which the bit comparison tells apart.
        m.m_elements[0][c] *= k.m_x;
        m.m_elements[1][c] *= k.m_y;
        m.m_elements[2][c] *= k.m_z;
    }
    m.m_elements[3][0] = t.m_x;
    m.m_elements[3][1] = t.m_y;
    m.m_elements[3][2] = t.m_z;
    m.m_elements[3][3] = 1.0f;
    return m;
}

// Unlike ==, this tells 0 from -0 and accepts a NaN that has the same bits. It suits only types
// without padding, whose bytes would be compared as well.
template <class T>
bool SameBits(const T& a, const T& b) {
    return std::memcmp(&a, &b, sizeof(T)) == 0;
}

// Zeros of both signs, tiny, ordinary, whole turns, huge and non-finite angles.
std::vector<float> EdgeAngles() {
    const float inf = std::numeric_limits<float>::infinity();
    // The tiny values fall on either side of the reduction: the smallest positive one stays as it
    // is, while -1e-30 plus a turn rounds to the full turn of 6.2831855.
    return {0.0f,     -0.0f,   std::numeric_limits<float>::denorm_min(), -1e-30f, 1e-7f,   0.05f,    -0.7f,
            kPi / 2,  kPi,     -kPi,     6.2831855f, -6.2831855f, 12.5f,  -1000.25f, 2.0e6f, 1.0e9f,
            -3.0e38f, inf,     -inf,     std::numeric_limits<float>::quiet_NaN()};
}

}  // namespace

// A zero angle's sine and cosine are taken without the series; every other
// angle still runs it, so each rotation keeps the bits of the full path.
TEST(MathBits, ZeroAngleShortcutsKeepTheSeriesBits) {
    const std::vector<float> angles = EdgeAngles();
    std::vector<V3> rotations;
    for (float a : angles) {
        // Puts zeros of either sign on two axes or on one, so a shortcut for one axis is tried
        // beside a full evaluation on another. The two rotations after this loop add no zeros
        // unless the angle itself is zero.
        for (float zero : {0.0f, -0.0f}) {
            rotations.push_back(V3(zero, zero, a));
            rotations.push_back(V3(a, zero, zero));
            rotations.push_back(V3(zero, a, zero));
            rotations.push_back(V3(a, zero, a));
        }
        rotations.push_back(V3(a, a, a));
        rotations.push_back(V3(a, 0.3f, -a));
    }
    const V3 translation(3.5f, -2.0f, 100.0f);
    // The zero and negative factors check the sign of zero elements in the scaled matrix as well
    // as their size.
    for (const V3& k : {V3(1.0f), V3(2.0f, 0.5f, 0.0f), V3(-1.0f, 1.0f, -0.0f)}) {
        for (const V3& r : rotations) {
            SCOPED_TRACE(testing::Message() << std::hexfloat << r.m_x << ", " << r.m_y << ", " << r.m_z);
            EXPECT_TRUE(SameBits(EulerToQuaternion(r), SeriesQuaternion(r)));
            EXPECT_TRUE(SameBits(MakeWorldMatrix(translation, r, k), SeriesWorldMatrix(translation, r, k)));
        }
    }
    // The sines the shortcut stands for: a zero of either sign, as the series gives it.
    EXPECT_TRUE(SameBits(Sin(-0.0f), Sin(0.0f)));
    EXPECT_TRUE(SameBits(Cos(-0.0f), Cos(0.0f)));
}

TEST(MathBits, SinCosGivesTheBitsOfSinAndCos) {
    std::vector<float> angles = EdgeAngles();
    for (float x = -20.0f; x <= 20.0f; x += 0.0137f) angles.push_back(x);
    // The values around quarter turns and the pair on either side of the 2^27 limit join an even
    // sweep of about 2,900 angles.
    for (float x : {kPi / 4, 1.5707964f, -1.5707964f, 3.1415927f, 4.712389f, 134217728.0f, -134217744.0f})
        angles.push_back(x);
    for (float x : angles) {
        const S_SinCos both = SinCos(x);
        const float sin = Sin(x), cos = Cos(x);
        EXPECT_TRUE(SameBits(both.m_sin, sin)) << std::hexfloat << x;
        EXPECT_TRUE(SameBits(both.m_cos, cos)) << std::hexfloat << x;
    }
}

TEST(MathMatrix, RotationReuseFollowsTheAnglesAskedFor) {
    C_RotationReuse reuse;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // One object serves the whole sequence, so each answer is checked after a different previous
    // request: a repeat, a changed sign, zeros of both signs, and a return to earlier angles. NaN
    // appears twice in a row because it never compares equal to itself.
    const V3 sequence[] = {V3(0, 0, 0.5f),  V3(0, 0, 0.5f), V3(0, 0, -0.5f), V3(0.0f), V3(-0.0f, 0.0f, 0.0f),
                           V3(0, 0, nan),   V3(0, 0, nan),  V3(0, 0, 0.5f),  V3(1, 2, 3), V3(0, 0, 0.5f)};
    for (const V3& r : sequence) {
        SCOPED_TRACE(testing::Message() << r.m_x << ", " << r.m_y << ", " << r.m_z);
        EXPECT_TRUE(SameBits(reuse.Get(r), ToMatrix3x3(MakeRotationMatrix(r))));
        const V3 t(1, 2, 3), k(2, 3, 4);
        // A world matrix built from the ready 3 x 3 must have the same bits as one built from the
        // angles.
        EXPECT_TRUE(SameBits(MakeWorldMatrix(t, reuse.Get(r), k), MakeWorldMatrix(t, r, k)));
    }
}
