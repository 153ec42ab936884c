/*
 * Puts a skeleton player into the scene: the component registers its player with the
 * SkeletonSystem while enabled and turns the player's quads into world-space vertices. Drawing,
 * bounds and the quad query follow the same path: BuildQuads fills four vertices per texture, then
 * the object's matrix moves them. Without a valid player they yield nothing.
 */
#include "engine/anim/skeleton_animation.h"

#include <algorithm>
#include <vector>

#include "engine/core/transform.h"
#include "engine/render/quad_batch.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/texture.h"

namespace Engine {

void SkeletonAnimation::SetInitialAnimation(std::string name) {
    player_.initialAnimation = std::move(name);
    // Build needs data; without it the name is only stored.
    if (player_.data()) player_.Build();
}

void SkeletonAnimation::SetInitialSkin(std::string skin) {
    player_.initialSkin = std::move(skin);
    if (player_.data()) player_.Build();
}

void SkeletonAnimation::OnEnable() {
    SkeletonSystem::Current().Add(this, &player_);
}

void SkeletonAnimation::OnDisable() {
    // The runtime or the system may be absent here, so both lookups are tested before use.
    if (auto* rt = Runtime::TryCurrent())
        if (auto* s = rt->TryService<SkeletonSystem>()) s->Remove(&player_);
}

Vector3 SkeletonAnimation::BoneWorldPosition(const std::string& bone) const {
    return transform()->TransformPoint(Vector3(player_.BonePosition(bone)));
}

void SkeletonAnimation::DrawnQuads(std::vector<Vertex>& quads,
                                   std::vector<std::shared_ptr<Texture>>& textures) const {
    quads.clear();
    textures.clear();
    if (!player_.valid()) return;
    player_.BuildQuads(1.0f, Color::white(), quads, textures);
    const Matrix4x4 m = transform()->localToWorldMatrix();
    for (Vertex& v : quads) v.position = m.MultiplyPoint(v.position);
}

Rect SkeletonAnimation::bounds() const {
    std::vector<Vertex> quads;
    std::vector<std::shared_ptr<Texture>> textures;
    DrawnQuads(quads, textures);
    if (quads.empty()) return {};
    // The extremes start inverted so that the first vertex replaces all four.
    float x0 = 1e30f, y0 = 1e30f, x1 = -1e30f, y1 = -1e30f;
    for (const Vertex& v : quads) {
        const Vector3& p = v.position;
        x0 = std::min(x0, p.x);
        y0 = std::min(y0, p.y);
        x1 = std::max(x1, p.x);
        y1 = std::max(y1, p.y);
    }
    return Rect::MinMax(x0, y0, x1, y1);
}

void SkeletonAnimation::Submit(QuadBatch& batch, const Camera&) {
    if (!player_.valid()) return;
    // Kept per thread so later calls reuse the capacity instead of allocating again.
    thread_local std::vector<Vertex> quads;
    thread_local std::vector<std::shared_ptr<Texture>> textures;
    quads.clear();
    textures.clear();
    player_.BuildQuads(1.0f, Color::white(), quads, textures);
    if (quads.empty()) return;
    SpriteMesh::TransformVertices(quads, 0, transform()->localToWorldMatrix());
    DrawState state;
    state.material = material();
    for (size_t q = 0; q < textures.size(); ++q) {
        state.texture = textures[q];
        // Quad q owns vertices q * 4 to q * 4 + 3, so texture 2 goes with vertices 8 to 11.
        batch.AddQuad(state, &quads[q * 4]);
    }
    textures.clear();  // do not keep textures alive between frames
}

}  // namespace Engine
