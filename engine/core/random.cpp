#include "engine/core/random.h"

#include <random>

namespace Engine::Random {
namespace {
std::mt19937& Generator() {
    static std::mt19937 gen(0x5eedu);
    return gen;
}
}  // namespace

void InitState(uint32_t seed) {
    Generator().seed(seed);
}

int Range(int min, int max) {
    if (min >= max) return min;
    std::uniform_int_distribution<int> d(min, max - 1);
    return d(Generator());
}

float Range(float min, float max) {
    if (min >= max) return min;
    // Draw on a closed grid: the range includes max, so max itself can come out.
    constexpr uint32_t kSteps = 1u << 24;
    std::uniform_int_distribution<uint32_t> d(0, kSteps);
    return min + (max - min) * (static_cast<float>(d(Generator())) / static_cast<float>(kSteps));
}

float Value() {
    return Range(0.0f, 1.0f);
}

}  // namespace Engine::Random
