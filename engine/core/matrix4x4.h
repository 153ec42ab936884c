#pragma once
// Column-major 4x4 matrix (m[column][row]), as GL expects it uploaded.
#include "engine/core/quaternion.h"
#include "engine/core/vector.h"

namespace Engine {

struct Matrix4x4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Matrix4x4 identity() { return {}; }
    static Matrix4x4 TRS(Vector3 t, Quaternion r, Vector3 s);
    static Matrix4x4 Translate(Vector3 t);
    static Matrix4x4 Scale(Vector3 s);
    // Orthographic projection of the box [l,r]x[b,t]x[n,f] onto clip space.
    static Matrix4x4 Ortho(float l, float r, float b, float t, float n, float f);

    Matrix4x4 operator*(const Matrix4x4& o) const;
    Vector3 MultiplyPoint(Vector3 p) const;
    Vector3 MultiplyVector(Vector3 v) const;
    Vector4 operator*(Vector4 v) const;
    // General inverse; a singular matrix (scale 0) gives the identity so callers never see NaN.
    Matrix4x4 Inverse() const;
    const float* Data() const { return &m[0][0]; }
};

}  // namespace Engine
