#pragma once
// UpgradeAnim: the full-screen celebration of a grade rise, owned by a GradeView.
//
// Play(finishCb), g = the grade now stored:
//   1. black cover shown and faded to alpha 1 (0.2 s), the skeleton hidden; wait 0.2 s;
//   2. titles: new = grade g's title, old = grade g - 1's; skeleton shown, "leve<g>" played once
//      on track 0; both titles hidden; wait 0.4 s;
//   3. old title shown for 1 s, hidden, 0.55 s later the new title shown;
//   4. when the skeleton completes: finishCb runs; the cover goes (alpha 0, hidden); the new
//      grade's card drops in from (0, -1400) at scale 2 to originPos at scale 1 (0.5 s), and
//      when it lands finishCb runs again (callers make it idempotent).
// The routine runs on the application root's object (it outlives the screens); without one it
// runs on this object. The skeleton's data is the "UpgradeAnim" skeleton (engine/anim format)
// with one animation per grade, "leve2" ... "leve5".
// Main thread only.
#include <functional>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class CanvasGroup;
class RectTransform;
class SkeletonGraphic;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::GradeView {

class UpgradeAnim : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::CanvasGroup> canvasGroupBgBlack;
    Engine::Ref<Engine::Text> txtTitleMoveIn, txtTitleMoveOut;
    Engine::Ref<Engine::SkeletonGraphic> upgradeAnim;
    Engine::Ref<Engine::RectTransform> bodyRectTransform;
    std::function<void()> SpineFinishCb;
    Engine::Vector2 originPos{};

    // The name of grade g's celebration ("leve3").
    static std::string AnimationName(int grade);

    void OnInit();
    void Play(std::function<void()> finishCb);
    // Is a celebration running (from Play until the card has landed)?
    bool playing() const { return playing_; }

    void OnUpgradeSpineComplete();
    void OnUpgradeSpineStart() {}

    static void Describe(Engine::TypeBuilder<UpgradeAnim>& t);

  private:
    // Holds the celebration weakly: it runs on another object and may outlive this one.
    static Engine::Routine PlayRoutine(Engine::Ref<UpgradeAnim> self);
    bool playing_ = false;
    bool subscribed_ = false;
};

}  // namespace VivoZa::Scripts::UI::GradeView
