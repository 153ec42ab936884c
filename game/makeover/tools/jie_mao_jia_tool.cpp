/*
 * Runs the false-lash step as a hand-off between two drag tools. In both, a hit on the target
 * layer leads from OnContact to Attach, whose sequence places the tool, reveals the lashes and
 * passes control on. The lash tool wakes the brush through InitJieMaoShua, the brush answers
 * through OnFinishJieMaoShua, and `eyeIndex` there decides between the left eye and the exit. Both
 * share one convention: a layer waiting for its tool is active, has its renderer off and carries
 * an enabled box, which is removed once the lashes show.
 */
#include "game/makeover/tools/jie_mao_jia_tool.h"

#include <any>

#include "engine/anim/sequence.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/physics/colliders2d.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"

ENGINE_COMPONENT(JieMaoJiaTool, "JieMaoJiaTool")
ENGINE_COMPONENT(JieMaoShuaTool, "JieMaoShuaTool")

namespace {

// Returns a copy of the lower right lash list, which supplies the strip's names and the variant
// count for both eyes. Without a controller, a character description or that list the result is
// empty.
std::vector<std::string> Variants() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel || !controller->charDescModel->jiajiemao.xiaRight)
        return {};
    return *controller->charDescModel->jiajiemao.xiaRight;
}

// Null unless the layer exists and has a switched-on box. Both ContactTarget methods rely on this,
// so destroying the box after a placement is enough to end contact with that layer.
Engine::Collider2D* EnabledBox(const Engine::SpriteRenderer* layer) {
    auto* box = layer ? layer->sceneObject()->Get<Engine::BoxCollider2D>() : nullptr;
    return box && box->enabled() ? box : nullptr;
}

// The layer object shown with its drawing off: its box is what the tool meets.
void ShowAsTarget(Engine::SpriteRenderer* layer) {
    if (!layer) return;
    ToolKit::EnsureBox(layer);
    layer->sceneObject()->SetActive(true);
    layer->SetEnabled(false);
}

}  // namespace

// ---- the lash tool ------------------------------------------------------------------------------

void JieMaoJiaTool::Describe(Engine::TypeBuilder<JieMaoJiaTool>& t) {
    t.Base<ContactTool>()
        .Field("jiemaoshua", &JieMaoJiaTool::jiemaoshua)
        .Field("offset", &JieMaoJiaTool::offset)
        .Field("sound", &JieMaoJiaTool::sound);
}

JieMaoShuaTool* JieMaoJiaTool::Brush() const {
    Engine::SceneObject* brush = jiemaoshua.Get();
    return brush ? brush->Get<JieMaoShuaTool>() : nullptr;
}

void JieMaoJiaTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(info);
    transform()->SetPosition(startPos);
    std::vector<std::string> names = StylePick::StripNames(*this, Variants());
    StylePick::OpenStrip(names, "JiaJieMao", ToolKit::BoundPick(this, &JieMaoJiaTool::OnSelectCallback));
    ToolKit::ResetCamera(kCameraScale, [] { StylePick::SetCanChangeIcon(true); });
    ToolKit::OpenStepHint("ID_140");
}

// Clears the old attempt before the new variant is bound, since its sequences, sound routine and
// brush could otherwise still finish and advance the step. `index` is a strip position;
// VariantIndex turns it into a position in the variant list from `hdCount`, the list size and the
// holiday setting.
void JieMaoJiaTool::OnSelectCallback(int index) {
    const int v = StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                          StylePick::ShowHoliday());
    if (layer) {
        for (Engine::SpriteRenderer* r : {layer->shangbanzhengjmRight.Get(), layer->shangbanzhengjmLeft.Get(),
                                          layer->shangzhengdajmRight.Get(), layer->shangzhengdajmLeft.Get(),
                                          layer->xiajmRight.Get(), layer->xiajmLeft.Get()}) {
            ToolKit::SetShown(r, false);
            // A layer left waiting for a contact (drawn off) draws again whenever it is shown.
            if (r) r->SetEnabled(true);
        }
        // Only the `shangbanzhengjm` pair and the lower layers ever wait for a contact here, so
        // the `shangzhengdajm` pair has no box to remove.
        for (Engine::SpriteRenderer* r : {layer->shangbanzhengjmRight.Get(), layer->shangbanzhengjmLeft.Get(),
                                          layer->xiajmRight.Get(), layer->xiajmLeft.Get()})
            DestroyBox2D(r);
    }
    eyeIndex = 0;
    ToolKit::KillOwnTweens(*this);
    // The sound loop is a routine, not a tween, so it is stopped through its own handle. A default
    // handle means Attach has not started one since the last pick.
    if (soundRoutine_ != Engine::RoutineHandle{}) StopRoutine(soundRoutine_);
    soundRoutine_ = {};
    if (JieMaoShuaTool* brush = Brush()) brush->Stop();
    applying_ = false;
    isReady = false;
    isDragging = false;
    ShowTool(false);

    // The variant has to be stored before the base InitTool binds the layers to it. Calling the
    // base version and not this class's own keeps the strip from being opened again.
    StylePick::StoreVariant("_jiajiemao_", v);
    ToolBase::InitTool(nullptr);
    SetJiaJieMaoFinished(false);
    if (Engine::SceneObject* brush = jiemaoshua.Get()) {
        if (CanvasController* controller = CanvasController::Ins())
            if (Engine::Transform* parent = controller->toolParent.Get())
                brush->transform()->SetParent(parent);
        brush->SetActive(false);
    }

    if (!ToolKit::MainMode()) {
        FocusResize(kCameraScale, 1, ToolKit::Bound(this, [this] { _SelectDone(); }));
    } else if (!StylePick::PickOnly()) {
        _SelectDone();
    } else if (layer) {
        // The level's last step is done and the strip stayed open: the new lashes at once.
        for (Engine::SpriteRenderer* r : {layer->shangzhengdajmRight.Get(), layer->shangzhengdajmLeft.Get(),
                                          layer->xiajmRight.Get(), layer->xiajmLeft.Get()})
            ToolKit::SetShown(r, true);
    }
}

// Sets up the right eye: lid in focus, eye half open, then the contact target. MoveIn comes last
// because its sequence is what makes the tool ready.
void JieMaoJiaTool::_SelectDone() {
    FocusOnLayer(layer && layer->yanpiRight ? layer->yanpiRight->transform() : nullptr, 1, nullptr, true,
                 true);
    HalfOpenUpEye();
    SetPaintOnRight();
    MoveIn();
}

// Makes one upper lash layer the target for eye 0 or 1; a null layer leaves nothing to touch. The
// snap point is zero for both eyes, and what differs is the lid that FocusOnLayer turns the stage
// to.
void JieMaoJiaTool::SetPaintOn(Engine::SpriteRenderer* upperLash, int eye) {
    isReady = false;
    targetLayer = upperLash;
    ShowAsTarget(upperLash);
    animStartPos = {0, 0, 0};
    eyeIndex = eye;
}

void JieMaoJiaTool::SetPaintOnRight() {
    SetPaintOn(layer ? layer->shangbanzhengjmRight.Get() : nullptr, 0);
}

void JieMaoJiaTool::SetPaintOnLeft() {
    SetPaintOn(layer ? layer->shangbanzhengjmLeft.Get() : nullptr, 1);
    FocusOnLayer(layer && layer->yanpiLeft ? layer->yanpiLeft->transform() : nullptr, 1, nullptr, true, true);
}

void JieMaoJiaTool::ShowTool(bool isShow) {
    if (Engine::SkeletonAnimation* drawing = sceneObject()->Get<Engine::SkeletonAnimation>())
        drawing->SetEnabled(isShow);
    if (auto* box = sceneObject()->Get<Engine::BoxCollider2D>()) box->SetEnabled(isShow);
}

void JieMaoJiaTool::DestroyBox2D(Engine::SpriteRenderer* renderer) {
    ToolKit::DestroyBox(renderer);
}

void JieMaoJiaTool::MoveIn() {
    isReady = false;
    applying_ = false;
    ShowTool(true);
    transform()->SetPosition(startPos);
    PlayAnimation("idle", false);
    Engine::Sequence* arrival = ToolKit::OwnSequence(*this);
    arrival->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))->AppendCallback([this] {
        PlayAnimation("open", false);
        isReady = true;
    });
    seq = arrival;
}

ContactTool::DragStyle JieMaoJiaTool::Style() const {
    DragStyle style;
    style.guideOnPress = eyeIndex == 0;
    style.releaseAnimation = "idle";
    return style;
}

Engine::Collider2D* JieMaoJiaTool::ContactTarget() const {
    return EnabledBox(targetLayer.Get());
}

void JieMaoJiaTool::OnContact(Engine::Collider2D&) {
    isDragging = false;
    Attach();
}

// Takes the tool from contact to the brush. With an `action1` of 2 s the lashes appear after 0.5 +
// 2 * 1.3 = 3.1 s. `applying_` stays true beyond this sequence, until OnFinishJieMaoShua, so the
// lash tool still counts as applying while the brush is at work.
void JieMaoJiaTool::Attach() {
    ToolKit::CloseGuide();
    ToolKit::PlaySound(sound);
    isReady = false;
    applying_ = true;
    const float a = AnimationDuration("action1");
    Engine::Sequence* placing = ToolKit::OwnSequence(*this);
    placing->Append(ToolKit::OwnMove(*this, nullptr, animStartPos, 0.5f))
        ->AppendCallback([this, a] {
            PlayAnimation("action1", true);
            soundRoutine_ = StartRoutine(PlaySound(a * 1.3f));
        })
        ->AppendInterval(a * 1.3f)
        ->AppendCallback([this] {
            MakeoverLinks::VibrateOnce();
            PlayAnimation("idle", true);
            ShowTool(false);
            if (Engine::SpriteRenderer* lashes = targetLayer.Get()) {
                lashes->SetEnabled(true);  // the upper lashes appear
                ToolKit::DestroyBox(lashes);
            }
            InitJieMaoShua(eyeIndex == 0);
        });
    seq2 = placing;
}

// Plays at the start of each interval that begins before `duration`. For 1.3 s the plays fall at
// 0, 0.264, 0.528, 0.792 and 1.056 s; the next value, 1.32, ends the loop.
Engine::Routine JieMaoJiaTool::PlaySound(float duration) {
    for (float t = 0; t < duration; t += kSoundRepeat) {
        ToolKit::PlaySound(sound);
        co_await Engine::Wait::Seconds(kSoundRepeat);
    }
}

void JieMaoJiaTool::InitJieMaoShua(bool isRight) {
    Engine::SceneObject* brushObject = jiemaoshua.Get();
    if (!brushObject) {
        Engine::Log::Error("Tools", "the lash tool has no brush: the lower lashes are shown as they are");
        if (Engine::SpriteRenderer* lower = isRight ? (layer ? layer->xiajmRight.Get() : nullptr)
                                                    : (layer ? layer->xiajmLeft.Get() : nullptr))
            ToolKit::SetShown(lower, true);
        // Reporting the brush's part as done at once lets the step go on to the left eye or to its
        // end without a brush.
        OnFinishJieMaoShua();
        return;
    }
    brushObject->SetActive(true);
    if (JieMaoShuaTool* brush = brushObject->Get<JieMaoShuaTool>()) {
        // The brush reads these values with any_cast, so the stored types must be exactly `bool`
        // and `Ref<SceneObject>`. Another type would be ignored there, leaving the right eye or an
        // empty receiver as the default.
        const ToolInfo info{std::any(isRight), std::any(Engine::Ref<Engine::SceneObject>(sceneObject()))};
        brush->InitTool(&info);
    }
}

// Runs after each eye's lower lashes are shown, called by the brush or directly when there is
// none. After the right eye it sets up the left one; after the left it ends the step, and the
// finished flag, cleared by a pick, lets that happen a single time.
void JieMaoJiaTool::OnFinishJieMaoShua() {
    applying_ = false;
    if (eyeIndex == 0) {
        ShowTool(true);
        SetPaintOnLeft();
        MoveIn();
        eyeIndex = 1;
        return;
    }
    if (JiaJieMaoFinished()) return;
    SetJiaJieMaoFinished(true);
    ShowTool(false);
    OpenUpEye();
    FocusReset(1, nullptr);
    ClearDotLineRect();
    ToolKit::OwnMove(*this, nullptr, startPos, 1)->OnComplete(ToolKit::Bound(this, [this] {
        ReportFinish();
    }));
}

// ---- the lash brush -----------------------------------------------------------------------------

void JieMaoShuaTool::Describe(Engine::TypeBuilder<JieMaoShuaTool>& t) {
    t.Base<ContactTool>().Field("offset", &JieMaoShuaTool::offset).Field("sound", &JieMaoShuaTool::sound);
}

JieMaoJiaTool* JieMaoShuaTool::LashTool() const {
    Engine::SceneObject* receiver = onEndReceiver.Get();
    return receiver ? receiver->Get<JieMaoJiaTool>() : nullptr;
}

// Shifts the snap point sideways by a share of the lash width, differently per side, and raises it
// by 1. With x = 2 and width 5 the right eye gives 2 - (0.3 + 0.9) = 0.8 and the left 2 + 0.25 =
// 2.25.
Engine::Vector3 JieMaoShuaTool::SnapPoint(bool isRight, Engine::Vector3 lash, float width) {
    if (isRight) return {lash.x - (width * 0.06f + 0.9f), lash.y + 1, lash.z};
    return {lash.x + width * 0.05f, lash.y + 1, lash.z};
}

void JieMaoShuaTool::InitTool(const ToolInfo* info) {
    const ToolInfo none;
    ToolBase::InitTool(&none);
    bool isRight = true;
    onEndReceiver.Reset();
    if (info && info->size() >= 2) {
        if (const bool* right = std::any_cast<bool>(&(*info)[0])) isRight = *right;
        if (const auto* receiver = std::any_cast<Engine::Ref<Engine::SceneObject>>(&(*info)[1]))
            onEndReceiver = *receiver;
    }
    targetLayer =
        layer ? (isRight ? layer->xiajmRight : layer->xiajmLeft) : Engine::Ref<Engine::SpriteRenderer>();
    if (Engine::SpriteRenderer* lower = targetLayer.Get()) {
        animStartPos = SnapPoint(isRight, lower->transform()->position(), lower->bounds().width);
        ShowAsTarget(lower);
    }
    MoveIn();
}

void JieMaoShuaTool::MoveIn() {
    // An arrival or brushing sequence left from before could otherwise still run its callback and
    // change `isReady` or call the lash tool.
    ToolKit::KillOwnTweens(*this);
    applying_ = false;
    isReady = false;
    transform()->SetPosition(startPos);
    Engine::Sequence* arrival = ToolKit::OwnSequence(*this);
    arrival->Append(ToolKit::OwnMove(*this, nullptr, endPos, 1))->AppendCallback([this] {
        PlayAnimation("open", false);
        isReady = true;
    });
    seq = arrival;
}

// Resets by hand the flags that the killed sequence would have cleared. InitJieMaoShua activates
// the object again when the brush is next needed.
void JieMaoShuaTool::Stop() {
    ToolKit::KillOwnTweens(*this);
    StopAllRoutines();
    applying_ = false;
    isReady = false;
    isDragging = false;
    sceneObject()->SetActive(false);
}

ContactTool::DragStyle JieMaoShuaTool::Style() const {
    DragStyle style;
    JieMaoJiaTool* lash = LashTool();
    style.guideOnPress = lash && lash->eyeIndex == 0;
    style.releaseAnimation = "idle";
    return style;
}

void JieMaoShuaTool::OnPress() {
    // The finger guide (opened by this press or still open) shows the brush.
    MakeoverLinks::SetGuidePicture("JieMaoShua");
}

Engine::Collider2D* JieMaoShuaTool::ContactTarget() const {
    return EnabledBox(targetLayer.Get());
}

void JieMaoShuaTool::OnContact(Engine::Collider2D&) {
    isDragging = false;
    Attach();
}

// Shows the lower lashes 0.5 s plus the length of `action1` after contact: 1.5 s for an animation
// of 1 s. The sound routine's handle is not kept, as Stop ends it with StopAllRoutines.
void JieMaoShuaTool::Attach() {
    ToolKit::CloseGuide();
    ToolKit::PlaySound(sound);
    isReady = false;
    applying_ = true;
    const float d = AnimationDuration("action1");
    StartRoutine(PlaySound(d));
    Engine::Sequence* brushing = ToolKit::OwnSequence(*this);
    brushing->Append(ToolKit::OwnMove(*this, nullptr, animStartPos, 0.5f))
        ->AppendCallback([this] { PlayAnimation("action1", false); })
        ->AppendInterval(d)
        ->AppendCallback([this] {
            MakeoverLinks::VibrateOnce();
            PlayAnimation("open", true);
            if (Engine::SpriteRenderer* lashes = targetLayer.Get()) {
                lashes->SetEnabled(true);  // the lower lashes appear
                ToolKit::DestroyBox(lashes);
            }
            applying_ = false;
            if (JieMaoJiaTool* lash = LashTool()) lash->OnFinishJieMaoShua();
            sceneObject()->SetActive(false);
        });
    seq = brushing;
}

Engine::Routine JieMaoShuaTool::PlaySound(float duration) {
    for (float t = 0; t < duration; t += kSoundRepeat) {
        ToolKit::PlaySound(sound);
        co_await Engine::Wait::Seconds(kSoundRepeat);
    }
}
