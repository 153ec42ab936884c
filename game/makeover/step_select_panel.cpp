/*
 * Builds the DIY step strip at each opening and turns a tap on an icon into a change of step. An
 * opening refills the row from the template, waits, then slides the strip up; `slide_` holds the
 * latest of these tweens, and `openSerial_` disarms a wait left from an earlier opening. The
 * controller's curDIYToolIndex is the shared state: the row's position and the opening's mark come
 * from it, and a tap writes it. A tap has to clean up and remove the old tool before that index
 * moves on.
 */
#include "game/makeover/step_select_panel.h"

#include <algorithm>

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/look_tables.h"
#include "game/makeover/progress_record.h"
#include "game/makeover/tool_base.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/zhuang_shi_tool.h"

ENGINE_COMPONENT(StepSelectPanel, "StepSelectPanel")

namespace {

constexpr const char* kModule = "StepSelectPanel";
constexpr const char* kIconAtlas = "ToolIcon";
constexpr float kSlideDelay = 0.5f, kSlideSeconds = 0.5f;
constexpr const char* kStickerStep = "MianBuZhuangShi";

void SetAlpha(Engine::Transform* image, float alpha) {
    Engine::Image* picture = image ? image->sceneObject()->Get<Engine::Image>() : nullptr;
    if (!picture) return;
    // Sets white with the given alpha, so any tint the picture had is lost.
    Engine::Color c{1, 1, 1, alpha};
    picture->SetColor(c);
}

Engine::SceneObject* RunningTool(CanvasController& c) {
    Engine::Transform* parent = c.toolParent.Get();
    if (!parent) return nullptr;
    // A destroyed tool can stay among the children until the frame ends; skipping it keeps a
    // second tap in that frame from treating it as running.
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
        if (!child->destroyRequested()) return child;
    }
    return nullptr;
}

}  // namespace

void StepSelectPanel::Describe(Engine::TypeBuilder<StepSelectPanel>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("iconTemplate", &StepSelectPanel::iconTemplate)
        .Field("content", &StepSelectPanel::content);
}

StepSelectPanel* StepSelectPanel::Get() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    return mgr ? mgr->GetUI<StepSelectPanel>() : nullptr;
}

// With 10 steps, index 2 gives 0, index 3 gives -894, index 6 gives -1788, and 7 to 9 stay at
// -1788, so the last two formulas meet without a jump.
float StepSelectPanel::RowX(int index, int count) {
    if (index <= 2) return 0;
    if (index <= count - 4) return -kPitch * static_cast<float>(index);
    return kPitch * 4 - kPitch * static_cast<float>(count);
}

void StepSelectPanel::OnInit() {
    BaseUI::OnInit();
    SetIsCache(true);
}

void StepSelectPanel::OnOpen(const Core::Base::UI::UIArgs& args) {
    // 1.
    BaseUI::OnOpen(args);
    // A later opening or a close raises this again, and the delayed callback below quits when its
    // copy no longer matches.
    ++openSerial_;
    slidIn_ = false;
    if (ToolSelectPanel* styles = ToolSelectPanel::Get()) withStyles_ = styles->activeSelf();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::SelectCharUI);
    // The style strip (its background off in DIY mode) shows its icons over this one's panel.
    if (ToolSelectPanel* styles = ToolSelectPanel::Get())
        if (styles->transform()->parent() == transform()->parent() &&
            styles->transform()->GetSiblingIndex() < transform()->GetSiblingIndex())
            transform()->SetSiblingIndex(styles->transform()->GetSiblingIndex());
    Engine::Vector3 p = transform()->localPosition();
    // The slide starts from here: -1850 up to -1250 with styles, BottomOffset being added at both
    // ends.
    transform()->SetLocalPosition({p.x, kHiddenY + BottomOffset(), p.z});

    // 2.
    Engine::RectTransform* row = content.Get();
    if (!row || !iconTemplate) {
        Engine::Log::Error(kModule, "the strip has no row or icon template: no steps to pick");
        return;
    }
    // Stops at 1 because child 0 is the template the new icons are copied from.
    for (int i = row->childCount() - 1; i >= 1; --i) {
        Engine::SceneObject* child = row->GetChild(i)->sceneObject();
        child->SetActive(false);  // out of the row at once; gone at the frame's end
        Engine::SceneObject::Destroy(child);
    }
    iconTemplate->SetActive(false);

    // 3.
    CanvasController* c = CanvasController::Ins();
    const std::vector<std::string> steps =
        c ? c->charDescModel->GetLevelTools(0) : std::vector<std::string>{};
    ResMgr* res = ResMgr::Ins();
    for (size_t i = 0; i < steps.size(); ++i) {
        const std::string& name = steps[i];
        Engine::SceneObject* icon = Engine::Instantiate(iconTemplate.Get(), row);
        if (!icon) continue;
        icon->SetName(name);
        icon->SetActive(true);
        // Icons stand at 149, 447, 745 and so on, the middles of slots one pitch wide; the width
        // set after the loop is exactly that many slots.
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(icon->transform()))
            rt->SetAnchoredPosition({kPitch * (static_cast<float>(i) + 0.5f), rt->anchoredPosition().y});
        if (Engine::Transform* mark = icon->transform()->Find("xzImage"))
            mark->sceneObject()->SetActive(false);
        imgT = icon->transform()->Find("Image");
        Engine::Transform* image = imgT.Get();
        if (!image) {
            Engine::Log::Warning(kModule, Engine::Log::Cat("the icon of '", name, "' has no Image"));
            // The icon keeps its slot but gets no tap handler.
            continue;
        }
        if (Engine::Image* picture = image->sceneObject()->Get<Engine::Image>()) {
            std::shared_ptr<Engine::Sprite> sprite = res ? res->LoadSprite(kIconAtlas, name) : nullptr;
            if (!sprite) Engine::Log::Warning(kModule, Engine::Log::Cat("no step icon '", name, "'"));
            picture->SetSprite(sprite);
            picture->SetNativeSize();
        }
        SetAlpha(image, kDimmedAlpha);
        // The handler outlives this call and perhaps the panel, so it owns a copy of the name
        // (`steps` ends with OnOpen) and tests the Ref before use.
        Engine::Ref<StepSelectPanel> self(this);
        ObjectExtension::BindEvent(image, [self, name] {
            if (StepSelectPanel* strip = self.Get()) strip->OnClickIcon(name);
        });
    }
    row->SetSizeDelta({kPitch * static_cast<float>(steps.size()), row->sizeDelta().y});

    // 4.
    if (Engine::Tween* running = slide_.Get()) running->Kill();
    Engine::Ref<StepSelectPanel> self(this);
    const uint64_t serial = openSerial_;
    // The height is worked out when the wait ends, so a FitStyles call made meanwhile still
    // counts.
    Engine::Tween* wait = Engine::Tween::Delay(kSlideDelay, [self, serial] {
        StepSelectPanel* strip = self.Get();
        if (!strip || strip->openSerial_ != serial) return;
        Engine::Tween* up = Engine::Tweens::LocalMoveY(strip->transform(), strip->ShownY(), kSlideSeconds);
        up->SetEase(Engine::Ease::OutBack);
        strip->slide_ = up;
        strip->slidIn_ = true;
        // Child 0 is the template, hence the + 1: step 3 is child 4. The mark waits until now also
        // because icons destroyed by OnOpen stay in the child list until the frame's end and would
        // shift that count.
        CanvasController* cc = CanvasController::Ins();
        Engine::RectTransform* r = strip->content.Get();
        if (cc && r && cc->curDIYToolIndex + 1 < r->childCount())
            strip->MarkIcon(r->GetChild(cc->curDIYToolIndex + 1)->sceneObject()->name());
    });
    wait->SetTarget(this);
    slide_ = wait;

    // 5.
    SetPos();
}

// With a BottomOffset of 0 this is -1250 with styles and -1510 without.
float StepSelectPanel::ShownY() const {
    return (withStyles_ ? kShownY : kShownY - kBareDrop) + BottomOffset();
}

// Before the slide up begins only the flag changes, as the waiting callback reads it through
// ShownY. Afterwards a running slide is killed and the new one starts from wherever the strip has
// got to.
void StepSelectPanel::FitStyles(bool withStyles) {
    if (withStyles == withStyles_) return;
    withStyles_ = withStyles;
    if (!slidIn_ || !sceneObject()->activeSelf()) return;  // the slide in goes there
    if (Engine::Tween* running = slide_.Get()) running->Kill();
    slide_ = Engine::Tweens::LocalMoveY(transform(), ShownY(), kFitSeconds);
}

void StepSelectPanel::OnClose() {
    ++openSerial_;
    if (Engine::Tween* running = slide_.Get()) running->Kill();
    BaseUI::OnClose();
}

void StepSelectPanel::OnDestroy() {
    if (Engine::Tween* running = slide_.Get()) running->Kill();
}

void StepSelectPanel::SetPos() {
    CanvasController* c = CanvasController::Ins();
    Engine::RectTransform* row = content.Get();
    if (!c || !row) return;
    float x = RowX(c->curDIYToolIndex, c->charDescModel->GetLevelToolCount(0));
    // Four pitches are wider than the strip's window: where the row shows its last four steps it
    // ends at the window's right edge instead, so its last icon is whole, not cut with nothing
    // after it.
    if (auto* view = dynamic_cast<Engine::RectTransform*>(row->transform()->parent())) {
        // Negative when the row is wider than the window. With a window of 1080 and 10 steps it is
        // 1080 - 2980 = -1900; RowX gives -1788 for the last steps, so the row goes to -1900
        // instead. The half unit absorbs float rounding in the comparison.
        const float end = view->rect().width - row->rect().width;
        if (end < 0 && x <= kPitch * 4 - row->rect().width + 0.5f) x = end;
    }
    row->SetAnchoredPosition({x, row->anchoredPosition().y});
}

void StepSelectPanel::MarkIcon(const std::string& name) {
    Engine::RectTransform* row = content.Get();
    if (!row) return;
    for (int i = 1; i < row->childCount(); ++i) {
        Engine::Transform* icon = row->GetChild(i);
        const bool chosen = icon->sceneObject()->name() == name;
        if (Engine::Transform* mark = icon->Find("xzImage")) mark->sceneObject()->SetActive(chosen);
        SetAlpha(icon->Find("Image"), chosen ? 1.0f : kDimmedAlpha);
    }
}

// A tap on the current step is not turned away: it takes the same path and starts that step again.
void StepSelectPanel::OnClickIcon(const std::string& name) {
    // 1.
    ToolSelectPanel* styles = ToolSelectPanel::Get();
    if (styles && styles->activeSelf() && !styles->isCanChangeIcon) return;  // a pick is being applied
    CanvasController* c = CanvasController::Ins();
    if (!c || !c->isDIY) return;
    const int index = c->charDescModel->GetDIYToolIndex(name);
    if (index < 0) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("'", name, "' is no step of this DIY plan"));
        return;
    }

    // 2.
    const std::string record = Engine::Prefs::GetString(CanvasController::diyprogress_key, "");
    // Runs while curDIYToolIndex and the tool still belong to the step being left, since both are
    // read here. With the step unfinished and no tool running, neither branch applies.
    if (ProgressRecord::HasStep(record, c->curDIYToolIndex)) {
        MakeoverLinks::DiySetItemFinished(c->curDIYToolIndex);
    } else if (Engine::SceneObject* tool = RunningTool(*c)) {
        SetLevelState(tool->name());
        MakeoverLinks::DiyResetItem(c->curDIYToolIndex);
    }
    // The stickers stay as they are when their step is left: frames and the rest area go.
    if (Engine::SceneObject* tool = RunningTool(*c); tool && tool->name() == kStickerStep)
        ZhuangShiTool::FinishStickers(nullptr);

    // 3.
    c->KillStepTweens();
    ToolBase::ClearDotLineRect();
    c->DestoryTool();
    if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose(Core::ScreenType::StepsDescriptionUI);

    // 4. - 6.
    MarkIcon(name);
    // Set before SetPos, which reads it; StartGame comes last, once the old tool has been dealt
    // with.
    c->curDIYToolIndex = index;
    MakeoverLinks::DiyHilightItem(index);
    MakeoverLinks::DiyTitleSetPos();
    SetPos();
    c->StartGame();
}

void StepSelectPanel::SetLevelState(const std::string& toolName) {
    CanvasController* c = CanvasController::Ins();
    if (c) LookTables::StepCleanUp(*c->globalLayer, toolName);
}

// Shifts the strip by how far half the parent's height departs from 960: a height of 1920 gives 0,
// 2400 gives -240, so it stands lower on a taller parent. Without a usable height the constants
// apply unshifted.
float StepSelectPanel::BottomOffset() const {
    auto* parent = dynamic_cast<const Engine::RectTransform*>(transform()->parent());
    const float height = parent ? parent->rect().height : 0;
    return height > 0 ? 960.0f - height / 2 : 0;
}
