#pragma once
// Frame time, read by game code. The frame loop sets it (a real clock in a window, a fixed
// step under tests and the autoplay); game logic never reads the wall clock itself.
// All values are seconds. "Scaled" values follow timeScale; timeScale 0 freezes them.
#include <cstdint>

namespace Engine {

struct TimeState {
    double time = 0;          // scaled seconds since start, at the start of this frame
    double unscaledTime = 0;  // unscaled seconds since start
    float deltaTime = 0;      // scaled length of this frame (fixed step inside FixedUpdate)
    float unscaledDeltaTime = 0;
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f;  // a long stall counts as at most this much game time
    double fixedTime = 0;
    int64_t frameCount = 0;  // frames begun so far; the first frame is 1
    bool inFixedStep = false;
};

namespace Time {
float deltaTime();
float unscaledDeltaTime();
double time();
double unscaledTime();
float timeScale();
void SetTimeScale(float scale);  // negative values are taken as 0
float fixedDeltaTime();
int64_t frameCount();
double realtimeSinceStartup();  // same as unscaledTime: the clock the frame loop was given
}  // namespace Time

}  // namespace Engine
