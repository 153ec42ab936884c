#pragma once
// Bytes: the engine's type for raw file contents (packaged files, downloads, bundle entries).
#include <cstdint>
#include <vector>

namespace Engine {
using Bytes = std::vector<std::uint8_t>;
}  // namespace Engine
