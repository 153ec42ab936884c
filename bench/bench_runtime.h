#pragma once
// The runtime every benchmark starts from: a fresh Runtime with one empty scene, "Bench",
// loaded, so that objects made afterwards live in a scene as they do in the game.
#include <memory>

#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace Bench {

inline std::unique_ptr<Engine::Runtime> MakeRuntime() {
    auto runtime = std::make_unique<Engine::Runtime>();
    runtime->scenes().Register("Bench", [](Engine::Scene&) { return true; });
    runtime->scenes().LoadScene("Bench");
    return runtime;
}

}  // namespace Bench
