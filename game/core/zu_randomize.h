#pragma once
// ZuRandomize: in-place shuffles with one generator of their own, seeded from the clock the
// first time it is used (Seed makes the order repeatable, for tests and replays).
#include <cstdint>
#include <random>
#include <utility>
#include <vector>

class ZuRandomize {
  public:
    // Fisher-Yates from the last position down: while n > 1, draw k in [0, n - 1], n -= 1,
    // swap the elements at k and n. Every permutation is equally likely.
    template <class List>
    static void Shuffle(List& list) {
        auto n = static_cast<int64_t>(list.size());
        std::mt19937& g = rng();
        while (n > 1) {
            std::uniform_int_distribution<int64_t> pick(0, n - 1);
            int64_t k = pick(g);
            n -= 1;
            using std::swap;
            swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
        }
    }
    static void Seed(uint32_t seed) { rng().seed(seed); }

  private:
    static std::mt19937& rng();
};
