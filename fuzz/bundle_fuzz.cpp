// Asset bundles: opening (the zip, the manifest, the size limits), reading every entry whole as
// a download is before it is kept, and decoding each asset with the loader of its type, as the
// game takes a character's template, atlases, pictures, animations and texts out of a bundle.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/anim/skeleton_data.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/text_asset.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/serial/prefab.h"
#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::shared_ptr<Engine::AssetBundle> bundle =
        Engine::AssetBundle::LoadFromMemory(Engine::Bytes(data, data + size));
    if (!bundle) return 0;
    std::string error;
    bundle->ReadsWhole(&error);
    for (const Engine::AssetBundle::AssetInfo& asset : bundle->assets()) {
        if (asset.type == "Prefab")
            bundle->LoadAsset<Engine::Prefab>(asset.name);
        else if (asset.type == "SpriteAtlas")
            bundle->LoadAsset<Engine::SpriteAtlas>(asset.name);
        else if (asset.type == "Texture2D")
            bundle->LoadAsset<Engine::Texture2D>(asset.name);
        else if (asset.type == "TextAsset")
            bundle->LoadAsset<Engine::TextAsset>(asset.name);
        else if (asset.type == "SkeletonData")
            bundle->LoadAsset<Engine::SkeletonData>(asset.name);
    }
    bundle->Unload(true);
    return 0;
}
