/*
 * Turns a "folder:name" string into an asset, asking a bundle that is already loaded first and the
 * packaged resources second. The lookup keeps no state of its own and returns null when the ref is
 * malformed or names an unknown type; the install call hands it to AssetResolver.
 */
#include "engine/platform/asset_refs.h"

#include <string>

#include "engine/io/asset_bundle.h"
#include "engine/io/resources.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/asset_ref.h"

namespace Engine {
namespace {

std::shared_ptr<Object> Resolve(std::string_view typeName, std::string_view ref) {
    size_t colon = ref.rfind(':');
    // The last colon splits the ref, so "A:B:c" gives folder "A:B" and name "c"; ":c" and "A:" are
    // refused.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == ref.size()) return nullptr;
    std::string folder(ref.substr(0, colon)), name(ref.substr(colon + 1));
    if (!Resources::IsSafeRelativePath(folder)) return nullptr;
    std::shared_ptr<AssetBundle> bundle = AssetBundle::FindLoaded(folder);
    if (typeName == "Sprite") {
        // "Bundle:Atlas/sprite" inside a loaded bundle, or "Folder/Atlas:sprite" from the package.
        if (bundle) {
            // Once the bundle's atlas loads, its answer is final, and the package is not tried.
            size_t slash = name.find('/');
            if (slash != std::string::npos)
                if (auto atlas = bundle->LoadAsset<SpriteAtlas>(name.substr(0, slash)))
                    return atlas->GetSprite(name.substr(slash + 1));
        }
        if (auto atlas = Resources::Load<SpriteAtlas>(folder))
            if (auto sprite = atlas->GetSprite(name)) return sprite;
        return Resources::Load<Sprite>(folder + "/" + name);
    }
    std::optional<std::type_index> type = AssetTypes::Find(typeName);
    if (!type) return nullptr;
    if (bundle)
        if (auto asset = bundle->LoadAssetOfType(*type, name)) return asset;
    if (name.find('/') != std::string::npos) return nullptr;
    return Resources::LoadAny(*type, folder + "/" + name);
}

}  // namespace

void InstallDefaultAssetResolver() {
    AssetResolver::Set(Resolve);
}

}  // namespace Engine
