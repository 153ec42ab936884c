/*
 * Ties the HoldPages and ReleasePages calls on a list of atlases to the component's enabling,
 * disabling and destruction. Hold and Release both test held_ first, so paths that overlap, such
 * as OnDisable followed by the destructor, release only once.
 */
#include "engine/render/atlas_pages_hold.h"

#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"

namespace Engine {

AtlasPagesHold::~AtlasPagesHold() {
    Release();
}

AtlasPagesHold* AtlasPagesHold::Attach(SceneObject& object, const std::vector<std::string>& atlasPaths) {
    std::vector<std::shared_ptr<SpriteAtlas>> onRequest;
    for (const std::string& path : atlasPaths)
        if (auto atlas = Resources::Load<SpriteAtlas>(path); atlas && atlas->pagesOnRequest())
            onRequest.push_back(std::move(atlas));
    if (onRequest.empty()) return nullptr;
    auto* hold = object.Add<AtlasPagesHold>();
    hold->SetAtlases(std::move(onRequest));
    return hold;
}

void AtlasPagesHold::SetAtlases(std::vector<std::shared_ptr<SpriteAtlas>> atlases) {
    // Read before Release clears it. The old list must be released before it is replaced, since
    // afterwards nothing here could reach those atlases to give their holds back.
    const bool wasHeld = held_;
    Release();
    atlases_ = std::move(atlases);
    if (wasHeld || isActiveAndEnabled()) Hold();
}

void AtlasPagesHold::OnEnable() {
    Hold();
}

void AtlasPagesHold::OnDisable() {
    Release();
}

void AtlasPagesHold::Hold() {
    if (held_) return;
    held_ = true;
    for (auto& atlas : atlases_) {
        atlas->HoldPages();
        atlas->DecodePagesNow();
    }
}

void AtlasPagesHold::Release() {
    if (!held_) return;
    held_ = false;
    for (auto& atlas : atlases_) atlas->ReleasePages();
}

}  // namespace Engine
