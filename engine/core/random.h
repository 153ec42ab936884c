#pragma once
// The engine's shared pseudo-random source (main thread). Seed it for repeatable runs.
#include <cstdint>

namespace Engine::Random {

void InitState(uint32_t seed);
// Uniform integer in [min, max): max is excluded; min >= max returns min.
int Range(int min, int max);
// Uniform float in [min, max]: both ends included.
float Range(float min, float max);
// Uniform float in [0, 1].
float Value();

}  // namespace Engine::Random
