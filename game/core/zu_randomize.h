#pragma once
// ZuRandomize: in-place shuffles drawn from the engine's random source (engine/core/random.h),
// which the run's seed pins (--seed) and the clock seeds otherwise: a deal differs between runs
// and repeats in a replay with one seed. Seed(s) re-seeds that source, for tests and replays.
#include <cstdint>
#include <utility>

#include "engine/core/random.h"

class ZuRandomize {
  public:
    // Fisher-Yates from the last position down: while n > 1, draw k in [0, n - 1], n -= 1,
    // swap the elements at k and n. Every permutation is equally likely.
    template <class List>
    static void Shuffle(List& list) {
        auto n = static_cast<int>(list.size());
        while (n > 1) {
            int k = Engine::Random::Range(0, n);
            n -= 1;
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
    }
    static void Seed(uint32_t seed) { Engine::Random::InitState(seed); }
};
