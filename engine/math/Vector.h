#pragma once

#include <cmath>

namespace Orvin::Math {

// Plain float vectors. With fewer constructor arguments than members, the first
// argument fills the leading members and the rest fill the trailing ones in order.
template <class T>
struct S_Vector2 {
    T m_x;
    T m_y;

    constexpr S_Vector2() : m_x(0), m_y(0) {}
    constexpr explicit S_Vector2(T a) : m_x(a), m_y(a) {}
    constexpr S_Vector2(T a, T b) : m_x(a), m_y(b) {}

    constexpr S_Vector2 operator+(const S_Vector2& o) const { return S_Vector2(m_x + o.m_x, m_y + o.m_y); }
    constexpr S_Vector2 operator-(const S_Vector2& o) const { return S_Vector2(m_x - o.m_x, m_y - o.m_y); }
    constexpr S_Vector2 operator*(T k) const { return S_Vector2(m_x * k, m_y * k); }
};

template <class T>
struct S_Vector3 {
    T m_x;
    T m_y;
    T m_z;

    constexpr S_Vector3() : m_x(0), m_y(0), m_z(0) {}
    constexpr explicit S_Vector3(T a) : m_x(a), m_y(a), m_z(a) {}
    constexpr S_Vector3(T a, T b) : m_x(a), m_y(a), m_z(b) {}
    constexpr S_Vector3(T a, T b, T c) : m_x(a), m_y(b), m_z(c) {}

    constexpr S_Vector3 operator+(const S_Vector3& o) const {
        return S_Vector3(m_x + o.m_x, m_y + o.m_y, m_z + o.m_z);
    }
    constexpr S_Vector3 operator-(const S_Vector3& o) const {
        return S_Vector3(m_x - o.m_x, m_y - o.m_y, m_z - o.m_z);
    }
    constexpr S_Vector3 operator-() const { return S_Vector3(-m_x, -m_y, -m_z); }
    constexpr S_Vector3 operator*(T k) const { return S_Vector3(m_x * k, m_y * k, m_z * k); }
    // No check for zero: the caller decides what a zero divisor means.
    constexpr S_Vector3 operator/(T k) const { return S_Vector3(m_x / k, m_y / k, m_z / k); }
};

template <class T>
struct S_Vector4 {
    T m_x;
    T m_y;
    T m_z;
    T m_w;

    constexpr S_Vector4() : m_x(0), m_y(0), m_z(0), m_w(0) {}
    constexpr explicit S_Vector4(T a) : m_x(a), m_y(a), m_z(a), m_w(a) {}
    constexpr S_Vector4(T a, T b) : m_x(a), m_y(a), m_z(a), m_w(b) {}
    constexpr S_Vector4(T a, T b, T c) : m_x(a), m_y(a), m_z(b), m_w(c) {}
    constexpr S_Vector4(T a, T b, T c, T d) : m_x(a), m_y(b), m_z(c), m_w(d) {}
};

// Square roots are taken in double precision and rounded to float.
inline float SquareRoot(float v) { return static_cast<float>(std::sqrt(static_cast<double>(v))); }

// Divides by the length; a zero vector gives NaN components.
inline S_Vector2<float> Normalize(const S_Vector2<float>& v) {
    const float length = SquareRoot(v.m_x * v.m_x + v.m_y * v.m_y);
    return S_Vector2<float>(v.m_x / length, v.m_y / length);
}

inline S_Vector2<float> Min(const S_Vector2<float>& a, const S_Vector2<float>& b) {
    return S_Vector2<float>(b.m_x < a.m_x ? b.m_x : a.m_x, b.m_y < a.m_y ? b.m_y : a.m_y);
}

inline S_Vector2<float> Max(const S_Vector2<float>& a, const S_Vector2<float>& b) {
    return S_Vector2<float>(b.m_x > a.m_x ? b.m_x : a.m_x, b.m_y > a.m_y ? b.m_y : a.m_y);
}

inline S_Vector3<float> Cross(const S_Vector3<float>& a, const S_Vector3<float>& b) {
    return S_Vector3<float>(a.m_y * b.m_z - a.m_z * b.m_y, a.m_z * b.m_x - a.m_x * b.m_z,
                            a.m_x * b.m_y - a.m_y * b.m_x);
}

inline float Dot(const S_Vector3<float>& a, const S_Vector3<float>& b) {
    return a.m_x * b.m_x + a.m_y * b.m_y + a.m_z * b.m_z;
}

// Divides by the length; a zero vector gives NaN components.
inline S_Vector3<float> Normalize(const S_Vector3<float>& v) { return v / SquareRoot(Dot(v, v)); }

inline S_Vector2<float> ToVector2(const S_Vector3<float>& v) { return S_Vector2<float>(v.m_x, v.m_y); }

}  // namespace Orvin::Math
