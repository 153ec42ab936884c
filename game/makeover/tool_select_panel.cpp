/*
 * Shows a row of style icons that slides in from below for one makeup step. Open passes the style
 * names through UIMgr to OnOpen, which clears the previous icons and calls InitToolAndPos; that
 * has InitToolBtn build the row, for decorations once the common atlas has answered, and starts
 * the slide without waiting for it. InitToolBtn then sorts and locks the icons before placing
 * them, since the layout follows the sorted list. The opening number openSerial_ ties the delayed
 * work together: it changes on each open and close, and a callback holding an older number does
 * nothing.
 */
#include "game/makeover/tool_select_panel.h"

#include <algorithm>
#include <cctype>

#include "game/core/config_mgr.h"
#include "game/core/object_extension.h"
#include "game/core/res_mgr.h"
#include "game/core/ui_mgr.h"
#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/tween.h"
#include "engine/anim/ui_tweens.h"
#include "engine/audio/audio_clip.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/makeover/step_select_panel.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_base.h"
#include "game/core/links/model_links.h"

ENGINE_COMPONENT(ToolSelectPanel, "ToolSelectPanel")

namespace {

constexpr const char* kModule = "ToolSelectPanel";

bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

std::string Lower(std::string s) {
    // tolower is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char first.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

int ShowHoliday() {
    return Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday;
}

bool IsDIY() {
    CanvasController* cc = CanvasController::Ins();
    return cc && cc->isDIY;
}

// Both hooks look the strip up when they are called and hold no pointer to it. With no strip
// present the setter does nothing and the query answers false.
void InstallLinks() {
    MakeoverLinks::hooks().setToolSelectCanChangeIcon = [](bool on) {
        if (ToolSelectPanel* strip = ToolSelectPanel::Get()) strip->isCanChangeIcon = on;
    };
    ModelLinks::hooks().isDecorationStrip = [] {
        ToolSelectPanel* strip = ToolSelectPanel::Get();
        return strip && strip->isZhuangShi;
    };
}

ToolSelectPanel::IconAtlasSource& AtlasSource() {
    static ToolSelectPanel::IconAtlasSource source;
    return source;
}

std::shared_ptr<Engine::SpriteAtlas> CharacterIconAtlas() {
    // A source that has been set wins outright: even when it returns no atlas, ResMgr is not
    // asked.
    if (AtlasSource()) return AtlasSource()();
    ResMgr* res = ResMgr::Ins();
    return res ? res->charResData().iconSpriteAtlas : nullptr;
}

// The DIY record ("<character>,<step>,<step>...") lists the current DIY step.
bool DiyRecordHasCurrentStep() {
    CanvasController* cc = CanvasController::Ins();
    if (!cc) return false;
    const std::string record = Engine::Prefs::GetString(CanvasController::diyprogress_key, "");
    if (record.empty()) return false;
    const std::string want = std::to_string(cc->curDIYToolIndex);
    size_t start = record.find(',');
    // The text before the first comma is the character and is skipped. Entries are compared whole,
    // so with the record "A,1,12" step 12 is found while step 2 is not.
    while (start != std::string::npos) {
        size_t end = record.find(',', start + 1);
        if (record.substr(start + 1, end == std::string::npos ? std::string::npos : end - start - 1) == want)
            return true;
        start = end;
    }
    return false;
}

// The icons that belong to this opening: every child of `content` but the template and those
// already on their way out.
std::vector<Engine::SceneObject*> LiveIcons(Engine::Transform* content) {
    // The icons are gathered into a list of their own, so a caller can destroy them without
    // walking the children while they change.
    std::vector<Engine::SceneObject*> out;
    if (!content) return out;
    for (int i = 0; i < content->childCount(); ++i) {
        Engine::SceneObject* child = content->GetChild(i)->sceneObject();
        if (child->name() == ToolSelectPanel::kIconTemplateName || child->destroyRequested()) continue;
        out.push_back(child);
    }
    return out;
}

// The strip's heights are laid out for a canvas 1920 units high; on a taller or shorter canvas
// the same heights are kept from the bottom edge.
float BottomOffset(const Engine::Transform* strip) {
    auto* parent = strip ? dynamic_cast<const Engine::RectTransform*>(strip->parent()) : nullptr;
    if (!parent) return 0;
    const float height = parent->rect().height;
    // 960 is half of the 1920 design height. A parent 2160 high gives -120 and one 1600 high gives
    // 160, to be added to a local y; a parent without a height yet gives no shift.
    return height > 0 ? 960.0f - height / 2 : 0;
}

// The frame is taken to be the icon's first child, so the order of children in the icon template
// matters here.
void ShowFrame(Engine::Transform* icon, bool shown) {
    if (!icon || icon->childCount() == 0) return;
    icon->GetChild(0)->sceneObject()->SetActive(shown);
}

}  // namespace

ENGINE_ON_LOAD {
    InstallLinks();
}

// An empty source brings back the atlas from ResMgr's character data.
void ToolSelectPanel::SetIconAtlasSource(IconAtlasSource source) {
    AtlasSource() = std::move(source);
}

void ToolSelectPanel::Describe(Engine::TypeBuilder<ToolSelectPanel>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("iconTemplate", &ToolSelectPanel::iconTemplate)
        .Field("content", &ToolSelectPanel::content)
        .Field("sound", &ToolSelectPanel::sound)
        .Field("GuideFrame", &ToolSelectPanel::GuideFrame)
        .Field("bodyRect", &ToolSelectPanel::bodyRect)
        .Field("imgBg", &ToolSelectPanel::imgBg)
        .Field("imgHandle", &ToolSelectPanel::imgHandle);
}

// The order of the arguments must match the indices 0, 1 and 2 that OnOpen reads. The callback is
// stored only after the manager has opened the strip, so nothing that runs during the opening may
// count on the new one. Returns nullptr, dropping onPick, when there is no manager or it gives no
// strip.
ToolSelectPanel* ToolSelectPanel::Open(const std::vector<std::string>& names, const std::string& stepName,
                                       bool isZhuangShi, std::function<void(int)> onPick) {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) {
        Engine::Log::Error(kModule, "no UIMgr: the style strip cannot open");
        return nullptr;
    }
    ToolSelectPanel* strip =
        mgr->OnOpen<ToolSelectPanel>(Core::Base::UI::UIArgs::Of(names, stepName, isZhuangShi));
    if (strip) strip->callback = std::move(onPick);
    return strip;
}

ToolSelectPanel* ToolSelectPanel::Get() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    return mgr ? mgr->GetUI<ToolSelectPanel>() : nullptr;
}

void ToolSelectPanel::OnInit() {
    BaseUI::OnInit();
    SetIsCache(true);
    // The template's size is kept once here, and each opening starts from it again, so the
    // shrinking done for a long row does not carry over to the next one.
    if (iconTemplate)
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(iconTemplate->transform()))
            iconTemplateSize = rt->sizeDelta();
    // The hooks are normally set when the program loads; this puts them back if they have been
    // cleared since.
    if (!MakeoverLinks::hooks().setToolSelectCanChangeIcon || !ModelLinks::hooks().isDecorationStrip)
        InstallLinks();
}

void ToolSelectPanel::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    static const std::vector<std::string> kNone;
    const auto* given = args.Get<std::vector<std::string>>(0);
    const std::vector<std::string> names = given ? *given : kNone;
    toolName = args.GetString(1);
    const bool* zs = args.Get<bool>(2);
    isZhuangShi = zs && *zs;
    const bool diy = IsDIY();
    // Raised before InitToolAndPos, which captures the new number for its callbacks; work left
    // over from an earlier opening then no longer matches.
    ++openSerial_;

    // In DIY mode the strip's icons sit over the step strip's panel, which has a look of its own.
    if (imgBg) imgBg->SetEnabled(!diy);
    if (imgHandle) imgHandle->SetEnabled(!diy);
    isCanChangeIcon = true;
    lastIconRt = nullptr;
    // Scrolled back to the row's start (the row is anchored at its left edge).
    if (content) content->SetAnchoredPosition({0, content->anchoredPosition().y});
    // The lower-case name serves as the stem of the icon pictures and as part of the preference
    // key that CheckMoveUp reads.
    const std::string prefix = Lower(toolName);
    ObjectExtension::SetShow(transform());
    // DIY's step strip stands up to make room for the style row.
    if (diy)
        if (StepSelectPanel* steps = StepSelectPanel::Get()) steps->FitStyles(true);
    ClearIcons();
    InitToolAndPos(prefix, names, isZhuangShi, unlockList);
}

void ToolSelectPanel::OnClose() {
    unlockList.reset();
    ClearIcons();
    ++openSerial_;  // timers of this opening do nothing now
    // The slide-in may still be running and would pull against the slide-out. The new tween goes
    // into sqUp as well, so that a quick reopening can stop it in the same way.
    if (sqUp) sqUp->Kill();
    sqUp = Engine::Tweens::LocalMoveY(transform(), kHiddenY + BottomOffset(transform()), 0.3f);
    // Its icons go with it: the HUD's button that unlocks them would otherwise stay over the
    // next step (a tool waits beside it in DIY mode).
    MakeoverLinks::HideUnlockAllTool();
    if (StepSelectPanel* steps = StepSelectPanel::Get()) steps->FitStyles(false);
    BaseUI::OnClose();
}

// Both tweens are stopped so that neither goes on after the strip is gone.
void ToolSelectPanel::OnDestroy() {
    if (sq) sq->Kill();
    if (sqUp) sqUp->Kill();
}

void ToolSelectPanel::ClearIcons() {
    allIconObj.clear();
    lastIconRt = nullptr;
    // Goes through the children of the row instead of allIconObj, because a copy lacking its image
    // or its IconMgrUI stays in the row without ever entering that list.
    for (Engine::SceneObject* icon : LiveIcons(content.Get())) {
        icon->SetActive(false);  // out of sight and out of reach at once; gone at the frame's end
        Engine::SceneObject::Destroy(icon);
    }
}

void ToolSelectPanel::UnLockAllTool() {
    for (auto& icon : allIconObj)
        if (icon) icon->HideUnLockImg();
}

// A decoration strip asks for the common atlas first and builds its icons in whichever callback
// comes, with or without the atlas; other strips build theirs at once. The callbacks keep a Ref
// and the opening number: if the strip closes while the load runs, the number moves on, say from 5
// to 6, and the callback holding 5 builds nothing.
void ToolSelectPanel::InitToolAndPos(const std::string& prefix, const std::vector<std::string>& names,
                                     bool zhuangShi, const std::optional<std::vector<std::string>>& unlock) {
    const uint64_t serial = openSerial_;
    const bool diy = IsDIY();
    if (zhuangShi) {
        ResMgr* res = ResMgr::Ins();
        if (res) {
            Engine::Ref<ToolSelectPanel> self(this);
            res->LoadCommonAsset<Engine::SpriteAtlas>(
                kCommonIconAtlas,
                [self, serial, names, prefix, zhuangShi, unlock](std::shared_ptr<Engine::SpriteAtlas> atlas) {
                    if (self && self->openSerial_ == serial)
                        self->InitToolBtn(names, prefix, atlas, zhuangShi, unlock);
                },
                [self, serial, names, prefix, zhuangShi, unlock] {
                    // The packaged copy of the atlas stands in (ResMgr::LoadSprite).
                    Engine::Log::Warning(kModule,
                                         "the common icon atlas did not load; packaged icons are used");
                    if (self && self->openSerial_ == serial)
                        self->InitToolBtn(names, prefix, nullptr, zhuangShi, unlock);
                });
        } else {
            InitToolBtn(names, prefix, nullptr, zhuangShi, unlock);
        }
    } else {
        InitToolBtn(names, prefix, nullptr, zhuangShi, unlock);
    }

    // Slide in from below.
    Engine::Vector3 p = transform()->localPosition();
    const float offset = BottomOffset(transform());
    // Each opening starts from the same height below, wherever a stopped slide had left the strip;
    // x and z are kept.
    transform()->SetLocalPosition({p.x, kEnterY + offset, p.z});
    const bool stepStripMissing =
        !(Core::Mgrs::UIMgr::Ins() && Core::Mgrs::UIMgr::Ins()->GetUI(Core::ScreenType::StepSelectPanel));
    // The strip waits longer in DIY mode while the step strip is not there: it is in place after
    // 1.5 s instead of 0.8 s.
    const float pause = diy && stepStripMissing ? 1.0f : 0.3f;
    if (sqUp) sqUp->Kill();
    Engine::Sequence* up = Engine::Sequence::Create();
    up->AppendInterval(pause)->Append(
        Engine::Tweens::LocalMoveY(transform(), kShownY + offset, 0.5f)->SetEase(Engine::Ease::OutBack));
    up->SetTarget(this);
    sqUp = up;

    Engine::Ref<ToolSelectPanel> self(this);
    // Half a second after the opening, the earlier pick is raised again on a decoration strip. In
    // DIY mode this needs the current step in the saved record; otherwise a return to the tool or
    // a tool index of at least 2. The photo button appears for any DIY strip.
    Engine::Tween::Delay(0.5f, [self, serial, prefix, zhuangShi] {
        if (!self || self->openSerial_ != serial) return;
        CanvasController* cc = CanvasController::Ins();
        if (cc && cc->isDIY) {
            MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::PhotoBtn, true);
            if (zhuangShi && DiyRecordHasCurrentStep()) self->CheckMoveUp(prefix);
        } else if (zhuangShi && (MakeoverLinks::IsReturnTool() || (cc && cc->curToolIndex >= 2))) {
            self->CheckMoveUp(prefix);
        }
    })->SetTarget(this);
}

// Numbers the pictures of ordinary and universal styles separately, using tyCount as the running
// count of universal ones. It must therefore be called once per name, in list order, with tyCount
// starting at 0. For the names "a", "ty1", "b" and the prefix "x" in DIY mode the pictures are
// "x0", "hd_x0" and "x1". A decoration strip outside DIY uses the universal style's own name, from
// the common atlas.
ToolSelectPanel::Picture ToolSelectPanel::PictureFor(const std::string& name, int position,
                                                     const std::string& prefix, bool zhuangShi, bool diy,
                                                     int showHoliday) {
    const bool universal = Contains(name, "ty") || (showHoliday != 0 && Contains(name, "hd"));
    if (!universal) return {prefix + std::to_string(position - tyCount), false};
    ++tyCount;
    if (zhuangShi && !diy) return {name, true};
    return {"hd_" + prefix + std::to_string(tyCount - 1), false};
}

void ToolSelectPanel::InitToolBtn(const std::vector<std::string>& names, const std::string& prefix,
                                  const std::shared_ptr<Engine::SpriteAtlas>& atlas, bool zhuangShi,
                                  const std::optional<std::vector<std::string>>&) {
    // PictureFor counts on from this value, so it has to be back at 0 before the loop.
    tyCount = 0;
    AllCount = static_cast<int>(names.size());
    allIconObj.clear();
    if (!iconTemplate || !content) {
        Engine::Log::Error(kModule, "the strip has no icon template or row");
        return;
    }
    const bool diy = IsDIY();
    const int showHoliday = ShowHoliday();
    ResMgr* res = ResMgr::Ins();
    std::shared_ptr<Engine::SpriteAtlas> charAtlas = CharacterIconAtlas();

    // The row's placement.
    float rowY = diy ? 375.0f : 380.0f;
    if (diy && Engine::UISystem::Current().screenSize().x > 2000 && bodyRect) {
        Engine::Vector2 size = bodyRect->sizeDelta();
        bodyRect->SetSizeDelta({size.x, 800});
        rowY = 340;
    }
    if (auto* parentRt = dynamic_cast<Engine::RectTransform*>(content->parent()))
        parentRt->SetOffsetMax(diy ? Engine::Vector2{0, -100} : Engine::Vector2{0, 0});
    content->SetAnchoredPosition({content->anchoredPosition().x, rowY});

    Engine::Vector2 iconSize = iconTemplateSize;
    if (diy && bodyRect) {
        // Four and a half icons share the width of the body, less 10 units each: a body 1080 wide
        // gives a side of 230.
        const float side = bodyRect->rect().width / 4.5f - 10;
        iconSize = {side, side};
    }

    if (zhuangShi || diy) {
        auto* row = dynamic_cast<Engine::RectTransform*>(content->parent());
        const float width = row ? row->rect().width : 0;
        const int count = static_cast<int>(names.size());
        // DIY's larger icons leave half a fifth one in view: a row that can fit whole at no less
        // than the floor does, so its last icon is not cut with nothing after it.
        const bool fits =
            !diy ||
            (width - 2 * kRowPadding - (count - 1) * kIconSpacing) / std::max(count, 1) >= kIconFitFloor;
        // A width of 0 means there is no measured row to fit into, and the size stays as it is.
        if (width > 0 && fits) {
            const float side = FittedIconSide(width, count, iconSize.x);
            // The height shrinks in the same proportion as the width: 200 by 240 brought down to a
            // side of 150 becomes 150 by 180. The lower bound of 1 prevents a division by zero.
            iconSize = {side, iconSize.y * side / std::max(iconSize.x, 1.0f)};
        }
    }

    for (size_t i = 0; i < names.size(); ++i) {
        const Picture picture =
            PictureFor(names[i], static_cast<int>(i), prefix, zhuangShi, diy, showHoliday);
        std::shared_ptr<Engine::Sprite> sprite;
        if (picture.common) {
            sprite = atlas ? atlas->GetSprite(picture.sprite) : nullptr;
            // Covers both a common atlas that did not load and one that lacks this picture.
            if (!sprite && res) sprite = res->LoadSprite(kCommonIconAtlas, picture.sprite);
        } else if (charAtlas) {
            sprite = charAtlas->GetSprite(picture.sprite);
        }
        // A missing picture is only logged. The icon is still made, so its style can be shown in
        // the row under its own number.
        if (!sprite)
            Engine::Log::Warning(
                kModule, Engine::Log::Cat("no icon picture '", picture.sprite, "' for '", names[i], "'"));

        Engine::SceneObject* copy = Engine::Instantiate(iconTemplate.Get(), content.Get());
        if (!copy) continue;
        // The name is the style's index in the given list. It survives the sorting in
        // OrderAndLock, and CheckMoveUp finds the picked icon by it.
        copy->SetName(std::to_string(i));
        copy->SetActive(true);
        if (auto* rt = dynamic_cast<Engine::RectTransform*>(copy->transform())) rt->SetSizeDelta(iconSize);
        Engine::Transform* imageT = copy->transform()->Find("IconMask/Image");
        if (!imageT) {
            Engine::Log::Warning(
                kModule, Engine::Log::Cat("icon ", i, " has no IconMask/Image: left without a picture"));
            // The copy stays a child of the row but is left out of allIconObj, so it is neither
            // sorted, locked nor placed.
            continue;
        }
        if (auto* image = imageT->sceneObject()->Get<Engine::Image>()) image->SetSprite(sprite);
        IconMgrUI* icon = copy->Get<IconMgrUI>();
        if (!icon) {
            Engine::Log::Warning(kModule, Engine::Log::Cat("icon ", i, " has no IconMgrUI"));
            continue;
        }
        icon->OnInit();
        allIconObj.emplace_back(icon);
    }

    OrderAndLock(diy, showHoliday);
    LayOutRow(iconSize);
    MakeoverLinks::ShowUnlockAllTool();
}

// Settles the order of the icons and gives each its final position, counted from 0, for the lock
// check. DIY keeps the order of the names. Otherwise higher match levels come first, with equal
// ones in their given order, and holiday icons follow the matching ones when showHoliday is 1.
void ToolSelectPanel::OrderAndLock(bool diy, int showHoliday) {
    // The code below uses the icons without checking them, so empty handles have to go first.
    std::erase_if(allIconObj, [](const Engine::Ref<IconMgrUI>& icon) { return !icon; });
    if (diy) {
        for (size_t k = 0; k < allIconObj.size(); ++k) allIconObj[k]->AdLockStateCheck(static_cast<int>(k));
        return;
    }
    std::stable_sort(allIconObj.begin(), allIconObj.end(),
                     [](const Engine::Ref<IconMgrUI>& a, const Engine::Ref<IconMgrUI>& b) {
                         return a->MatchLevel > b->MatchLevel;
                     });
    // Moving each icon to the end in turn makes the children follow the sorted list, behind the
    // template and any old icons still waiting to be destroyed.
    for (auto& icon : allIconObj) icon->transform()->SetAsLastSibling();
    if (allIconObj.empty()) return;

    // The icons now sit, sorted, at the end of the row, from `first` on.
    int first = allIconObj.front()->transform()->GetSiblingIndex();
    if (showHoliday == 1) {
        int matched = 0;
        for (auto& icon : allIconObj) matched += icon->MatchLevel > 0 ? 1 : 0;
        // Holiday icons go right after the matching ones, keeping their own order.
        int slot = first + matched;
        for (auto& icon : std::vector<Engine::Ref<IconMgrUI>>(allIconObj))
            if (Contains(icon->IconName(), "hd")) icon->transform()->SetSiblingIndex(slot++);
        // The moves changed only the children. The list is brought into the same order because
        // LayOutRow places the icons by the list.
        std::stable_sort(allIconObj.begin(), allIconObj.end(),
                         [](const Engine::Ref<IconMgrUI>& a, const Engine::Ref<IconMgrUI>& b) {
                             return a->transform()->GetSiblingIndex() < b->transform()->GetSiblingIndex();
                         });
    }
    // Read again, as another icon may be at the front after the holiday moves.
    first = allIconObj.front()->transform()->GetSiblingIndex();
    for (auto& icon : allIconObj) icon->AdLockStateCheck(icon->transform()->GetSiblingIndex() - first);
}

// Raises the icon of the style saved for this character and step, shows its frame and hides its
// lock. Nothing happens when no choice is saved or no icon bears its number.
void ToolSelectPanel::CheckMoveUp(const std::string& prefix) {
    CanvasController* cc = CanvasController::Ins();
    if (!cc || !content) return;
    std::string character = cc->curCharacterName;
    // The name of the character object on stage takes precedence over the stored name in the key.
    if (cc->curCharacterT) character = cc->curCharacterT->sceneObject()->name();
    int v = Engine::Prefs::GetInt(character + "_" + prefix + "_", -1);
    if (v == -1) return;
    if (ShowHoliday() == 1) {
        const int c = static_cast<int>(LiveIcons(content.Get()).size()) + 1;  // the template counts
        const int h = ToolBase::Ins() ? ToolBase::Ins()->hdCount : 0;
        // The saved number counts the ordinary styles first and the holiday ones after them, while
        // the list has the holiday ones at its head. With 10 icons, 3 of them holiday, c is 11 and
        // 7 are ordinary: a saved 2 becomes 5, and a saved 8 becomes 1.
        if (v < c - h - 1)
            v += h;
        else
            v += h - c + 1;
    }
    if (v < 0) return;
    for (Engine::SceneObject* icon : LiveIcons(content.Get())) {
        // Matched by name and not by place, since sorting may have moved the icon away from its
        // index.
        if (icon->name() != std::to_string(v)) continue;
        auto* rt = dynamic_cast<Engine::RectTransform*>(icon->transform());
        if (!rt) return;
        Engine::Tweens::AnchorPosY(rt, kIconRaisedY, 0.3f)->SetEase(Engine::Ease::OutBack);
        ShowFrame(rt, true);
        if (Engine::Transform* lock = rt->Find("LockIcon")) lock->sceneObject()->SetActive(false);
        lastIconRt = rt;
        return;
    }
}

// The side at which count icons fill the row exactly, never above the given side and not below the
// floor. With a padding of 20 and a spacing of 10, for example, five icons in a row 1000 wide come
// to (1000 - 40 - 40) / 5 = 184. At the floor a long row stays wider than its view.
float ToolSelectPanel::FittedIconSide(float rowWidth, int count, float side) {
    if (count <= 0) return side;
    const float fits = (rowWidth - 2 * kRowPadding - (count - 1) * kIconSpacing) / count;
    // The floor is lowered to side when side is smaller, because clamp requires its lower bound
    // not to exceed the upper one.
    return std::clamp(fits, std::min(kIconFitFloor, side), side);
}

// Places the icons from left to right in list order and sizes the row to hold them. With a padding
// of 20, a spacing of 10 and three icons 100 wide, they are put at 70, 180 and 290 and the row
// becomes 360 wide. Each icon keeps its height.
void ToolSelectPanel::LayOutRow(Engine::Vector2 iconSize) {
    if (!content) return;
    float x = kRowPadding;
    for (auto& icon : allIconObj) {
        auto* rt = icon ? icon->curIconRt.Get() : nullptr;
        // An icon without a rect takes up no room, so it leaves no gap.
        if (!rt) continue;
        rt->SetAnchoredPosition({x + iconSize.x / 2, rt->anchoredPosition().y});
        x += iconSize.x + kIconSpacing;
    }
    // x already includes a spacing after the last icon, which is taken off before the right-hand
    // padding is added.
    const float width = allIconObj.empty() ? 0 : x - kIconSpacing + kRowPadding;
    content->SetSizeDelta({width, content->sizeDelta().y});
}
