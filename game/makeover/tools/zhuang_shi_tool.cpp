/*
 * Handles dressing up with ready-made parts: movable face stickers, of which several can show, or
 * a category such as hair or clothes, where one variant shows at a time. InitTool prepares the
 * stage and requests the atlas, BuildStrip opens the strip, and OnSelectCallback sends each pick
 * to PickSticker or PickToggle. For stickers, Update handles presses and FixedUpdate does the
 * dragging, linked by mbspObj and DragOffset. An active frame marks the selected sticker, the only
 * one that can be dragged. The finish functions are registered as callbacks that don't hold the
 * tool.
 */
#include "game/makeover/tools/zhuang_shi_tool.h"

#include <algorithm>
#include <cctype>

#include "engine/anim/sequence.h"
#include "engine/anim/transform_tweens.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/physics/collider2d.h"
#include "engine/physics/physics2d.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "game/core/audio_manager.h"
#include "game/core/character_desc_model.h"
#include "game/core/links/makeover_links.h"
#include "game/core/res_mgr.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_pointer.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/style_pick.h"
#include "game/makeover/tools/tool_kit.h"
#include "game/makeover/wink_mgr.h"

ENGINE_COMPONENT(ZhuangShiTool, "ZhuangShiTool")
ENGINE_COMPONENT(MBZhuangShiTool, "MBZhuangShiTool")

namespace {

constexpr const char* kModule = "ZhuangShiTool";
constexpr const char* kStickerParent = "mianbu";
constexpr const char* kRestArea = "face";
constexpr const char* kDelete = "delete";

// Matches anywhere in the name and is case-sensitive.
bool Contains(const std::string& s, const char* part) {
    return s.find(part) != std::string::npos;
}

// A sticker's frame is by convention its first child; null means that it has not been framed yet.
Engine::SceneObject* FrameOf(Engine::SceneObject* sticker) {
    if (!sticker || sticker->transform()->childCount() == 0) return nullptr;
    return sticker->transform()->GetChild(0)->sceneObject();
}

// Stickers are recognised by their parent's name. The face area sits under the same parent and is
// excluded, or a press on it would count as a sticker.
bool IsSticker(const Engine::SceneObject* o) {
    const Engine::Transform* parent = o ? o->transform()->parent() : nullptr;
    return parent && parent->sceneObject()->name() == kStickerParent && o->name() != kRestArea;
}

Engine::Vector2 BoundsSize(const Engine::SpriteRenderer* r) {
    if (!r) return {0, 0};
    const Engine::Rect b = r->bounds();
    return {b.width, b.height};
}

}  // namespace

void ZhuangShiTool::Describe(Engine::TypeBuilder<ZhuangShiTool>& t) {
    t.Base<ToolBase>()
        .Field("dressing", &ZhuangShiTool::dressing)
        .Enum<DressingTool>({{"mianbuzhuangshi", DressingTool::mianbuzhuangshi},
                             {"toufa", DressingTool::toufa},
                             {"toushi", DressingTool::toushi},
                             {"erhuan", DressingTool::erhuan},
                             {"yanjing", DressingTool::yanjing},
                             {"xianglian", DressingTool::xianglian},
                             {"yifu", DressingTool::yifu},
                             {"mianwen", DressingTool::mianwen}})
        .Field("name", &ZhuangShiTool::name)
        .Field("GuideFrame", &ZhuangShiTool::GuideFrame);
}

void MBZhuangShiTool::Describe(Engine::TypeBuilder<MBZhuangShiTool>& t) {
    t.Base<ToolBase>();
}

// FrameSticker puts this component on each sticker it frames. Once the step is finished it
// switches the frame off, so no selection mark stays on the face.
void MBZhuangShiTool::Update() {
    if (!ToolBase::MianBuZhuangShiFinished()) return;
    if (Engine::SceneObject* frame = FrameOf(sceneObject()); frame && frame->activeSelf())
        frame->SetActive(false);
}

// ---- start -------------------------------------------------------------------------------------

void ZhuangShiTool::InitTool(const ToolInfo* info) {
    ToolBase::InitTool(nullptr);
    (void)info;
    // Also the area that dropped stickers are tested against; without it they can be left at any
    // place.
    face = layer ? layer->LoadLayerObject("mianbu/face") : nullptr;
    // BuildStrip counts again from zero, and the index conversions use the result.
    hdCount = 0;
    CanvasController* controller = CanvasController::Ins();
    if (controller) controller->curToolIndex += 1;  // the step counts as done at once
    if (ToolKit::MainMode()) {
        MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::NextToolBtn, true);
        MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::DiyTitleUi, false);
    } else if (dressing == DressingTool::mianbuzhuangshi) {
        // DIY: the stickers were set when their step was left; coming back, they move again.
        SetMianBuZhuangShiFinished(false);
    }
    // No tween is started when the stage is already at the origin.
    if (Engine::Transform* stage = ToolKit::Stage(); stage && stage->position() != Engine::Vector3{0, 0, 0})
        ToolKit::OwnMove(*this, stage, {0, 0, 0}, 0.5f);
    // Stickers are placed at full scale; the other categories use 0.7, which shows more of the
    // figure.
    FocusResize(dressing == DressingTool::mianbuzhuangshi ? 1.0f : 0.7f, 1, nullptr);
    InitObjSprite();
    // Shared with the strip, so a count left from an earlier visit must not carry over.
    ToolSelectPanel::mbzsNum = 0;
    VivoZa::Scripts::WinkMgr::Ins().StartWink();
}

// Loading may finish after the tool is gone, so the callback holds a weak reference and does
// nothing then. A missing manager or a failed load still builds the strip, with a null atlas.
void ZhuangShiTool::InitObjSprite() {
    Engine::Ref<ZhuangShiTool> self(this);
    auto build = [self](std::shared_ptr<Engine::SpriteAtlas> atlas) {
        if (ZhuangShiTool* tool = self.Get()) tool->BuildStrip(atlas);
    };
    ResMgr* res = ResMgr::Ins();
    if (!res) {
        build(nullptr);
        return;
    }
    // Without the shared atlas the items keep their own pictures.
    res->LoadCommonAsset<Engine::SpriteAtlas>("Common", build, [build] { build(nullptr); });
}

// Null slots stay in the list so that a position in it is the variant number; callers have to
// check for null. The list is gathered again on each call and therefore follows the current
// binding.
std::vector<Engine::SpriteRenderer*> ZhuangShiTool::Variants() const {
    std::vector<Engine::SpriteRenderer*> out;
    if (!layer) return out;
    const TargetLayer::SlotArray* array = nullptr;
    switch (dressing) {
        case DressingTool::mianbuzhuangshi:
            array = &layer->mianbuzhuangshi;
            break;
        case DressingTool::toufa:
            array = &layer->toufa;
            break;
        case DressingTool::toushi:
            array = &layer->toushi;
            break;
        case DressingTool::erhuan:
            array = &layer->erhuan;
            break;
        case DressingTool::yanjing:
            array = &layer->yanjing;
            break;
        case DressingTool::xianglian:
            array = &layer->xianglian;
            break;
        case DressingTool::yifu:
            array = &layer->yifu;
            break;
        // This category has no slot array: its renderers are loaded one by one from the character
        // description, and the list is empty without one.
        case DressingTool::mianwen: {
            CanvasController* controller = CanvasController::Ins();
            const CharacterDescModel* desc = controller ? controller->charDescModel.get() : nullptr;
            if (desc && desc->mianwen)
                for (int i = 0; i < static_cast<int>(desc->mianwen->size()); ++i)
                    out.push_back(layer->LoadSpriteRenderer(&*desc->mianwen, i));
            return out;
        }
    }
    for (const auto& slot : *array) out.push_back(slot.Get());
    return out;
}

// The part of the key under which PickToggle stores its choice. Stickers have none because their
// picks don't go through StoreVariant.
std::string ZhuangShiTool::CategoryKey() const {
    switch (dressing) {
        case DressingTool::toufa:
            return "_toufa_";
        case DressingTool::toushi:
            return "_toushi_";
        case DressingTool::erhuan:
            return "_erhuan_";
        case DressingTool::yanjing:
            return "_yanjing_";
        case DressingTool::xianglian:
            return "_xianglian_";
        case DressingTool::yifu:
            return "_yifu_";
        case DressingTool::mianwen:
            return "_mianwen_";
        case DressingTool::mianbuzhuangshi:
            break;
    }
    return "";
}

void ZhuangShiTool::BuildStrip(const std::shared_ptr<Engine::SpriteAtlas>& atlas) {
    // Guards against a second atlas callback, which would count the hd variants twice and open
    // another strip.
    if (stripBuilt_) return;
    stripBuilt_ = true;
    const char* hint = "ID_144";
    if (dressing == DressingTool::toufa) hint = "ID_142";
    if (dressing == DressingTool::yifu) hint = "ID_143";
    if (dressing == DressingTool::mianbuzhuangshi) {
        if (Engine::SceneObject* area = face.Get()) area->SetActive(true);
        // The callback captures the area alone, so it can still run after the tool has been
        // destroyed. If the area is gone too, FinishStickers looks it up again.
        Engine::Ref<Engine::SceneObject> area(face.Get());
        MakeoverLinks::SetMbFinishCallback([area] { FinishStickers(area.Get()); });
    }
    if (dressing == DressingTool::yifu) {
        MakeoverLinks::SetZsFinishCallback([] { FinishClothes(); });
    }
    ToolKit::OpenStepHint(hint);

    const bool main = ToolKit::MainMode();
    const int showHoliday = StylePick::ShowHoliday();
    toolNames.clear();
    // Swaps in the atlas sprite that has the same name as the object; with no atlas or no such
    // sprite the renderer keeps its picture.
    auto fromAtlas = [&atlas](Engine::SpriteRenderer* r) {
        if (!r || !atlas) return;
        if (std::shared_ptr<Engine::Sprite> s = atlas->GetSprite(r->sceneObject()->name())) r->SetSprite(s);
    };
    for (Engine::SpriteRenderer* r : Variants()) {
        if (!r) continue;
        const std::string& objectName = r->sceneObject()->name();
        toolNames.push_back(objectName);
        // A hair variant can have a second renderer as its first child, which has to change along
        // with it.
        Engine::SpriteRenderer* child = nullptr;
        if (dressing == DressingTool::toufa && r->transform()->childCount() > 0)
            child = r->transform()->GetChild(0)->sceneObject()->Get<Engine::SpriteRenderer>();
        if (main && Contains(objectName, "ty")) {
            fromAtlas(r);
            fromAtlas(child);
        }
        if (main && Contains(objectName, "hd")) {
            // The variant's own picture is replaced only in holiday modes 1 and 2, its child's in
            // any mode.
            if (showHoliday == 1 || showHoliday == 2) fromAtlas(r);
            fromAtlas(child);
        }
        // Counted outside main mode as well, since the conversion between strip positions and
        // variants needs the number in both.
        if (Contains(objectName, "hd")) ++hdCount;
    }
    HDClose(toolNames);
    toolNames = IconSort(toolNames);
    ToolSelectPanel::Open(toolNames, objectName(), true,
                          ToolKit::BoundPick(this, &ZhuangShiTool::OnSelectCallback));
}

// ---- picks -------------------------------------------------------------------------------------

int ZhuangShiTool::VariantFor(int index) const {
    // Turns a strip position into a variant number; the two can differ because holiday variants
    // may be moved within the strip.
    return StylePick::VariantIndex(index, hdCount, static_cast<int>(Variants().size()),
                                   StylePick::ShowHoliday());
}

// The way back, from variant to strip position. In holiday mode 1 the last hdCount variants come
// first: with 10 variants and hdCount 3, variant 0 is at 3, variant 6 at 9, and variant 7 gives
// 10, which wraps to 0. In other modes the numbers are equal.
int ZhuangShiTool::StripPosition(int v) const {
    const int count = static_cast<int>(Variants().size());
    if (StylePick::ShowHoliday() != 1 || hdCount <= 0 || count <= 0) return v;
    const int p = v + hdCount;
    return p < count ? p : p - count;
}

void ZhuangShiTool::OnSelectCallback(int index) {
    if (Engine::Transform* root = layer ? layer->root() : nullptr) {
        // Stores the strip position as picked, not the variant number that PickToggle stores.
        Engine::Prefs::SetInt(root->sceneObject()->name() + "_" + name + "_", index);
        Engine::Prefs::Save();
    }
    // The base version is called on purpose: this class's own InitTool would advance curToolIndex
    // and request the strip again with each pick.
    ToolBase::InitTool(nullptr);
    const int v = VariantFor(index);
    if (dressing == DressingTool::mianbuzhuangshi)
        PickSticker(v);
    else
        PickToggle(v);
}

void ZhuangShiTool::ObjectsDeActive() {
    for (auto& r : OpenedSprites) ToolKit::SetShown(r.Get(), false);
    OpenedSprites.clear();
}

// Picking the shown variant takes it off; picking another replaces it. Either way at most one
// variant of the category stays visible.
void ZhuangShiTool::PickToggle(int v) {
    std::vector<Engine::SpriteRenderer*> variants = Variants();
    if (v < 0 || v >= static_cast<int>(variants.size()) || !variants[v]) {
        Engine::Log::Warning(kModule, Engine::Log::Cat(objectName(), ": no variant ", v));
        return;
    }
    Engine::SpriteRenderer* bare = nullptr;
    if (layer && dressing == DressingTool::toufa) bare = layer->toufaoriginal.Get();
    if (layer && dressing == DressingTool::yifu) bare = layer->yifuoriginal.Get();
    // The bare hair or clothes layer gives way to a variant and comes back only when the choice is
    // taken off. For other categories it is null.
    ToolKit::SetShown(bare, false);
    Engine::SpriteRenderer* chosen = variants[v];
    if (ToolKit::IsShown(chosen)) {
        ToolKit::SetShown(chosen, false);
        // -1 records that nothing is worn.
        StylePick::StoreVariant(CategoryKey(), -1);
        ToolKit::SetShown(bare, true);
        return;
    }
    // Hides what earlier picks recorded, then every current variant, so that one shown without
    // being recorded here, such as a restored choice, goes too.
    ObjectsDeActive();
    for (Engine::SpriteRenderer* r : variants) ToolKit::SetShown(r, false);
    ToolKit::SetShown(chosen, true);
    StylePick::StoreVariant(CategoryKey(), v);
    OpenedSprites.emplace_back(chosen);
}

// Unlike PickToggle this leaves the other stickers on the face. A second pick of a shown one
// removes it.
void ZhuangShiTool::PickSticker(int v) {
    std::vector<Engine::SpriteRenderer*> stickers = Variants();
    if (v < 0 || v >= static_cast<int>(stickers.size()) || !stickers[v]) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("no face sticker ", v));
        return;
    }
    Engine::SpriteRenderer* sticker = stickers[v];
    if (ToolKit::IsShown(sticker)) {
        ToolKit::SetShown(sticker, false);  // the strip counts it down
        return;
    }
    ToolKit::SetShown(sticker, true);
    // The frame is built on first use and kept, so later picks only switch it on. It has to exist
    // before SelectSticker can activate it.
    if (sticker->transform()->childCount() == 0) FrameSticker(sticker);
    SelectSticker(sticker->sceneObject());
    Engine::Vector3 at = sticker->transform()->position();
    // A newly shown sticker starts at the world centre, wherever it was left before, and keeps its
    // depth.
    sticker->transform()->SetPosition({0, 0, at.z});
    if (ToolSelectPanel::mbzsNum < kMaxStickers) ++ToolSelectPanel::mbzsNum;
}

// Builds the selection frame with its delete button as a child of the sticker, so both follow it
// when dragged.
void ZhuangShiTool::FrameSticker(Engine::SpriteRenderer* sticker) {
    Engine::SceneObject* source = GuideFrame.Get();
    if (!source) {
        Engine::Log::Warning(kModule, "no sticker frame in the template");
        return;
    }
    Engine::SceneObject* frame = Engine::Instantiate(source, sticker->transform());
    if (!frame) return;
    frame->SetName("GuideFrame");
    frame->transform()->SetLocalPosition({0, 0, 0});
    frame->transform()->SetLocalScale({1, 1, 1});
    const Engine::Vector2 size = BoundsSize(sticker);
    // A margin of 20 percent, but at least 1 unit per side: a 2 by 0.5 sticker gets a 2.4 by 1
    // frame.
    const float W = std::max(1.2f * size.x, 1.0f), H = std::max(1.2f * size.y, 1.0f);
    if (auto* r = frame->Get<Engine::SpriteRenderer>()) {
        // The frame draws just above its sticker and the delete button above the frame.
        r->SetSortingOrder(sticker->sortingOrder() + 1);
        // Sliced drawing stretches the middle of the sprite and leaves its corners unscaled, so
        // frames of different sizes have equally thick borders.
        r->SetDrawMode(Engine::SpriteDrawMode::Sliced);
        r->SetSize({W, H});
    }
    if (Engine::Transform* del = frame->transform()->Find(kDelete)) {
        // The button grows only slowly with the frame: a width of 2.4 gives a side of about 0.77,
        // a width of 7 gives 1.1. The scale below divides by the sprite's own size to reach that
        // side, and a zero size skips the division.
        const float side = W / 14 + 0.6f;
        if (auto* r = del->sceneObject()->Get<Engine::SpriteRenderer>()) {
            r->SetSortingOrder(sticker->sortingOrder() + 2);
            const Engine::Vector2 own = r->sprite() ? r->sprite()->size() : Engine::Vector2{1, 1};
            del->SetLocalScale({own.x > 0 ? side / own.x : side, own.y > 0 ? side / own.y : side, 1});
        }
        del->SetLocalPosition({W / 2, H / 2, -0.1f});  // in front of the sticker for the press test
    }
    frame->SetActive(true);
    // Added once per sticker; it needs no more than the layer to follow the finish flag.
    if (!sticker->sceneObject()->Get<MBZhuangShiTool>()) {
        sticker->sceneObject()->Add<MBZhuangShiTool>()->layer = layer;
    }
}

// Switches off every frame before activating one, so a single sticker is selected. A sticker
// without a frame leaves none selected.
void ZhuangShiTool::SelectSticker(Engine::SceneObject* sticker) {
    for (Engine::SpriteRenderer* other : Variants())
        if (Engine::SceneObject* frame = other ? FrameOf(other->sceneObject()) : nullptr)
            frame->SetActive(false);
    if (Engine::SceneObject* frame = FrameOf(sticker)) frame->SetActive(true);
}

// Fades the frame and its delete button together and keeps their colours. The sticker itself is
// not touched.
void ZhuangShiTool::SetFrameAlpha(Engine::SceneObject* sticker, float alpha) {
    Engine::SceneObject* frame = FrameOf(sticker);
    if (!frame) return;
    for (Engine::SceneObject* o :
         {frame, frame->transform()->Find(kDelete) ? frame->transform()->Find(kDelete)->sceneObject()
                                                   : static_cast<Engine::SceneObject*>(nullptr)}) {
        if (!o) continue;
        if (auto* r = o->Get<Engine::SpriteRenderer>()) {
            Engine::Color c = r->color();
            c.a = alpha;
            r->SetColor(c);
        }
    }
}

// ---- stickers ----------------------------------------------------------------------------------

std::optional<int> ZhuangShiTool::StickerNumber(const std::string& objectName) {
    // Reads the last two characters as a decimal number: a name ending in 07 gives 7. A shorter
    // name or a non-digit in either place gives no number.
    if (objectName.size() < 2) return std::nullopt;
    const char a = objectName[objectName.size() - 2], b = objectName[objectName.size() - 1];
    if (!std::isdigit(static_cast<unsigned char>(a)) || !std::isdigit(static_cast<unsigned char>(b)))
        return std::nullopt;
    return (a - '0') * 10 + (b - '0');
}

bool ZhuangShiTool::OutsideFace(Engine::Vector3 p, Engine::Vector2 size, Engine::Vector3 faceLocal,
                                Engine::Vector3 faceScale) {
    // A sticker is outside only when its whole box has left the area. With a 2 by 1 sticker, face
    // scale 6 by 8 and face y 1, the limits are x from -4 to 4 and y from -3.5 to 5.5; a centre
    // exactly on a limit is still inside.
    const float halfW = size.x / 2 + faceScale.x / 2;
    return p.x > halfW || p.x < -halfW || p.y > size.y / 2 + faceLocal.y + faceScale.y / 2 ||
           p.y < faceLocal.y - faceScale.y / 2 - size.y / 2;
}

// Removes a sticker by pressing its strip icon in code, so the removal takes the same path as a
// pick and the strip's count stays right. Nothing happens while the strip is locked.
void ZhuangShiTool::DeleteSticker(Engine::SceneObject* sticker) {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    if (!strip || !strip->isCanChangeIcon || !sticker) return;
    std::optional<int> number = StickerNumber(sticker->name());
    if (!number || *number < 1) {
        Engine::Log::Warning(kModule, "a sticker without a number cannot be removed: " + sticker->name());
        return;
    }
    // Names count from 1 and variants from 0, and icons are named by strip position. Number 07 is
    // variant 6; in holiday mode 1 with 10 variants and hdCount 3 its icon is "9".
    const std::string icon = std::to_string(StripPosition(*number - 1));
    for (auto& item : strip->allIconObj) {
        if (!item || item->objectName() != icon) continue;
        // Locked before the icon is triggered, so another press on the button cannot pass the
        // check above in the meantime.
        strip->isCanChangeIcon = false;
        item->SelectTool(icon, true);
        return;
    }
    Engine::Log::Warning(kModule, "no strip icon " + icon + " for " + sticker->name());
}

void ZhuangShiTool::Update() {
    // Other categories have nothing to drag, and after the finish the stickers stay where they
    // are.
    if (dressing != DressingTool::mianbuzhuangshi || MianBuZhuangShiFinished()) return;
    if (ToolPointer::Down()) {
        const Engine::Vector3 p = ToolPointer::WorldPoint();
        Engine::Collider2D* hit = Engine::Physics2D::OverlapPoint({p.x, p.y});
        Engine::SceneObject* o = hit ? hit->sceneObject() : nullptr;
        if (!o) return;
        // The button is a child of the frame and the frame a child of the sticker, hence two steps
        // up.
        if (o->name() == kDelete) {
            Engine::Transform* frame = o->transform()->parent();
            // A button outside that hierarchy yields null, which DeleteSticker ignores.
            Engine::Transform* sticker = frame ? frame->parent() : nullptr;
            DeleteSticker(sticker ? sticker->sceneObject() : nullptr);
        } else if (IsSticker(o) && FrameOf(o) && FrameOf(o)->activeSelf()) {
            const Engine::Vector3 at = o->transform()->position();
            // Keeps the grabbed point under the finger: a sticker at (2, 1) pressed at (1.5, 1)
            // gets the offset (0.5, 0). Without it the sticker's centre would jump to the pointer.
            DragOffset = at - Engine::Vector3{p.x, p.y, at.z};
            DragOffset.z = 0;
            mbspObj = o->transform();
        }
    }
    if (ToolPointer::Up()) {
        const Engine::Vector3 p = ToolPointer::WorldPoint();
        Engine::Collider2D* hit = Engine::Physics2D::OverlapPoint({p.x, p.y});
        // Selection happens on release, so an unselected sticker takes one tap to select and a
        // second press to drag.
        if (Engine::SceneObject* o = hit ? hit->sceneObject() : nullptr; o && IsSticker(o)) SelectSticker(o);
    }
}

// Moves the sticker that Update has grabbed and settles it on release. While the finger is down
// but the frame is off, neither branch runs and the sticker stays grabbed.
void ZhuangShiTool::FixedUpdate() {
    Engine::Transform* sticker = mbspObj.Get();
    if (!sticker) return;
    Engine::SceneObject* frame = FrameOf(sticker->sceneObject());
    if (ToolPointer::Held() && frame && frame->activeSelf()) {
        const float z = sticker->position().z;
        // The pointer is projected to the sticker's depth, and z is restored afterwards so that
        // dragging never changes the draw depth.
        Engine::Vector3 at = ToolPointer::WorldPoint(z, sticker->position()) + DragOffset;
        at.z = z;
        sticker->SetPosition(at);
        SetFrameAlpha(sticker->sceneObject(), kFadedAlpha);
        return;
    }
    if (!ToolPointer::Held()) {
        Engine::SceneObject* area = face.Get();
        const Engine::Vector2 size = BoundsSize(sticker->sceneObject()->Get<Engine::SpriteRenderer>());
        // The sticker and the face share a parent, so their local positions can be compared.
        if (area && OutsideFace(sticker->localPosition(), size, area->transform()->localPosition(),
                                area->transform()->localScale())) {
            const Engine::Vector3 at = sticker->position();
            // A sticker dropped off the face goes back to the centre instead of getting lost
            // outside the view.
            sticker->SetPosition({0, 0, at.z});
        }
        SetFrameAlpha(sticker->sceneObject(), 1);
        mbspObj.Reset();
    }
}

// ---- finish ------------------------------------------------------------------------------------

void ZhuangShiTool::MianBuZhuangShiFinish() {
    FinishStickers(face.Get());
}

void ZhuangShiTool::YiFuFinish() {
    FinishClothes();
}

// Static, so it works without the tool. Setting the flag ends Update's input handling and makes
// each MBZhuangShiTool hide its frame.
void ZhuangShiTool::FinishStickers(Engine::SceneObject* area) {
    VivoZa::Scripts::WinkMgr::Ins().StopWink();
    SetMianBuZhuangShiFinished(true);
    // The area passed in may be gone by now; the global layer is then asked for the same path.
    if (!area) {
        CanvasController* controller = CanvasController::Ins();
        if (controller && controller->globalLayer)
            area = controller->globalLayer->LoadLayerObject("mianbu/face");
    }
    if (area) area->SetActive(false);
}

void ZhuangShiTool::FinishClothes() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller) return;
    // Progress is saved and the event logged while the indices still describe the level just
    // finished.
    controller->SaveProgress();
    // The logged step counts from 1: level index 0 is sent as step 1.
    MakeoverLinks::LogCustomEvent("over", {{"role", controller->curCharacterName},
                                           {"num", controller->curCharacterIndex},
                                           {"step", controller->curLevelIndex + 1}});
    if (AudioManager* audio = AudioManager::Ins()) audio->PlaySound(controller->finishBGM);
    // The next level starts at its first tool. Both indices change last because the calls above
    // read the old values.
    controller->curToolIndex = 0;
    controller->curLevelIndex += 1;
}
