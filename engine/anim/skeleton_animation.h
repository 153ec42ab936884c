#pragma once
// SkeletonAnimation: a skeleton in the world. Plays its AnimationState (see
// skeleton_animation_state.h for the exact timing) once a frame in the Animation phase and
// draws its slots' sprites through the camera like any renderer (sorting layer, order in layer),
// in skeleton units = the object's local units.
//
//   auto* s = obj->Add<SkeletonAnimation>();
//   s->SetSkeletonData(Resources::Load<SkeletonData>("Characters/girl"));
//   s->SetAnimation(0, "idle", true);
//   s->AddAnimation(0, "wave", false, 0)->onComplete.Add([](TrackEntry&) { ... });
//
// Setting the data (or the initial animation/skin before it wakes) rebuilds the skeleton in
// its setup pose with the initial skin and animation; the first update starts that animation.
// state() and skeleton() are null while there is no data. A disabled component does not advance.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton_player.h"
#include "engine/core/rect.h"
#include "engine/render/renderer_component.h"

namespace Engine {

template <class C>
class TypeBuilder;

class SkeletonAnimation : public RendererComponent {
  public:
    const std::shared_ptr<SkeletonData>& skeletonData() const { return player_.data(); }
    void SetSkeletonData(std::shared_ptr<SkeletonData> data) { player_.SetData(std::move(data)); }

    const std::string& initialAnimation() const { return player_.initialAnimation; }
    void SetInitialAnimation(std::string name);
    bool loop() const { return player_.loop; }
    void SetLoop(bool loop) { player_.loop = loop; }
    const std::string& initialSkin() const { return player_.initialSkin; }
    void SetInitialSkin(std::string skin);
    float timeScale() const { return player_.timeScale; }
    void SetTimeScale(float scale) { player_.timeScale = scale < 0 ? 0 : scale; }
    bool unscaledTime() const { return player_.unscaledTime; }
    void SetUnscaledTime(bool on) { player_.unscaledTime = on; }
    Color color() const { return player_.color; }
    void SetColor(Color c) { player_.color = c; }

    // Forwards to state() / skeleton(); without data they log and return null / false.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop) {
        return player_.SetAnimation(track, name, loop);
    }
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay) {
        return player_.AddAnimation(track, name, loop, delay);
    }
    bool SetSkin(const std::string& skin) { return player_.SetSkin(skin); }

    Skeleton* skeleton() const { return player_.skeleton(); }
    AnimationState* state() const { return player_.state(); }
    bool valid() const { return player_.valid(); }
    // Runs after each update's pose, before drawing (adjust bones here).
    MulticastDelegate<void()>& onUpdateComplete() { return player_.onUpdateComplete; }

    // A bone's position in world space (the object's position for an unknown bone).
    Vector3 BoneWorldPosition(const std::string& bone) const;

    // World-space axis-aligned box of what the current pose draws (empty without data).
    Rect bounds() const;
    // What the current pose draws: one quad (four vertices) per shown attachment, in draw order,
    // positions in world space; textures[i] belongs to quad i. Empty without data.
    void DrawnQuads(std::vector<Vertex>& quads, std::vector<std::shared_ptr<Texture>>& textures) const;

    void Submit(QuadBatch& batch, const Camera& camera) override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SkeletonAnimation>& t);

  private:
    SkeletonPlayer player_;
};

}  // namespace Engine
