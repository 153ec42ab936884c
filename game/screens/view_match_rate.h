#pragma once
// ViewMatchRate: the result screen's match-rate counter and its stars.
//
// Play(rate, badgePos, finishCb): in DIY mode nothing happens (no count, no stars, finishCb not
// run). Otherwise the panel is put one panel-width left of its anchor and slides to anchored
// x 0 in 0.5 s while the text counts 0 -> rate ("<int>%", Util::TweenNumber with duration
// argument 1.5, bound to this view); when the count ends finishCb runs, then the star routine
// starts on the application root (it outlives the screen), with no end callback.
//
// Stars (PlayFlyEffect): the first FlyingStarCount(rate) entries of allStar (5 at 90 or more,
// else 10; the list itself never changes) burst from originTrans to random points within 4
// units (0.3 s), wait 0.3 s, then each flies to badgePos in 1 +- (-0.5..0.3) s, one axis
// linear and the other on a curve (by k % 5: out-cubic, out-quart, out-back, out-circ,
// out-quint), and is hidden when it lands; after 1.3 s the end callback runs.
// OnReset(): panel back one width left, text "0%". Main thread only.
#include <functional>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class RectTransform;
class Text;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI {

class ViewMatchRate : public Engine::Behaviour {
  public:
    static constexpr float CountDuration = 1.5f;
    static constexpr float SlideDuration = 0.5f;

    Engine::Ref<Engine::RectTransform> rectTransform;  // the counter's panel
    Engine::Ref<Engine::Text> txtMatchRate;
    std::vector<Engine::Ref<Engine::Transform>> allStar;  // at least 10 (template-set)
    Engine::Ref<Engine::Transform> originTrans;           // where the stars burst from

    void Play(int matchRate, Engine::Vector3 gradeCardPos, std::function<void()> finishCb);
    void OnReset();
    Engine::Routine PlayFlyEffect(int matchRate, Engine::Vector3 gradeCardPos,
                                  std::function<void()> finishCb);

    // The stars the last PlayFlyEffect flew (tests look at how many and where they went).
    int lastFlyingCount() const { return lastFlyingCount_; }

    static void Describe(Engine::TypeBuilder<ViewMatchRate>& t);

  private:
    int lastFlyingCount_ = 0;
};

}  // namespace VivoZa::Scripts::UI
