#pragma once
// Nine anchor points of a box, used for text alignment and for a layout group's child alignment.
// The order matters: (value % 3) is left/centre/right, (value / 3) is upper/middle/lower.
namespace Engine {

enum class TextAnchor {
    UpperLeft = 0,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// 0, 0.5 or 1 from the left / from the top.
inline float AnchorFractionX(TextAnchor a) {
    return static_cast<int>(a) % 3 * 0.5f;
}
inline float AnchorFractionFromTop(TextAnchor a) {
    return static_cast<int>(a) / 3 * 0.5f;
}

}  // namespace Engine
