#pragma once
// ToolBase: the base of every makeup tool started from a template "Tool/<name>".
//
// The contract with the makeover controller (makeover/canvas_controller.h):
//   - the controller makes the tool from its template under toolParent, names it after the
//     tool, then calls InitTool(nullptr) and GetStepCount();
//   - the tool calls CanvasController::OnFinishTool() exactly once, when all its steps are done
//     (a tool that hands over to a sub-tool leaves the call to the sub-tool);
//   - the tool lives until the controller destroys the children of toolParent, or it destroys
//     itself.
//
// Ins(): a weak handle to the newest woken object with a ToolBase component. Usually the tool
// in use, but it may be a sub-tool or an object already destroyed (then Ins() is nullptr); code
// acting on it must rely only on the shared layer binding, CanvasController::globalLayer.
//
// Finish flags: five per-character switches the eye states and the decoration tool read,
// stored as int 1/0 under CanvasController's curCharacterName + suffix (read true when > 0,
// default false). The controller clears them per load by level; ResetAll clears all five.
//
// Eye states: OpenUpEye / HalfOpenUpEye / CloseEye switch the eye layers of the shared
// binding (both sides, unbound slots skipped) by the finish flags:
//
//   layers (Right/Left)      Open                 HalfOpen                  Closed
//   biyan                    hide                 hide                      show
//   yanpi                    hide                 show                      hide
//   shuangyanpi              = ShuangYanPi        show if ShuangYanPi       hide
//   banzhengyanxian          hide                 = YanXian                 hide
//   zhengdayanxian           show if YanXian      hide                      hide
//   biyanying                hide                 hide                      = YanYing
//   banzhengyanying          hide                 show if YanYing           hide
//   zhengdayanying           show if YanYing      hide                      hide
//   shangbanzhengjm          hide                 show if JiaJieMao         hide
//   shangzhengdajm           = JiaJieMao          hide if JiaJieMao         hide
//   xiajm                    = JiaJieMao          show if JiaJieMao         = JiaJieMao
//
// "= flag": shown exactly when the flag is true; "show if" / "hide if": changed only when the
// flag is true. The closed-eye eyeliner and lash slots (biyanxian*, sbijm*) are never switched.
// A tool's own `layer` is used once InitTool set it, else the controller's globalLayer, so the
// states work whatever object Ins() is (the blinking uses the static ApplyEyeState).
//
// Stage focus: FocusOnLayer moves the controller's curLevelBase so that the target lands on
// focusOnLayerOffset and then draws the dotted outline around the target; FocusReset and
// FocusResize put the stage back. Without a controller or a stage the callbacks run at once.
// Main thread only.
#include <any>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {
class SceneObject;
class SkeletonAnimation;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class TargetLayer;

class ToolBase : public ZuSingleMono<ToolBase> {
  public:
    // What a launcher hands to InitTool (the story mode's parameters); nullptr from the controller.
    using ToolInfo = std::vector<std::any>;

    // Template values.
    Engine::Vector3 startPos{20, 10, 0};  // parking place off screen; InitTool puts the tool here
    Engine::Vector3 endPos{8, 10, 0};     // working place the tools move in to
    float downDis = 0;                    // lower drag margin
    int hdCount = 0;                      // holiday variants at the head of the style list
    Engine::Vector3 focusOnLayerOffset{0, 4, 0};
    // Where the nose tools bring her nose: a unit lower than the eyes' place, so at their zoom
    // her brows and the top of her eyes stay below the HUD's step panel.
    static inline const Engine::Vector3 kNoseFocusOffset{0, 3, 0};

    // Set by InitTool.
    std::shared_ptr<TargetLayer> layer;  // the controller's globalLayer
    Engine::Ref<Engine::SkeletonAnimation> toolAnimation;

    // The dotted outline shown now (at most one for all tools).
    static inline Engine::Ref<Engine::SceneObject> dotLineRect;

    // Overrides call the base first. The base: layer = the controller's globalLayer, rebinds the
    // style variants (UpdateTargetLayers), puts the tool at startPos (world), takes the tool
    // object's skeletal animation, then changeDownSide(true).
    virtual void InitTool(const ToolInfo* info);
    // Steps of this tool shown by the HUD's counter; 1 in the base.
    virtual int GetStepCount();
    // Removes the dotted outline.
    void OnDestroy() override;

    // With flag true, downDis by the tool object's name: "SaiHong" 7, "MeiTong" 6, "YanYing" 6,
    // "YanXian" 5, "JieMaoShua" 5, "HuaMei" 9; other names keep their value.
    void changeDownSide(bool flag);

    // Holiday styles are the names containing "hd". HDClose removes them in place when the
    // configuration's showHoliday is 0 (any other value: unchanged). IconSort, when showHoliday
    // is 1, returns the holiday names first, then the others, each group in its order;
    // otherwise the list as it is.
    void HDClose(std::vector<std::string>& toolNames);
    std::vector<std::string> IconSort(const std::vector<std::string>& toolNames);
    // The same against a given showHoliday value (the instance calls read ConfigMgr).
    static void HDClose(std::vector<std::string>& toolNames, int showHoliday);
    static std::vector<std::string> IconSort(const std::vector<std::string>& toolNames, int showHoliday);

    // Eye states (table above) on this tool's layer, or the controller's globalLayer.
    enum class EyeState { Open, HalfOpen, Closed };
    void OpenUpEye();
    void HalfOpenUpEye();
    void CloseEye();
    // The table applied to a binding with the stored finish flags.
    static void ApplyEyeState(TargetLayer& target, EyeState state);
    // The layer the instance eye states and the blinking act on: the controller's globalLayer
    // (nullptr without a controller).
    static TargetLayer* SharedLayer();

    // Removes the outline, copies the controller's dotLineRect template as the last child of
    // curLevelBase, shown, and fits it around `target` (its BoxCollider2D when it has one, else
    // its SpriteRenderer), shifted by focusOnLayerOffset when isOffset. Returns the new outline
    // (also stored in dotLineRect), or nullptr when the controller, stage, template or target
    // is missing (logged).
    Engine::SceneObject* LoadDotLineRect(Engine::Transform* target, bool isOffset);
    // Moves curLevelBase (world position) so that `target` lands on focusOnLayerOffset, over
    // `duration` s; then the callback (may be empty), then the outline when showDot. When the
    // stage is there already: the same at once, no tween. A missing target: callback only.
    void FocusOnLayer(Engine::Transform* target, float duration, std::function<void()> callback, bool showDot,
                      bool isOffset);
    // Tweens curLevelBase's local scale to (size, size, size) over `duration`, then the
    // callback; at once when it is there already.
    void FocusResize(float size, float duration, std::function<void()> callback);
    // One sequence: scale curLevelBase to `size` over 1 s, then move it to its position minus
    // the target's position (both taken now) over 1 s.
    void ResizeThenFocus(Engine::Transform* target, float size);
    // Clamps the tool's position to the drag area of the main camera (no camera: unchanged).
    void DragAreaControl();
    // The drag area: X = 10 when aspect (screen width / height) >= 0.6, else 0.5 * orthoSize;
    // x in [-X, X], y in [downDis - orthoSize, orthoSize], z kept.
    static Engine::Vector3 ClampToDragArea(Engine::Vector3 p, float downDis, float orthoSize, float aspect);

    // Her face on stage, in world units: the box of the mask layer, which covers it whole (the
    // powder layer without one); nothing without a controller or either layer.
    static std::optional<Engine::Rect> FaceBox();
    // `wanted` when it lies off `face`; else the same height just beside the face, on the side
    // `wanted` is on, `margin` clear of it.
    static Engine::Vector3 ClearOfFace(Engine::Vector3 wanted, const Engine::Rect& face, float margin);
    // Where the tool waits instead of `wanted`: off her face (ClearOfFace with FaceBox, so that
    // a tool at rest never hides what it works on).
    Engine::Vector3 RestPlace(Engine::Vector3 wanted) const;
    // Whether the tool's own point, or the centre of a collider of its own (the tip it works
    // with), lies on her face now.
    bool OnFace() const;
    // The tool as drawn now (its skeletons and sprites, children too), in world units; nothing
    // when it draws nothing.
    std::optional<Engine::Rect> DrawnBox() const;
    // Where a tool shows whole, in world units: the controller's main camera's view less the
    // HUD's top band (Back and the step panel, which take the presses there); nothing without
    // a camera.
    static std::optional<Engine::Rect> ClearView();
    // `point` moved in just so far that the whole tool, as drawn now, shows inside ClearView,
    // kRestInset clear of its edges; as given along an axis the tool is larger than the view.
    Engine::Vector3 RestPointInView(Engine::Vector3 point) const;
    // Whether the tool, as drawn now, reaches under the HUD's top band or out of the view.
    bool OutOfView() const;
    static constexpr float kRestMargin = 0.4f;
    static constexpr float kRestInset = 0.15f;
    static constexpr float kRestSeconds = 0.4f;

    static void ClearDotLineRect();
    // Tweens the controller's curLevelBase to scale 1 and world position 0 over `duration`,
    // both at once; `callback` (may be empty) runs when the move completes.
    static void FocusReset(float duration, std::function<void()> callback);
    static void ResetAll();
    static void HideBottomBar() {}
    static void ShowBottomBar() {}

    static bool YanXianFinished();
    static void SetYanXianFinished(bool value);
    static bool YanYingFinished();
    static void SetYanYingFinished(bool value);
    static bool JiaJieMaoFinished();
    static void SetJiaJieMaoFinished(bool value);
    static bool ShuangYanPiFinished();
    static void SetShuangYanPiFinished(bool value);
    static bool MianBuZhuangShiFinished();
    static void SetMianBuZhuangShiFinished(bool value);

    // Installs ScreenLinks' resetToolFinish (ResetAll; done when the program loads; tests that
    // reset the links call it again).
    static void InstallLinks();

    static void Describe(Engine::TypeBuilder<ToolBase>& t);
};
