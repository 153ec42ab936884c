/*
 * Shows a picture hint for the tool in hand and keeps it off the area being worked on. Makeover
 * code reaches it through hooks set at load. Opening sets the picture, then picks its place, then
 * starts the grow animation; closing shrinks the screen and leaves the base close to the end of
 * that run. Both directions share _sequence, so each stops the earlier run before starting its
 * own. Placement is worked out from the target on screen and from the strips shown by the two
 * select panels.
 */
#include "game/screens/guide_panel_ui.h"

#include <algorithm>
#include <cmath>

#include "engine/anim/ease.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "engine/core/static_init.h"
#include "game/core/links/makeover_links.h"
#include "game/core/links/screen_links.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "game/makeover/step_select_panel.h"
#include "game/makeover/tool_select_panel.h"

ENGINE_COMPONENT(GuidePanelUI, "GuidePanelUI")

void GuidePanelUI::Describe(Engine::TypeBuilder<GuidePanelUI>& t) {
    t.Base<Core::Base::UI::BaseUI>().Field("guideImage", &GuidePanelUI::guideImage);
}

void GuidePanelUI::OnInit() {
    BaseUI::OnInit();
    _sequence = nullptr;
}

void GuidePanelUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    const std::string tool = ScreenLinks::CurToolName();
    // The test stands before BaseUI::OnOpen, so a finished tool leaves the screen untouched. An
    // empty name skips the key lookup and opens the screen all the same.
    if (!tool.empty() && Engine::Prefs::GetInt(tool, 0) == 1) return;
    BaseUI::OnOpen(args);
    // A closing run may still be under way; left alive, its last callback would clear the picture
    // and run the base close on the guide just opened.
    if (_sequence) _sequence->Kill();
    ShowPicture(tool);
    PlaceClearOfTarget();
    Engine::Sequence* s = Engine::Sequence::Create();
    s->Append(
        Engine::Tweens::Scale(transform(), Engine::Vector3{1, 1, 0}, 0.5f)->SetEase(Engine::Ease::OutBack));
    _sequence = s;
}

void GuidePanelUI::ShowPicture(const std::string& name) {
    if (!guideImage) return;
    std::shared_ptr<Engine::Sprite> picture = ScreenLinks::LoadSprite(kSpriteGroup, name);
    guideImage->SetSprite(picture);
    // Only a picture that loaded replaces the kept one: a failed load empties the image but leaves
    // the earlier sprite held.
    if (picture) lastPicture_ = std::move(picture);
}

namespace {
float OverlapArea(const Engine::Rect& a, const Engine::Rect& b) {
    const float w = std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin());
    const float h = std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin());
    // Both sides must be positive: for rectangles apart on both axes, w = -10 and h = -20 would
    // multiply to an overlap of 200. Touching edges count as no overlap.
    return w > 0 && h > 0 ? w * h : 0;
}
}  // namespace

Engine::Vector2 GuidePanelUI::ClearSpot(const Engine::Rect& panel, Engine::Vector2 size,
                                        const Engine::Rect& target, Engine::Vector2 spot) {
    constexpr float kGap = 24;
    const Engine::Vector2 half = size * 0.5f;
    // std::clamp needs a low bound no higher than the high one, which holds only while the picture
    // fits, so each axis tests the size first. In a panel from 0 to 1000, a picture 200 wide keeps
    // its centre within 100 to 900.
    auto inside = [&](Engine::Vector2 c) {
        // A picture larger than the panel stays centred on it.
        const float x = panel.width >= size.x ? std::clamp(c.x, panel.xMin() + half.x, panel.xMax() - half.x)
                                              : panel.center().x;
        const float y = panel.height >= size.y ? std::clamp(c.y, panel.yMin() + half.y, panel.yMax() - half.y)
                                               : panel.center().y;
        return Engine::Vector2{x, y};
    };
    auto covered = [&](Engine::Vector2 c) {
        return OverlapArea({c.x - half.x, c.y - half.y, size.x, size.y}, target);
    };
    // The template place, moved into the panel when the panel leaves it out.
    if (const Engine::Vector2 home = inside(spot); covered(home) <= 0) return home;
    const Engine::Vector2 centre = target.center();
    // Each centre lies half a picture plus the gap beyond the target's edge. For a target ending
    // at x = 600 and a picture 200 wide, the right-hand centre is 600 + 24 + 100 = 724. A panel
    // ending at 750 pulls it back to 650, where the picture reaches 50 units into the target
    // again, so the cover is measured after the clamp.
    const Engine::Vector2 candidates[] = {
        inside({target.xMax() + kGap + half.x, centre.y}),
        inside({target.xMin() - kGap - half.x, centre.y}),
        inside({centre.x, target.yMin() - kGap - half.y}),
        inside({centre.x, target.yMax() + kGap + half.y}),
    };
    Engine::Vector2 best = candidates[0];
    float least = covered(best);
    for (const Engine::Vector2& c : candidates) {
        const float area = covered(c);
        // The strict comparison lets the earlier candidate win a tie, so the order of the list is
        // the order of preference.
        if (area < least) {
            least = area;
            best = c;
        }
        if (least <= 0) break;
    }
    return best;
}

namespace {

// The highest top, in `space`, of the strips shown along the screen's bottom (a style strip, DIY's
// step strip): the finger guide stays above them, where it is seen whole.
std::optional<float> StripsTop(const Engine::RectTransform& space) {
    std::optional<float> top;
    const Engine::Component* strips[] = {ToolSelectPanel::Get(), StepSelectPanel::Get()};
    for (const Engine::Component* strip : strips) {
        // An active strip can still be scaled to nothing, hence the scale test beside the active
        // one.
        if (!strip || !strip->sceneObject()->activeInHierarchy() || strip->transform()->localScale().x <= 0)
            continue;
        Engine::Transform* body = strip->transform()->Find("Body");
        auto* rect = body ? dynamic_cast<Engine::RectTransform*>(body) : nullptr;
        if (!rect || !body->sceneObject()->activeInHierarchy()) continue;
        Engine::Vector3 corners[4];
        rect->GetWorldCorners(corners);
        for (const Engine::Vector3& c : corners) {
            const float y = space.InverseTransformPoint(c).y;
            top = top ? std::max(*top, y) : y;
        }
    }
    return top;
}

}  // namespace

void GuidePanelUI::PlaceClearOfTarget() {
    Engine::RectTransform* picture = guideImage ? guideImage->rectTransform() : nullptr;
    if (!picture) return;
    // Stored once, before the first move, and put back on every placement: the steps below measure
    // from the template place, so shifts from earlier opens do not add up. The picture also stays
    // there when there is no target or a conversion fails.
    if (!homePosition_) homePosition_ = picture->anchoredPosition();
    picture->SetAnchoredPosition(*homePosition_);
    std::optional<Engine::Rect> target = ScreenLinks::ToolTargetOnScreen();
    // The screen fills its parent (a full-screen stretch) and grows from scale 0 as it opens:
    // the places are worked out in the parent's space, which its own matches once it is shown.
    auto* space = dynamic_cast<Engine::RectTransform*>(transform()->parent());
    if (!target || !space) return;
    Engine::Vector2 lo, hi;
    if (!Engine::UISystem::ScreenPointToLocal(space, nullptr, target->min(), lo) ||
        !Engine::UISystem::ScreenPointToLocal(space, nullptr, target->max(), hi))
        return;
    // The converted corners are ordered again, so the rectangle has no negative size whichever way
    // they come out.
    const Engine::Rect area{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                            std::abs(hi.y - lo.y)};
    const Engine::Rect own = picture->rect();
    // rect() is relative to the pivot, so adding its centre gives the picture's middle for any
    // pivot.
    const Engine::Vector2 centre = picture->localPosition().xy() + own.center();
    Engine::Rect free = space->rect();
    if (std::optional<float> top = StripsTop(*space); top && *top > free.yMin()) {
        // Capping the strip's top at the panel's keeps the height from going below 0. For a panel
        // from -960 to 960 and a strip top at -700, the cut is 260 and the free area runs from
        // -700 to 960.
        const float cut = std::min(*top, free.yMax()) - free.yMin();
        free.y += cut;
        free.height -= cut;
    }
    const Engine::Vector2 goal = ClearSpot(free, own.size(), area, centre);
    // Only the difference between the centres is applied: the anchored position has another origin
    // than the centre, but both move by the same amount.
    picture->SetAnchoredPosition(*homePosition_ + (goal - centre));
}

void GuidePanelUI::OnClose() {
    if (_sequence) _sequence->Kill();
    Engine::Sequence* s = Engine::Sequence::Create();
    // The base close waits for the end of the shrink, so that the animation can be seen. The
    // callback holds a Ref because the screen may be destroyed within that half second.
    s->Append(
         Engine::Tweens::Scale(transform(), Engine::Vector3{0, 0, 0}, 0.5f)->SetEase(Engine::Ease::OutBack))
        ->AppendCallback([self = Engine::Ref<GuidePanelUI>(this)] {
            if (!self) return;
            self->_sequence = nullptr;
            if (self->guideImage) self->guideImage->SetSprite(nullptr);
            self->BaseUI::OnClose();
        });
    _sequence = s;
}

void GuidePanelUI::PrewarmPictures() {
    if (auto* mgr = Core::Mgrs::UIMgr::Ins())
        mgr->Prewarm(kScreenType, {ResMgr::SpriteAtlasPath(kSpriteGroup)});
}

void GuidePanelUI::LetGoOfPictures() {
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) return;
    mgr->DropPrewarm(kScreenType);
    GuidePanelUI* guide = mgr->GetUI<GuidePanelUI>();
    if (!guide) return;
    guide->lastPicture_.reset();
    // A guide still showing keeps its sprite in the image; the end of its close clears it.
    if (!guide->activeSelf() && guide->guideImage) guide->guideImage->SetSprite(nullptr);
}

void GuidePanelUI::InstallLinks() {
    // The manager is looked up at each call, not captured, so the hooks can be set before there is
    // one and do nothing without it.
    MakeoverLinks::hooks().openGuidePanel = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnOpen<GuidePanelUI>();
    };
    MakeoverLinks::hooks().closeGuidePanel = [] {
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->OnClose<GuidePanelUI>();
    };
    MakeoverLinks::hooks().prewarmGuidePanel = [] { PrewarmPictures(); };
    MakeoverLinks::hooks().setGuidePicture = [](const std::string& name) {
        auto* mgr = Core::Mgrs::UIMgr::Ins();
        GuidePanelUI* guide = mgr ? mgr->GetUI<GuidePanelUI>() : nullptr;
        // A closed guide ignores the change, since its next open loads the current tool's picture
        // itself.
        if (guide && guide->activeSelf() && guide->guideImage) guide->ShowPicture(name);
    };
}

ENGINE_ON_LOAD {
    GuidePanelUI::InstallLinks();
}
