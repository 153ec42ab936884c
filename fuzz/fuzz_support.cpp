#include "fuzz/fuzz_support.h"

#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"

namespace FuzzSupport {

void Init() {
    // Never destroyed: the engine's own process-wide state may be gone by the time static
    // objects are torn down at exit, and a fuzzer ends with exit().
    static Engine::Runtime* runtime = nullptr;
    if (runtime) return;
    Engine::Log::SetConsoleEnabled(false);
    Engine::Random::InitState(12345);
    runtime = new Engine::Runtime();
    // Like the game: a loaded, active scene for objects made without a parent.
    runtime->scenes().Register("Fuzz", [](Engine::Scene&) { return true; });
    runtime->scenes().LoadScene("Fuzz");
}

}  // namespace FuzzSupport
