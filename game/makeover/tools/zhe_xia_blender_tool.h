#pragma once
// ZheXiaBlenderTool ("ZheXiaBlender"): the player holds a finger on the face to blend the
// concealer in.
//
//   start    the stage zooms to 1.1 (1 s); the three `zhexia` patches show; the blended layer
//            `zhexiablender[0]` shows, transparent; the hand waits where it is (no arrival)
//   hold     while the finger is held, the input guard on and no HUD control under it: the hand
//            works, the blend runs (countsum seconds): the blended layer's alpha is
//            countsum / countTime and the patches' 1 - that, and the blending sound plays;
//            a release (same guards) pauses the hand and the sound; pressing again resumes
//   done     at countTime seconds of holding in total (a countTime of zero or less: the first
//            held frame): the patches go, the sound stops, the hand is gone and the step is
//            reported, once
// Main thread only.
#include <memory>

#include "engine/core/object.h"
#include "game/makeover/tool_base.h"

namespace Engine {
class AudioClip;
class SkeletonAnimation;
}  // namespace Engine

class ZheXiaBlenderTool : public ToolBase {
  public:
    Engine::Ref<Engine::SkeletonAnimation> HandAnimation;
    float countsum = 0;   // seconds blended
    float countTime = 2;  // template: seconds of blending
    std::shared_ptr<Engine::AudioClip> sound;

    void InitTool(const ToolInfo* info) override;
    void Update() override;
    // The blended layer's alpha now (0..1).
    float BlendAlpha() const;
    bool finishReported() const { return finished_; }

    static void Describe(Engine::TypeBuilder<ZheXiaBlenderTool>& t);

  private:
    void ApplyAlphas();
    void Finish();
    bool finished_ = false;
};
