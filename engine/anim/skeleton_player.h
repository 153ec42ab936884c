#pragma once
// SkeletonPlayer: what SkeletonAnimation (world) and SkeletonGraphic (UI) share — the data, a
// posed Skeleton, its AnimationState, the settings the components expose, and the geometry of
// the current pose. SkeletonSystem advances every enabled player once a frame in the Animation
// phase ("anim.skeletons", after the tweens): state update (callbacks), pose, then
// onUpdateComplete so game code can adjust bones before drawing.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/skeleton.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/color.h"
#include "engine/core/delegate.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/object.h"
#include "engine/core/runtime.h"
#include "engine/render/quad_batch.h"

namespace Engine {

class Component;
class Sprite;
class Texture;

class SkeletonPlayer {
  public:
    // Settings used when the skeleton is (re)built.
    std::string initialAnimation;
    std::string initialSkin;
    bool loop = true;
    float timeScale = 1;        // the state's time scale
    bool unscaledTime = false;  // advance by unscaled time
    Color color = Color::white();

    void SetData(std::shared_ptr<SkeletonData> data);
    const std::shared_ptr<SkeletonData>& data() const { return data_; }
    // Makes a fresh skeleton and state from the data (setup pose, initial skin and animation).
    // Without data both are null.
    void Build();
    bool valid() const { return skeleton_ != nullptr; }
    Skeleton* skeleton() const { return skeleton_.get(); }
    AnimationState* state() const { return state_.get(); }

    void Tick(double scaledDelta, double unscaledDelta);

    // Shortcuts that log (and return null / false) while there is no data.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop);
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay);
    // Also becomes the initial skin, so a rebuild keeps it.
    bool SetSkin(const std::string& skin);

    // One quad per shown attachment with a sprite, in draw order, positions in skeleton space
    // times `unitScale`, colours tinted by `tint`. textures[i] belongs to quad i.
    void BuildQuads(float unitScale, Color tint, std::vector<Vertex>& quads,
                    std::vector<std::shared_ptr<Texture>>& textures) const;
    // A bone's position in skeleton space ({0, 0} for an unknown bone).
    Vector2 BonePosition(const std::string& bone) const;

    MulticastDelegate<void()> onUpdateComplete;

  private:
    std::shared_ptr<SkeletonData> data_;
    // A handler may swap the data while the state it runs in is updating: that waits until the
    // update is over.
    bool ticking_ = false;
    bool pendingBuild_ = false;
    std::unique_ptr<Skeleton> skeleton_;
    std::unique_ptr<AnimationState> state_;
};

class SkeletonSystem : public RuntimeService {
  public:
    static SkeletonSystem& Of(Runtime& runtime);
    static SkeletonSystem& Current() { return Of(Runtime::Current()); }

    // `owner` keeps the player registered while it lives; players tick in the order added.
    void Add(Component* owner, SkeletonPlayer* player);
    void Remove(SkeletonPlayer* player);
    void Update(double scaledDelta, double unscaledDelta);
    size_t count() const { return entries_.size(); }
    ~SkeletonSystem() override;

  private:
    struct Entry {
        Ref<Component> owner;
        SkeletonPlayer* player;
    };
    Runtime* runtime_ = nullptr;
    std::vector<Entry> entries_;
};

}  // namespace Engine
