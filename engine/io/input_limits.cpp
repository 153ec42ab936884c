/*
 * Keeps the limits in force in one process-wide set of three atomics. Each value is read and
 * written on its own, so a Limits() call that overlaps a SetLimits() may return some old and some
 * new values.
 */
#include "engine/io/input_limits.h"

#include <algorithm>
#include <atomic>

namespace Engine {
namespace {

struct Stored {
    // Starting from a default InputLimits makes Limits() usable before any SetLimits().
    std::atomic<uint64_t> entry{InputLimits{}.maxEntryBytes};
    std::atomic<uint64_t> bundle{InputLimits{}.maxBundleBytes};
    std::atomic<uint64_t> pixels{InputLimits{}.maxPicturePixels};
};

Stored& stored() {
    static Stored s;
    return s;
}

}  // namespace

InputLimits Limits() {
    InputLimits l;
    l.maxEntryBytes = stored().entry.load();
    l.maxBundleBytes = stored().bundle.load();
    l.maxPicturePixels = stored().pixels.load();
    return l;
}

void SetLimits(const InputLimits& limits) {
    stored().entry = std::max<uint64_t>(1, limits.maxEntryBytes);
    stored().bundle = std::max<uint64_t>(1, limits.maxBundleBytes);
    stored().pixels = std::max<uint64_t>(1, limits.maxPicturePixels);
}

}  // namespace Engine
