#pragma once
// MianMoTool: the page of the face-mask step — the painted cream mask as a sheet the player
// peels off with the page curl (engine/anim/page_curl.h). A plain component, not a tool.
//
//   wake     the page shows the `mianmo` picture on both faces, is 1.1 times its size and lies
//            where it lies (z 0); its turn (the curl's flip) is listened to
//   turned   once only: the step is reported (CanvasController::OnFinishTool), every object
//            under the controller's toolParent (the brush, the hand, any tool) and the page are
//            destroyed; a second flip event does nothing
// Main thread only.
#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class PageCurl;
template <class C>
class TypeBuilder;
}  // namespace Engine

class MianMoTool : public Engine::Behaviour {
  public:
    static constexpr float kPageScale = 1.1f;

    Engine::Ref<Engine::PageCurl> pageCurl;

    void Awake() override;
    void OnSiMianMoFinish();
    bool finished() const { return finished_; }

    static void Describe(Engine::TypeBuilder<MianMoTool>& t);

  private:
    bool finished_ = false;
};
