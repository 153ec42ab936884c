#pragma once
// SkeletonGraphic: a skeleton inside a UI canvas. It plays like SkeletonAnimation (same
// AnimationState, same timing, ticked in the Animation phase) and draws as a canvas graphic:
// in draw order with its siblings, clipped by masks, faded by canvas groups. Skeleton units
// become canvas units times `pixelsPerUnit` (100 by default), with the skeleton's origin on
// the rect's pivot; the graphic's colour tints every slot.
//
// A canvas graphic draws one texture: every attachment's sprite must come from the same atlas
// page (the first one shown decides); attachments on another page are left out, logged once.
// The rect takes no hits unless raycastTarget is set (off by default: characters rarely take taps).
#include <memory>
#include <string>

#include "engine/anim/skeleton_player.h"
#include "engine/ui/graphic.h"

namespace Engine {

template <class C>
class TypeBuilder;

class SkeletonGraphic : public Graphic {
  public:
    SkeletonGraphic();

    const std::shared_ptr<SkeletonData>& skeletonData() const { return player_.data(); }
    void SetSkeletonData(std::shared_ptr<SkeletonData> data);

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
    float pixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float ppu);

    // Forwards to state() / skeleton(); without data they log and return null / false.
    TrackEntry* SetAnimation(int track, const std::string& name, bool loop) {
        return player_.SetAnimation(track, name, loop);
    }
    TrackEntry* AddAnimation(int track, const std::string& name, bool loop, float delay) {
        return player_.AddAnimation(track, name, loop, delay);
    }
    bool SetSkin(const std::string& skin) {
        const bool ok = player_.SetSkin(skin);
        SetVerticesDirty();
        return ok;
    }

    Skeleton* skeleton() const { return player_.skeleton(); }
    AnimationState* state() const { return player_.state(); }
    bool valid() const { return player_.valid(); }
    MulticastDelegate<void()>& onUpdateComplete() { return player_.onUpdateComplete; }

    std::shared_ptr<Texture> mainTexture() const override;

    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<SkeletonGraphic>& t);

  protected:
    void OnPopulateMesh(UIMesh& m) override;

  private:
    void Rebuilt();
    SkeletonPlayer player_;
    float pixelsPerUnit_ = 100;
    bool warnedPages_ = false;
};

}  // namespace Engine
