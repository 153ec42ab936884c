#pragma once
// What every fuzz target shares: one runtime for the whole run (prefabs, scenes and bundle
// assets build components, which need one), the console log muted (every refused input logs a
// line; the lines still go through the log, so their formatting is exercised too), and a fixed
// random seed so a run repeats exactly.
#include <cstddef>
#include <cstdint>
#include <string>

namespace FuzzSupport {

// Once per process, from LLVMFuzzerInitialize.
void Init();
// The input as text (any bytes, NUL included).
inline std::string Text(const uint8_t* data, size_t size) {
    return std::string(reinterpret_cast<const char*>(data), size);
}

}  // namespace FuzzSupport
