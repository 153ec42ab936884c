// Scene files: the reader checks every root before any object exists (refs may cross from one
// root to another); each root of a scene it accepts, written back as a prefab, reads again.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "engine/serial/prefab.h"
#include "engine/serial/scene_file.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Engine::SceneFile::Result scene = Engine::SceneFile::FromJson(FuzzSupport::Text(data, size), "fuzz");
    if (!scene) return 0;
    for (const auto& root : scene.value()->roots())
        if (!Engine::Prefab::FromJson(Engine::ToJson(*root, -1), "fuzz (a root written back)")) std::abort();
    return 0;
}
