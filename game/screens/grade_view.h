#pragma once
// GradeView: the grade badge (title, experience arc with its end marker, per-grade background)
// shown on the home screen and on the character result. The home screen and the result call
// OnInit once each, when they are initialised; the badge then follows the model's
// OnExpRatioChanged for the rest of the run.
//
// Template: "Prefabs/UI/GradeView" (content/packaged/Prefabs/UI/GradeView.json). Its root fills
// the parent it is made under and takes no taps; the badge body (300 x 300) sits at the
// parent's centre, or, on the home screen, at its top-left corner (anchors (0, 1), anchored
// (200, -150), scale 0.8). The celebration (UpgradeAnim) is its child until OnInit moves it to
// the root canvas, where it covers the whole screen.
//
// Arc: SetProgress(v), v clamped to 0..1, fills the arc to v x 0.671 + 0.113 and turns the end
// marker to (0, 0, v x -241.1 + 139) degrees (the arc's open gap sits at the bottom).
//
// Reaction to a gain (OnExpRatioChanged):
//   - a badge missing its title, arc or background ignores it;
//   - off the result screen: UpdateUI();
//   - on the result screen: the body grows to 1.4 (0.7 s, out-quart; after 0.3 s with a rise),
//     then the arc counts from the old ratio to the new one (no rise: then back to scale 1 and
//     the result screen's input block is lifted), or to 1 (rise: pop to 1.5, shrink to 1 while
//     fading out, then the celebration plays and its finishing step runs UpdateUI() and lifts
//     the block). The arc and scale tweens are bound to the badge; the celebration runs on the
//     application root, so both outlive the result screen's own routines.
// Main thread only.
#include <vector>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/screens/grade_data_model.h"

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class Sprite;
class Text;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::GradeView {

class UpgradeAnim;

class GradeView : public Engine::Behaviour {
  public:
    static constexpr const char* kTemplatePath = "Prefabs/UI/GradeView";
    static constexpr float kArcFillScale = 0.671f, kArcFillStart = 0.113f;
    static constexpr float kMarkerDegPerRatio = -241.1f, kMarkerStartDeg = 139.0f;

    Engine::Ref<Engine::Text> txtTitle;
    Engine::Ref<Engine::Image> imgProgressbar;             // filled radial: the experience arc
    Engine::Ref<Engine::Transform> sliderMask;             // the arc's end marker
    Engine::Ref<Engine::RectTransform> bodyRectTransform;  // where the result's stars fly to
    Engine::Ref<Engine::CanvasGroup> bodyCanvasGroup;
    Engine::Ref<UpgradeAnim> upgradeAnim;
    std::vector<std::shared_ptr<Engine::Sprite>> allGradeBgSprites;  // index grade - 1
    Engine::Ref<Engine::Image> imgGradeBg;
    Engine::Ref<Engine::RectTransform> rectTransGradeBg;
    std::vector<float> allGradeBgPosY = {0, 0, -3.5f, -3.5f, 9.1f};
    Position curPosition = Position::HomePageUI;

    // Makes a badge from its template under `parent` (nullptr when the template is missing).
    static GradeView* Create(Engine::Transform* parent);

    void OnInit(Position position);
    void UpdateUI();
    void SetProgress(float value);
    void OnExpRatioChanged(bool isUpgrade, float preExpRatio);

    // The fill and marker angle SetProgress gives for `value` (clamped to 0..1).
    static float ArcFillOf(float value);
    static float MarkerAngleOf(float value);

    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<GradeView>& t);

  private:
    bool subscribed_ = false;
};

}  // namespace VivoZa::Scripts::UI::GradeView
