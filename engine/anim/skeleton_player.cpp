/*
 * Keeps a posed skeleton in step with its animation state and turns the pose into textured quads.
 * Build creates skeleton and state together, Tick advances the state, applies it to the skeleton
 * and reports, and BuildQuads reads the result. A rebuild asked for while the state is updating is
 * put off, since it would destroy the object whose code is running. SkeletonSystem keeps raw
 * player pointers beside owner references and ticks the registered players from one frame hook.
 */
#include "engine/anim/skeleton_player.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "engine/core/component.h"
#include "engine/core/log.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/texture2d.h"

namespace Engine {

void SkeletonPlayer::SetData(std::shared_ptr<SkeletonData> data) {
    data_ = std::move(data);
    Build();
}

void SkeletonPlayer::Build() {
    if (ticking_) {
        pendingBuild_ = true;
        return;
    }
    // Both go before the data check, so clearing the data leaves no stale pose and valid() turns
    // false.
    skeleton_.reset();
    state_.reset();
    if (!data_) return;
    skeleton_ = std::make_unique<Skeleton>(data_);
    state_ = std::make_unique<AnimationState>(data_);
    state_->SetTimeScale(timeScale);
    if (!initialSkin.empty()) skeleton_->SetSkin(initialSkin);
    if (!initialAnimation.empty()) state_->SetAnimation(0, initialAnimation, loop);
    // Shows the first frame until the first update; no callback runs here.
    state_->Apply(*skeleton_);
}

void SkeletonPlayer::Tick(double scaledDelta, double unscaledDelta) {
    if (!state_) return;
    state_->SetTimeScale(timeScale);
    ticking_ = true;
    try {
        state_->Update(static_cast<float>(unscaledTime ? unscaledDelta : scaledDelta));
    } catch (...) {
        // Left set, the flag would make later Build calls wait for an update that is not running.
        // A build already pending stays queued for the next tick.
        ticking_ = false;
        throw;
    }
    ticking_ = false;
    if (pendingBuild_) {
        pendingBuild_ = false;
        Build();
    }
    // The deferred build may have run with null data and left no state.
    if (!state_) return;
    state_->Apply(*skeleton_);
    try {
        // ticking_ is false by now, so a handler that swaps the data here rebuilds at once.
        onUpdateComplete.Invoke();
    } catch (const std::exception& e) {
        Log::Error("Skeleton", Log::Cat("onUpdateComplete handler threw: ", e.what()));
    }
}

TrackEntry* SkeletonPlayer::SetAnimation(int track, const std::string& name, bool loop) {
    if (!state_) {
        Log::Error("Skeleton", Log::Cat("SetAnimation('", name, "') ignored: no skeleton data yet"));
        return nullptr;
    }
    return state_->SetAnimation(track, name, loop);
}

TrackEntry* SkeletonPlayer::AddAnimation(int track, const std::string& name, bool loop, float delay) {
    if (!state_) {
        Log::Error("Skeleton", Log::Cat("AddAnimation('", name, "') ignored: no skeleton data yet"));
        return nullptr;
    }
    return state_->AddAnimation(track, name, loop, delay);
}

bool SkeletonPlayer::SetSkin(const std::string& skin) {
    if (!skeleton_) {
        // With no skeleton the name can't be checked: it is stored, true is returned, and the next
        // Build applies it.
        initialSkin = skin;
        return true;
    }
    // A refused name leaves initialSkin as it was, so a rebuild does not pick it up.
    if (!skeleton_->SetSkin(skin)) return false;
    initialSkin = skin;
    return true;
}

Vector2 SkeletonPlayer::BonePosition(const std::string& bone) const {
    if (!skeleton_) return {};
    int i = skeleton_->data().FindBone(bone);
    return i < 0 ? Vector2{} : skeleton_->bones()[i].worldPosition();
}

void SkeletonPlayer::BuildQuads(float unitScale, Color tint, std::vector<Vertex>& quads,
                                std::vector<std::shared_ptr<Texture>>& textures) const {
    if (!skeleton_ || !data_) return;
    data_->EnsureSprites();
    const Color base = tint * skeleton_->color * color;
    std::vector<Vertex> one;
    for (const Slot& slot : skeleton_->slots()) {
        const AttachmentData* a = slot.attachment;
        if (!a || !a->sprite || !a->sprite->texture()) continue;
        const Sprite& sprite = *a->sprite;
        const Bone& bone = skeleton_->bones()[slot.data->bone];
        // The sprite's box with its pivot at the origin, stretched to the attachment's size.
        Rect box = sprite.localBounds();
        const Vector2 size = sprite.size();
        // A negative width or height keeps the sprite's own size. A sprite 2 wide with width 3 and
        // scaleX 2 gives 3 / 2 * 2 = 3.
        const float sx = (a->width >= 0 && size.x > 0 ? a->width / size.x : 1.0f) * a->scaleX;
        const float sy = (a->height >= 0 && size.y > 0 ? a->height / size.y : 1.0f) * a->scaleY;
        one.clear();
        SpriteMesh::Simple(sprite, box, Color32::From(base * slot.color), one);
        const float r = a->rotation * Mathf::Deg2Rad;
        const float cs = std::cos(r), sn = std::sin(r);
        for (Vertex& v : one) {
            // attachment space -> bone space -> skeleton space -> units
            const float px = v.position.x * sx, py = v.position.y * sy;
            // The order matters: scale, then rotate about the pivot, then move by the attachment's
            // offset. Rotating first would skew an unevenly scaled attachment.
            const Vector2 inBone{cs * px - sn * py + a->x, sn * px + cs * py + a->y};
            const Vector2 p = bone.LocalToSkeleton(inBone);
            v.position = {p.x * unitScale, p.y * unitScale, 0};
        }
        // One texture entry per group of four vertices keeps textures[i] in step with quad i.
        for (size_t q = 0; q + 3 < one.size(); q += 4) {
            quads.insert(quads.end(), one.begin() + q, one.begin() + q + 4);
            textures.push_back(sprite.texture());
        }
    }
}

// ---- system ----------------------------------------------------------------------------------

SkeletonSystem& SkeletonSystem::Of(Runtime& runtime) {
    SkeletonSystem& s = runtime.Service<SkeletonSystem>();
    // runtime_ is null until the first call, so the hook is added once per system.
    if (!s.runtime_) {
        s.runtime_ = &runtime;
        // After the tweens (order 0): a tween that moves a skeleton's object lands first.
        runtime.AddFrameHook(
            FramePhase::Animation, "anim.skeletons",
            [&s] {
                const TimeState& t = s.runtime_->time();
                s.Update(t.deltaTime, t.unscaledDeltaTime);
            },
            10);
    }
    return s;
}

SkeletonSystem::~SkeletonSystem() {
    if (runtime_) runtime_->RemoveFrameHook("anim.skeletons");
}

void SkeletonSystem::Add(Component* owner, SkeletonPlayer* player) {
    // Adding a player twice keeps the first entry, so it still ticks once a frame.
    for (auto& e : entries_)
        if (e.player == player) return;
    entries_.push_back({owner, player});
}

void SkeletonSystem::Remove(SkeletonPlayer* player) {
    std::erase_if(entries_, [player](const Entry& e) { return e.player == player; });
}

void SkeletonSystem::Update(double scaledDelta, double unscaledDelta) {
    std::erase_if(entries_, [](const Entry& e) { return !e.owner; });
    // A copy: handlers may enable, disable or destroy skeletons while we walk.
    auto walk = entries_;
    for (auto& e : walk) {
        if (!e.owner) continue;
        // A handler earlier in this walk may have removed the player, and its pointer may dangle,
        // so it is compared before it is used. Players added during the walk wait for the next
        // Update.
        bool still = std::any_of(entries_.begin(), entries_.end(),
                                 [&](const Entry& x) { return x.player == e.player; });
        if (!still) continue;
        try {
            e.player->Tick(scaledDelta, unscaledDelta);
        } catch (const std::exception& ex) {
            Log::Error("Skeleton", Log::Cat("updating '", e.owner->objectName(), "' threw: ", ex.what()));
        }
    }
}

}  // namespace Engine
