#pragma once
// InputLimits: how much outside data (a download, a bundle, a picture) the engine takes in before
// it refuses it as broken or hostile. The sizes a file claims are checked before anything is
// unpacked or decoded, so a small file that claims to unpack to gigabytes costs nothing.
//
// The defaults fit the game's content with room to spare (its largest bundle unpacks to about
// 3 MB, its largest picture is a 4096-pixel atlas page); a game may set other limits once at
// start-up. Any thread may read them.
#include <cstdint>

namespace Engine {

struct InputLimits {
    uint64_t maxEntryBytes = 32ull << 20;        // one entry of a bundle (zip), unpacked
    uint64_t maxBundleBytes = 64ull << 20;       // all entries of a bundle together, unpacked
    uint64_t maxPicturePixels = 4096ull * 4096;  // width x height of a picture to decode
};

// The limits in force.
InputLimits Limits();
// Replaces them (values of 0 are taken as 1). Tests restore the defaults with SetLimits({}).
void SetLimits(const InputLimits& limits);

}  // namespace Engine
