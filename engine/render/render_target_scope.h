#pragma once
// RenderTargetScope: makes a render texture the active target (nullptr: the screen) for the
// scope and puts back the target that was active before when the scope ends, also when the
// drawing in between throws. Use it wherever code draws into or reads from a target of its
// own, so that its caller's target is never left changed.
//
//   {
//       RenderTargetScope scope(photo);
//       Graphics::DrawTexture(...);        // into `photo`
//       texture->ReadPixels(...);          // from `photo`
//   }                                      // the caller's target is active again
#include <memory>
#include <utility>

#include "engine/render/render_texture.h"

namespace Engine {

class RenderTargetScope {
  public:
    explicit RenderTargetScope(std::shared_ptr<RenderTexture> target) : previous_(RenderTexture::active()) {
        RenderTexture::SetActive(std::move(target));
    }
    ~RenderTargetScope() { RenderTexture::SetActive(std::move(previous_)); }
    RenderTargetScope(const RenderTargetScope&) = delete;
    RenderTargetScope& operator=(const RenderTargetScope&) = delete;

  private:
    std::shared_ptr<RenderTexture> previous_;
};

}  // namespace Engine
