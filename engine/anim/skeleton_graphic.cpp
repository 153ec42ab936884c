/*
 * Puts a skeleton's pose on a canvas. The player holds the data, pose and settings; this class
 * registers it with SkeletonSystem while enabled. A tick ends in onUpdateComplete, which marks the
 * vertices dirty, and OnPopulateMesh then rebuilds the quads from the pose. mainTexture and
 * OnPopulateMesh both take the first quad's texture as the page, so they must keep choosing it the
 * same way.
 */
#include "engine/anim/skeleton_graphic.h"

#include <vector>

#include "engine/core/log.h"
#include "engine/render/texture.h"

namespace Engine {

SkeletonGraphic::SkeletonGraphic() {
    raycastTarget_ = false;
    // Every pose change is a new mesh.
    player_.onUpdateComplete.Add(
        Delegate<void()>::Keyed("skeleton-graphic-dirty", [this] { SetVerticesDirty(); }));
}

void SkeletonGraphic::SetSkeletonData(std::shared_ptr<SkeletonData> data) {
    player_.SetData(std::move(data));
    Rebuilt();
}

void SkeletonGraphic::SetInitialAnimation(std::string name) {
    player_.initialAnimation = std::move(name);
    if (player_.data()) {
        player_.Build();
        Rebuilt();
    }
}

void SkeletonGraphic::SetInitialSkin(std::string skin) {
    player_.initialSkin = std::move(skin);
    if (player_.data()) {
        player_.Build();
        Rebuilt();
    }
}

void SkeletonGraphic::SetPixelsPerUnit(float ppu) {
    // Zero, negative and NaN values fail the test and give 100.
    pixelsPerUnit_ = ppu > 0 ? ppu : 100;
    SetVerticesDirty();
}

void SkeletonGraphic::Rebuilt() {
    // A rebuild may bring other atlas pages, so the warning may be logged again.
    warnedPages_ = false;
    SetVerticesDirty();
}

void SkeletonGraphic::OnEnable() {
    Graphic::OnEnable();
    SkeletonSystem::Current().Add(this, &player_);
}

void SkeletonGraphic::OnDisable() {
    Graphic::OnDisable();
    if (auto* rt = Runtime::TryCurrent())
        if (auto* s = rt->TryService<SkeletonSystem>()) s->Remove(&player_);
}

std::shared_ptr<Texture> SkeletonGraphic::mainTexture() const {
    thread_local std::vector<Vertex> quads;
    thread_local std::vector<std::shared_ptr<Texture>> textures;
    // BuildQuads appends, so the reused buffers must be emptied first. Scale 1 will do, as the
    // positions are thrown away.
    quads.clear();
    textures.clear();
    player_.BuildQuads(1, Color::white(), quads, textures);
    std::shared_ptr<Texture> first = textures.empty() ? nullptr : textures.front();
    // The buffer outlives the call; clearing it drops the shared references, so it keeps no
    // texture alive.
    textures.clear();
    return first;
}

void SkeletonGraphic::OnPopulateMesh(UIMesh& m) {
    m.Clear();
    std::vector<Vertex> quads;
    std::vector<std::shared_ptr<Texture>> textures;
    player_.BuildQuads(pixelsPerUnit_, Color::white(), quads, textures);
    if (textures.empty()) return;
    const std::shared_ptr<Texture>& page = textures.front();
    for (size_t q = 0; q < textures.size(); ++q) {
        if (textures[q] != page) {
            if (!warnedPages_) {
                warnedPages_ = true;
                Log::Warning(
                    "Skeleton",
                    Log::Cat("'", objectName(),
                             "': a UI skeleton draws from one atlas page; other pages are left out"));
            }
            continue;
        }
        // Quad q owns vertices 4q to 4q + 3: with pages A, B, A, quads 0 and 2 are copied, from
        // vertices 0-3 and 8-11.
        for (int k = 0; k < 4; ++k) {
            const Vertex& v = quads[q * 4 + k];
            m.vertices.push_back({v.position, v.color.ToColor(), v.uv});
        }
    }
}

}  // namespace Engine
