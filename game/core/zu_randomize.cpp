#include "game/core/zu_randomize.h"

#include <chrono>

std::mt19937& ZuRandomize::rng() {
    // Seeded once from the clock: shuffles only need to differ between runs.
    static std::mt19937 generator(
        static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count()));
    return generator;
}
