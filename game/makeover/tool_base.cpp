/*
 * Gives makeover tools their common behaviour: setup, the character's eye state, moving and
 * scaling the stage, the dotted outline, and keeping a tool inside the view and off the face.
 * InitTool takes the controller's shared layer and rebinds its variant slots before the tool works
 * with them. Finish flags live in preferences under the current character's name, and
 * ApplyEyeState reads four of them to decide which eye layers show. The view is brought to a
 * target by tweening the level's base object rather than the camera. Much of the geometry is split
 * into static functions that take their inputs as arguments.
 */
#include "game/makeover/tool_base.h"

#include <algorithm>
#include <exception>

#include "game/core/config_mgr.h"
#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/static_init.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/dot_line.h"
#include "game/makeover/target_layer.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"

ENGINE_ABSTRACT_COMPONENT(ToolBase, "ToolBase")

namespace {

// Flags are kept per character: the name comes from the controller at the moment of the call, so
// the same accessor reads another key after a character change. Without a controller the key is
// the bare suffix.
std::string FlagKey(const char* suffix) {
    CanvasController* controller = CanvasController::Ins();
    return (controller ? controller->curCharacterName : std::string()) + suffix;
}

// A flag that was never written reads as 0 and therefore false.
bool ReadFlag(const char* suffix) {
    return Engine::Prefs::GetInt(FlagKey(suffix), 0) > 0;
}

void WriteFlag(const char* suffix, bool value) {
    Engine::Prefs::SetInt(FlagKey(suffix), value ? 1 : 0);
    // Saved at once, so a finished step does not wait for some later save to be stored.
    Engine::Prefs::Save();
}

constexpr const char* kModule = "ToolBase";
constexpr float kAtGoal = 1e-4f;  // world units: the stage counts as there already

// A tool's callback must not take the frame down with it.
void RunCallback(const std::function<void()>& callback, const char* what) {
    if (!callback) return;
    try {
        callback();
    } catch (const std::exception& e) {
        Engine::Log::Error(kModule, Engine::Log::Cat(what, " callback threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error(kModule, Engine::Log::Cat(what, " callback threw"));
    }
}

Engine::Transform* Stage() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->curLevelBase.Get() : nullptr;
}

// Matches "hd" anywhere in the name, not just at the start, and is case-sensitive.
bool IsHoliday(const std::string& name) {
    return name.find("hd") != std::string::npos;
}

int ShowHoliday() {
    return Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday;
}

// One row of the eye-state table: a slot pair and what a state does to it.
enum class Rule { Hide, Show, Flag, ShowIfFlag, HideIfFlag };

// Flag sets the object either way, while ShowIfFlag and HideIfFlag act only when the flag is true
// and otherwise leave the object as the previous eye state left it. An empty slot is skipped, so a
// character may lack some layers.
void ApplyRule(const TargetLayer::Slot& slot, Rule rule, bool flag) {
    Engine::SpriteRenderer* renderer = slot.Get();
    if (!renderer) return;
    Engine::SceneObject* object = renderer->sceneObject();
    switch (rule) {
        case Rule::Hide:
            object->SetActive(false);
            break;
        case Rule::Show:
            object->SetActive(true);
            break;
        case Rule::Flag:
            object->SetActive(flag);
            break;
        case Rule::ShowIfFlag:
            if (flag) object->SetActive(true);
            break;
        case Rule::HideIfFlag:
            if (flag) object->SetActive(false);
            break;
    }
}

void ApplyPair(const TargetLayer::Slot& right, const TargetLayer::Slot& left, Rule rule, bool flag) {
    ApplyRule(right, rule, flag);
    ApplyRule(left, rule, flag);
}

}  // namespace

void ToolBase::Describe(Engine::TypeBuilder<ToolBase>& t) {
    t.Base<Engine::Behaviour>()
        .Field("startPos", &ToolBase::startPos)
        .Field("endPos", &ToolBase::endPos)
        .Field("downDis", &ToolBase::downDis)
        .Field("hdCount", &ToolBase::hdCount)
        .Field("focusOnLayerOffset", &ToolBase::focusOnLayerOffset);
}

void ToolBase::InitTool(const ToolInfo*) {
    CanvasController* controller = CanvasController::Ins();
    layer = controller ? controller->globalLayer : nullptr;
    // Variant slots follow the stored style index, so rebinding here makes the tool start with the
    // styles chosen by earlier tools.
    if (layer) layer->UpdateTargetLayers();
    transform()->SetPosition(startPos);
    toolAnimation = sceneObject()->Get<Engine::SkeletonAnimation>();
    // Runs last and overrides the downDis set on the component for the object names listed in
    // changeDownSide.
    changeDownSide(true);
}

int ToolBase::GetStepCount() {
    return 1;
}

void ToolBase::OnDestroy() {
    ClearDotLineRect();
}

// The object name must match exactly; other names keep the downDis they already have. The value
// raises the lower drag limit in ClampToDragArea: 7 with an orthographic size of 10 stops the tool
// at y = 7 - 10 = -3.
void ToolBase::changeDownSide(bool flag) {
    if (!flag) return;
    const std::string& name = objectName();
    if (name == "SaiHong")
        downDis = 7;
    else if (name == "MeiTong" || name == "YanYing")
        downDis = 6;
    else if (name == "YanXian" || name == "JieMaoShua")
        downDis = 5;
    else if (name == "HuaMei")
        downDis = 9;
}

void ToolBase::HDClose(std::vector<std::string>& toolNames) {
    HDClose(toolNames, ShowHoliday());
}

std::vector<std::string> ToolBase::IconSort(const std::vector<std::string>& toolNames) {
    return IconSort(toolNames, ShowHoliday());
}

// Edits the list in place, and only for 0; other values keep the holiday entries.
void ToolBase::HDClose(std::vector<std::string>& toolNames, int showHoliday) {
    if (showHoliday != 0) return;
    toolNames.erase(std::remove_if(toolNames.begin(), toolNames.end(), IsHoliday), toolNames.end());
}

// Only the value 1 reorders. The partition is stable, so {"a", "hdB", "c", "hdD"} becomes {"hdB",
// "hdD", "a", "c"}, with both groups in their former order.
std::vector<std::string> ToolBase::IconSort(const std::vector<std::string>& toolNames, int showHoliday) {
    if (showHoliday != 1) return toolNames;
    std::vector<std::string> sorted = toolNames;
    std::stable_partition(sorted.begin(), sorted.end(), IsHoliday);
    return sorted;
}

TargetLayer* ToolBase::SharedLayer() {
    CanvasController* controller = CanvasController::Ins();
    return controller ? controller->globalLayer.get() : nullptr;
}

// Works as a table: each row names a right and left slot, the rule for each of the three states,
// and the flag those rules consult. The state's numeric value is the column, so EyeState must keep
// the order Open, HalfOpen, Closed, starting at 0. The flags are read once up front, since each
// read builds a key and queries the preferences.
void ToolBase::ApplyEyeState(TargetLayer& l, EyeState state) {
    const bool shuangYanPi = ShuangYanPiFinished();
    const bool yanXian = YanXianFinished();
    const bool yanYing = YanYingFinished();
    const bool jiaJieMao = JiaJieMaoFinished();
    // Columns of the table: Open, HalfOpen, Closed.
    const int c = static_cast<int>(state);
    auto row = [&](const TargetLayer::Slot& right, const TargetLayer::Slot& left, Rule open, Rule half,
                   Rule closed, bool flag) {
        const Rule rules[] = {open, half, closed};
        ApplyPair(right, left, rules[c], flag);
    };
    // These two rows need no flag, because Hide and Show ignore it; the false is only a filler.
    row(l.biyanRight, l.biyanLeft, Rule::Hide, Rule::Hide, Rule::Show, false);
    row(l.yanpiRight, l.yanpiLeft, Rule::Hide, Rule::Show, Rule::Hide, false);
    // With the flag false, Open and Closed hide this pair, but HalfOpen leaves it as it was, so
    // the result can depend on the state before.
    row(l.shuangyanpiRight, l.shuangyanpiLeft, Rule::Flag, Rule::ShowIfFlag, Rule::Hide, shuangYanPi);
    row(l.banzhengyanxianRight, l.banzhengyanxianLeft, Rule::Hide, Rule::Flag, Rule::Hide, yanXian);
    row(l.zhengdayanxianRight, l.zhengdayanxianLeft, Rule::ShowIfFlag, Rule::Hide, Rule::Hide, yanXian);
    row(l.biyanyingRight, l.biyanyingLeft, Rule::Hide, Rule::Hide, Rule::Flag, yanYing);
    row(l.banzhengyanyingRight, l.banzhengyanyingLeft, Rule::Hide, Rule::ShowIfFlag, Rule::Hide, yanYing);
    row(l.zhengdayanyingRight, l.zhengdayanyingLeft, Rule::ShowIfFlag, Rule::Hide, Rule::Hide, yanYing);
    row(l.shangbanzhengjmRight, l.shangbanzhengjmLeft, Rule::Hide, Rule::ShowIfFlag, Rule::Hide, jiaJieMao);
    row(l.shangzhengdajmRight, l.shangzhengdajmLeft, Rule::Flag, Rule::HideIfFlag, Rule::Hide, jiaJieMao);
    // Once its flag is set this pair shows in all three states: Flag turns it on for Open and
    // Closed, ShowIfFlag for HalfOpen.
    row(l.xiajmRight, l.xiajmLeft, Rule::Flag, Rule::ShowIfFlag, Rule::Flag, jiaJieMao);
}

namespace {
// Falls back to the controller's layer when the tool has none of its own, for instance before
// InitTool; with neither, nothing happens.
void ApplyOn(const std::shared_ptr<TargetLayer>& own, ToolBase::EyeState state) {
    if (TargetLayer* l = own ? own.get() : ToolBase::SharedLayer()) ToolBase::ApplyEyeState(*l, state);
}
}  // namespace

void ToolBase::OpenUpEye() {
    ApplyOn(layer, EyeState::Open);
}

void ToolBase::HalfOpenUpEye() {
    ApplyOn(layer, EyeState::HalfOpen);
}

void ToolBase::CloseEye() {
    ApplyOn(layer, EyeState::Closed);
}

// Removes the previous outline even if the new one then cannot be made, so a tool has at most one
// and a failed call leaves none. Null is returned when the stage, template or target is missing.
Engine::SceneObject* ToolBase::LoadDotLineRect(Engine::Transform* target, bool isOffset) {
    ClearDotLineRect();
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* stage = Stage();
    Engine::SceneObject* pattern = controller ? controller->dotLineRect.Get() : nullptr;
    if (!stage || !pattern || !target) {
        Engine::Log::Warning(kModule,
                             Engine::Log::Cat("no dotted outline: ", !stage     ? "no stage"
                                                                     : !pattern ? "no outline template"
                                                                                : "no target"));
        return nullptr;
    }
    // Parented to the stage, so the outline moves and scales along with the character when the
    // stage is tweened.
    Engine::SceneObject* outline = Engine::Instantiate(pattern, stage);
    if (!outline) return nullptr;
    outline->transform()->SetAsLastSibling();
    // Activated explicitly, so the copy shows even if the template itself is kept inactive.
    outline->SetActive(true);
    DotLine* dot = outline->Get<DotLine>();
    if (!dot) dot = outline->Add<DotLine>();
    const Engine::Vector3 offset = isOffset ? focusOnLayerOffset : Engine::Vector3{};
    // A box collider takes precedence over the sprite as the source of the outline's shape.
    if (target->sceneObject()->Get<Engine::BoxCollider2D>())
        dot->InitFromBoxCollider(target, offset);
    else
        dot->InitFromSprite(target->sceneObject()->Get<Engine::SpriteRenderer>(), offset);
    dotLineRect = outline;
    return outline;
}

// Moves the stage so that a target standing on it ends at focusOnLayerOffset. With the stage at
// (0, 0), the target at (2, 3) and no offset, the goal is (-2, -3), which carries the target to
// the origin. The callback may run before this call returns, when there is nothing to move or no
// stage or target.
void ToolBase::FocusOnLayer(Engine::Transform* target, float duration, std::function<void()> callback,
                            bool showDot, bool isOffset) {
    ClearDotLineRect();
    Engine::Transform* stage = Stage();
    if (!stage || !target) {
        Engine::Log::Warning(kModule,
                             stage ? "FocusOnLayer without a target" : "FocusOnLayer without a stage");
        // The callback still runs, so a caller that continues its step from there is not left
        // waiting.
        RunCallback(callback, "FocusOnLayer");
        return;
    }
    const Engine::Vector3 goal = stage->position() - target->position() + focusOnLayerOffset;
    // Both handles are looked up again on arrival, because the tool or the target can be destroyed
    // while the tween runs.
    Engine::Ref<ToolBase> self(this);
    Engine::Ref<Engine::Transform> focused(target);
    // The callback comes first and the outline after it, so whatever the callback moves or
    // destroys is taken into account when the outline is drawn.
    auto arrive = [self, focused, callback, showDot, isOffset] {
        RunCallback(callback, "FocusOnLayer");
        if (!showDot) return;
        // The tool may be gone by now; the outline then belongs to nobody, so none is drawn.
        if (ToolBase* tool = self.Get())
            if (Engine::Transform* t = focused.Get()) tool->LoadDotLineRect(t, isOffset);
    };
    if (Engine::Vector3::Distance(stage->position(), goal) <= kAtGoal) {
        arrive();
        return;
    }
    Engine::Tweens::Move(stage, goal, duration)->OnComplete(arrive);
}

// The callback runs immediately if there is no stage or it already has the wanted scale, so here
// too it can fire before the call returns. The scale comparison covers all three axes.
void ToolBase::FocusResize(float size, float duration, std::function<void()> callback) {
    Engine::Transform* stage = Stage();
    if (!stage || stage->localScale() == Engine::Vector3{size, size, size}) {
        RunCallback(callback, "FocusResize");
        return;
    }
    // Only the callback is captured, not the tool, so it still fires if the tool is destroyed
    // during the tween.
    Engine::Tweens::Scale(stage, size, duration)->OnComplete([callback] {
        RunCallback(callback, "FocusResize");
    });
}

void ToolBase::ResizeThenFocus(Engine::Transform* target, float size) {
    Engine::Transform* stage = Stage();
    if (!stage || !target) return;
    const Engine::Vector3 goal = stage->position() - target->position();
    Engine::Sequence::Create()
        ->Append(Engine::Tweens::Scale(stage, size, 1.0f))
        ->Append(Engine::Tweens::Move(stage, goal, 1.0f));
}

// The limits are symmetric about the world origin, except that `down` raises the lower edge; z is
// untouched. With orthoSize 10, aspect 0.5 and down 7, x stays within -5 to 5 and y within -3 to
// 10. From an aspect of 0.6 upwards the x limit is a fixed 10. With down 25 the lower edge would
// be 15, and the outer min brings y back to 10.
Engine::Vector3 ToolBase::ClampToDragArea(Engine::Vector3 p, float down, float orthoSize, float aspect) {
    const float x = aspect >= 0.6f ? 10.0f : 0.5f * orthoSize;
    p.x = std::clamp(p.x, -x, x);
    // A margin above the top edge would make the range empty: the top edge wins.
    p.y = std::min(std::max(p.y, down - orthoSize), orthoSize);
    return p;
}

void ToolBase::DragAreaControl() {
    Engine::Camera* camera = Engine::Camera::main();
    const int height = Engine::Screen::height();
    // The height test also guards the division below.
    if (!camera || height <= 0) return;
    const float aspect = static_cast<float>(Engine::Screen::width()) / static_cast<float>(height);
    transform()->SetPosition(
        ClampToDragArea(transform()->position(), downDis, camera->orthographicSize(), aspect));
}

// Tries mianmo first and fenbing second, passing over a slot that is empty, has no sprite or has a
// box without area. Whether the object is active is not checked, so a hidden layer can still
// supply the box.
std::optional<Engine::Rect> ToolBase::FaceBox() {
    TargetLayer* target = SharedLayer();
    if (!target) return std::nullopt;
    for (Engine::SpriteRenderer* face : {target->mianmo.Get(), target->fenbing.Get()}) {
        if (!face || !face->sprite()) continue;
        const Engine::Rect box = face->bounds();
        if (box.width > 0 && box.height > 0) return box;
    }
    return std::nullopt;
}

// Moves the point sideways only, to the nearer side. For a face from x = -3 to 3 and a margin of
// 0.5, x = 1 becomes 3.5 and x = -1 becomes -3.5; a point exactly at the centre goes right.
Engine::Vector3 ToolBase::ClearOfFace(Engine::Vector3 wanted, const Engine::Rect& face, float margin) {
    if (!face.Contains({wanted.x, wanted.y})) return wanted;
    Engine::Vector3 out = wanted;
    out.x = wanted.x >= face.center().x ? face.xMax() + margin : face.xMin() - margin;
    return out;
}

Engine::Vector3 ToolBase::RestPlace(Engine::Vector3 wanted) const {
    if (std::optional<Engine::Rect> face = FaceBox()) return ClearOfFace(wanted, *face, kRestMargin);
    return wanted;
}

// The tool's own position is tested first, then the centre of each enabled collider on the same
// object; colliders on children are not consulted. Without a face box the answer is false.
bool ToolBase::OnFace() const {
    std::optional<Engine::Rect> face = FaceBox();
    if (!face) return false;
    const Engine::Vector3 at = transform()->position();
    if (face->Contains({at.x, at.y})) return true;
    // A tool held at its far end (the highlight pen) has its own point well away from the tip it
    // works with, its collider: with that tip on her face the tool lies over her face too.
    for (const Engine::Collider2D* tip : sceneObject()->GetAll<Engine::Collider2D>())
        if (tip->enabled() && face->Contains(tip->bounds().center())) return true;
    return false;
}

// Joins the bounds of the visible skeletons and sprites on the tool and its children, so boxes
// spanning x 0 to 2 and 1 to 5 give 0 to 5. The result stays absent when nothing is drawn.
std::optional<Engine::Rect> ToolBase::DrawnBox() const {
    // Starts absent rather than as a zero rectangle, which would pull the world origin into the
    // union.
    std::optional<Engine::Rect> box;
    auto add = [&box](const Engine::Rect& b) {
        if (b.width <= 0 || b.height <= 0) return;
        box = box ? Engine::Rect::MinMax(std::min(box->xMin(), b.xMin()), std::min(box->yMin(), b.yMin()),
                                         std::max(box->xMax(), b.xMax()), std::max(box->yMax(), b.yMax()))
                  : b;
    };
    for (Engine::SkeletonAnimation* s : sceneObject()->GetAllInChildren<Engine::SkeletonAnimation>())
        if (s->enabled() && s->sceneObject()->activeInHierarchy()) add(s->bounds());
    for (Engine::SpriteRenderer* s : sceneObject()->GetAllInChildren<Engine::SpriteRenderer>())
        if (s->enabled() && s->sceneObject()->activeInHierarchy() && s->sprite()) add(s->bounds());
    return box;
}

// Gives the camera's world rectangle, minus the strip at the top taken by the HUD.
std::optional<Engine::Rect> ToolBase::ClearView() {
    CanvasController* c = CanvasController::Ins();
    const Engine::Camera* camera = c ? c->mainCamera.Get() : nullptr;
    if (!camera) return std::nullopt;
    const float h = camera->orthographicSize(), w = h * camera->aspect();
    const Engine::Vector3 eye = camera->transform()->position();
    float top = eye.y + h;
    if (std::optional<float> band = MakeoverLinks::HudTopBandDepth(); band && *band > 0) {
        const float pixels = static_cast<float>(camera->pixelHeight());
        // The band is measured in pixels down from the top, while screen y counts up from the
        // bottom, hence the subtraction. For a level camera at y = 0 with half height 10 and 2000
        // pixels, a band of 200 ends at pixel 1800, which is world y = 8.
        const float bandBottom = camera->ScreenToWorldPoint({0, pixels - *band, 0}).y;
        // A band over the whole screen would leave no room: the view's top stays.
        if (bandBottom > eye.y - h && bandBottom < top) top = bandBottom;
    }
    return Engine::Rect::MinMax(eye.x - w, eye.y - h, eye.x + w, top);
}

// Shifts a wanted resting point just enough for the whole drawn box to fit in the clear view with
// kRestInset to spare. The point is returned unchanged if either box is unknown.
Engine::Vector3 ToolBase::RestPointInView(Engine::Vector3 point) const {
    const std::optional<Engine::Rect> view = ClearView();
    const std::optional<Engine::Rect> drawn = DrawnBox();
    if (!view || !drawn) return point;
    const Engine::Vector3 at = transform()->position();
    // lo and hi are the drawn box's edges relative to the tool's position, so p + hi is where the
    // upper edge would be with the tool at p. With a view from -5 to 5, an inset of 0.5 and edges
    // at -1 and 2, p = 4 would reach 6, so it becomes 4.5 - 2 = 2.5. The size test comes first, so
    // correcting one side cannot push the other past its limit.
    auto fit = [](float p, float lo, float hi, float viewLo, float viewHi) {
        if (hi - lo > viewHi - viewLo - 2 * kRestInset) return p;  // larger than the view: as given
        if (p + hi > viewHi - kRestInset) return viewHi - kRestInset - hi;
        if (p + lo < viewLo + kRestInset) return viewLo + kRestInset - lo;
        return p;
    };
    point.x = fit(point.x, drawn->xMin() - at.x, drawn->xMax() - at.x, view->xMin(), view->xMax());
    point.y = fit(point.y, drawn->yMin() - at.y, drawn->yMax() - at.y, view->yMin(), view->yMax());
    return point;
}

// Compares with the bare view edges, without the inset, so a tool placed by RestPointInView is not
// reported. The size limits match the ones used there, which keeps the two in agreement about axes
// that cannot be fitted.
bool ToolBase::OutOfView() const {
    const std::optional<Engine::Rect> view = ClearView();
    const std::optional<Engine::Rect> drawn = DrawnBox();
    if (!view || !drawn) return false;
    // Along an axis the tool is larger than the view no place shows it whole: it stays put.
    const bool wide = drawn->width > view->width - 2 * kRestInset;
    const bool tall = drawn->height > view->height - 2 * kRestInset;
    return (!wide && (drawn->xMin() < view->xMin() || drawn->xMax() > view->xMax())) ||
           (!tall && (drawn->yMin() < view->yMin() || drawn->yMax() > view->yMax()));
}

// Can be called repeatedly: after the first call the handle is empty and nothing is destroyed
// again.
void ToolBase::ClearDotLineRect() {
    if (Engine::SceneObject* outline = dotLineRect.Get()) Engine::SceneObject::Destroy(outline);
    dotLineRect.Reset();
}

// Brings the stage back to scale 1 at the world origin. Both tweens run side by side for the same
// duration, and the callback hangs on the move alone so that it fires once.
void ToolBase::FocusReset(float duration, std::function<void()> callback) {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* stage = controller ? controller->curLevelBase.Get() : nullptr;
    if (!stage) {
        if (callback) callback();
        return;
    }
    Engine::Tweens::Scale(stage, 1.0f, duration);
    Engine::Tweens::Move(stage, {0, 0, 0}, duration)->OnComplete([callback] {
        if (callback) callback();
    });
}

// Clears the five finish flags of the current character only; flags stored under other names
// remain. Each setter writes and saves by itself.
void ToolBase::ResetAll() {
    SetYanXianFinished(false);
    SetYanYingFinished(false);
    SetJiaJieMaoFinished(false);
    SetShuangYanPiFinished(false);
    SetMianBuZhuangShiFinished(false);
}

// Each getter and setter pair below must use the same suffix, since the string is all that ties
// them together.
bool ToolBase::YanXianFinished() {
    return ReadFlag("_yanxianfinish_");
}
void ToolBase::SetYanXianFinished(bool value) {
    WriteFlag("_yanxianfinish_", value);
}
bool ToolBase::YanYingFinished() {
    return ReadFlag("_yanyingfinish_");
}
void ToolBase::SetYanYingFinished(bool value) {
    WriteFlag("_yanyingfinish_", value);
}
bool ToolBase::JiaJieMaoFinished() {
    return ReadFlag("_jiajiemaofinish_");
}
void ToolBase::SetJiaJieMaoFinished(bool value) {
    WriteFlag("_jiajiemaofinish_", value);
}
bool ToolBase::ShuangYanPiFinished() {
    return ReadFlag("_shuangyanpifinish_");
}
void ToolBase::SetShuangYanPiFinished(bool value) {
    WriteFlag("_shuangyanpifinish_", value);
}
// ApplyEyeState does not read this flag, so changing it has no effect on the eye layers.
bool ToolBase::MianBuZhuangShiFinished() {
    return ReadFlag("_mianbuzhuangshifinish_");
}
void ToolBase::SetMianBuZhuangShiFinished(bool value) {
    WriteFlag("_mianbuzhuangshifinish_", value);
}

// Lets screen code reset the flags through a hook instead of calling ToolBase directly. No tool
// instance is needed: ResetAll is static and finds the character when it is called.
void ToolBase::InstallLinks() {
    ScreenLinks::hooks().resetToolFinish = [] { ResetAll(); };
}

ENGINE_ON_LOAD {
    ToolBase::InstallLinks();
}
