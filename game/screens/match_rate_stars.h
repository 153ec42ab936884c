#pragma once
// Stars the result screen flies from its match-rate counter to the grade badge: 5 for a match
// rate of 90 or more, 10 below. The screen takes the first n of its star list.
namespace VivoZa::Scripts::UI {

inline constexpr int FlyingStarCount(int matchRate) {
    return matchRate >= 90 ? 5 : 10;
}

}  // namespace VivoZa::Scripts::UI
