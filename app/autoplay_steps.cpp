/*
 * Plays makeover steps by feeding pointer events to Engine::InputFeed. The Make functions turn a
 * running tool's object into a player, or null where it does not fit, and the player advances by
 * one Step() a frame, so its waits are counted in calls. A touch is pressed in one call and lifted
 * in a later one. BlendPlayer and ReturnPickPlayer take a StepMark when they are made, so make
 * them while their step is current. PagePeeler takes no mark: it looks for a waiting page afresh
 * on each call.
 */
#include "app/autoplay_steps.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "app/autoplay_tools.h"
#include "engine/anim/page_curl.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "game/makeover/canvas_controller.h"
#include "engine/io/prefs.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/makeover/progress_record.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/mian_mo_tool.h"
#include "game/makeover/tools/zhe_xia_blender_tool.h"
#include "game/makeover/tools/zhuang_shi_tool.h"
#include "game/screens/main_ui.h"

namespace AutoplaySteps {
namespace {

constexpr const char* kModule = "AutoplayTools";

// Goes through the main camera, so it answers nullopt while there is none; most callers then try
// again on a later frame.
std::optional<Engine::Vector2> ToScreen(Engine::Vector3 world) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    return camera->WorldToScreenPoint(world).xy();
}

// A finger: down on one frame, moved, up on a later one.
class Finger {
  public:
    void Down(Engine::Vector2 at) {
        Engine::InputFeed::PointerDown(at.x, at.y);
        at_ = at;
    }
    void Move(Engine::Vector2 at) {
        Engine::InputFeed::PointerMove(at.x, at.y);
        at_ = at;
    }
    // Lifts at the last point pressed or moved to. With no finger down it does nothing, so an exit
    // path may call it without asking held() first.
    void Up() {
        if (!at_) return;
        Engine::InputFeed::PointerUp(at_->x, at_->y);
        at_.reset();
    }
    bool held() const { return at_.has_value(); }

  private:
    std::optional<Engine::Vector2> at_;
};

bool InDiy() {
    CanvasController* c = CanvasController::Ins();
    return c && c->isDIY;
}

}  // namespace

std::optional<Engine::Vector2> FreeIcon(const std::string& who, size_t skip, std::string* picked) {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    // The strip must be open for this very step and be taking picks; a strip left open for another
    // tool would send the tap to the wrong step.
    if (!strip || !strip->activeSelf() || strip->toolName != who || !strip->isCanChangeIcon)
        return std::nullopt;
    std::optional<Engine::Vector2> found;
    size_t seen = 0;
    for (const auto& icon : strip->allIconObj) {
        if (!icon || icon->IsLocked() || !icon->imageBtn) continue;
        std::optional<Engine::Vector2> at = AutoplayTools::UiCentre(icon->imageBtn->sceneObject());
        if (!at) continue;
        found = at;
        if (picked) *picked = icon->sceneObject()->name();
        // Icons skipped above do not count towards `skip`. With three free icons and skip 1, the
        // first leaves `seen` at 1 and the second breaks the loop; with a single free icon the
        // loop runs out and `found` still holds that one.
        if (seen++ == skip) break;
    }
    return found;
}

namespace {

// Puts the finger down and leaves the lift to the player's next Step(). While the button is
// missing or hidden nothing is pressed, so callers read finger.held() to learn whether a tap
// began.
void TapNextTool(Finger& finger) {
    auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
    Engine::SceneObject* next = hud && hud->nextToolBtn ? hud->nextToolBtn->sceneObject() : nullptr;
    if (!next || !VivoZa::Scripts::UI::MainUI::IsShown(next)) return;
    if (std::optional<Engine::Vector2> at = AutoplayTools::UiCentre(next)) finger.Down(*at);
}

// The face sticker shown with its frame (the one just placed), or null.
Engine::SpriteRenderer* FramedSticker() {
    CanvasController* c = CanvasController::Ins();
    if (!c || !c->globalLayer) return nullptr;
    for (const auto& sticker : c->globalLayer->mianbuzhuangshi) {
        Engine::SpriteRenderer* r = sticker.Get();
        // A sticker without children has no frame, and the child count has to be checked before
        // GetChild(0) is asked for on the next line.
        if (!r || !r->sceneObject()->activeInHierarchy() || r->transform()->childCount() == 0) continue;
        if (r->transform()->GetChild(0)->sceneObject()->activeSelf()) return r;
    }
    return nullptr;
}

// Timing is counted from pickedAt_. For a face sticker picked on frame 10, the drag presses on
// frame 41, moves on 42 to 61 and lifts on 62; the delete tap comes on frame 101, and the second
// pick from frame 162 on. Shortening one wait can make it run into the gesture before it.
class DecorationPlayer : public StepPlayer {
  public:
    DecorationPlayer(ZhuangShiTool* tool, Finished onFinished)
        : tool_(tool),
          name_(tool->objectName()),
          onFinished_(std::move(onFinished)),
          level_(StepMark::Now().level) {
        Engine::Log::Info(kModule, "playing " + name_);
    }

    bool Step() override {
        ++frames_;
        // A held finger comes before everything else, even the check that the tool is gone, so a
        // press is always lifted before the player can finish or throw.
        if (finger_.held()) {
            Drag();
            return false;
        }
        if (!tool_ || tool_->sceneObject()->destroyRequested() || StepMark::Now().level != level_)
            return Done();
        if (!picked_) return Pick();
        // For a face sticker the flags open one stage after the other, and the last line of this
        // block keeps the next-tool button untouched until the second pick is made.
        if (tool_->dressing == DressingTool::mianbuzhuangshi) {
            if (!dragged_ && frames_ > pickedAt_ + 30) return StartDrag();
            if (dragged_ && !deleted_ && frames_ > pickedAt_ + 90) return Delete();
            if (deleted_ && !repicked_ && frames_ > deletedAt_ + 60) return Repick();
            if (!repicked_) return false;
        }
        // A DIY step ends where the player picks another one on the step strip.
        if (InDiy()) return frames_ > pickedAt_ + 90 ? Done() : false;
        // Gives the picked look a second at 60 frames a second, then tries on each multiple of 30.
        // After a pick on frame 100 the first try is on frame 180, and the error comes on frame
        // 1901.
        if (frames_ > pickedAt_ + 60 && frames_ % 30 == 0) {
            TapNextTool(finger_);
            // Stays false when there was no button to press. When set, it makes Drag() lift the
            // finger on the next call instead of moving it.
            tapping_ = finger_.held();
        }
        if (frames_ > pickedAt_ + 60 * 30)
            throw std::runtime_error(name_ + ": the next-tool button does not move on");
        return false;
    }

  private:
    bool Done() {
        Engine::Log::Info(kModule, name_ + " finished");
        if (onFinished_) onFinished_(name_);
        return true;
    }

    bool Pick() {
        // A mianwen step with no tool names may have no icon to offer. After 120 frames without a
        // pick it counts as picked, so the player goes on to the next-tool button instead of
        // running into the 600-frame error below.
        const bool noStrip =
            tool_->dressing == DressingTool::mianwen && tool_->toolNames.empty() && frames_ > 120;
        if (noStrip) {
            picked_ = true;
            pickedAt_ = frames_;
            return false;
        }
        std::string icon;
        if (std::optional<Engine::Vector2> at = FreeIcon(name_, 0, &icon)) {
            Engine::Log::Info(kModule, Engine::Log::Cat(name_, ": picking the style '", icon, "'"));
            finger_.Down(*at);
            tapping_ = true;
            picked_ = true;
            pickedAt_ = frames_;
            return false;
        }
        if (frames_ > 600) throw std::runtime_error(name_ + ": the style strip has no free icon to pick");
        return false;
    }

    // The placed sticker's delete button, tapped as a finger taps it on the face.
    bool Delete() {
        Engine::SpriteRenderer* sticker = FramedSticker();
        // Expects the frame as the sticker's first child and the delete button as the frame's
        // first child. The name check makes a changed hierarchy fail here rather than tap some
        // other object.
        Engine::Transform* frame = sticker ? sticker->transform()->GetChild(0) : nullptr;
        Engine::Transform* button = frame && frame->childCount() > 0 ? frame->GetChild(0) : nullptr;
        if (!button || button->sceneObject()->name() != "delete")
            throw std::runtime_error(name_ + ": the placed sticker has no delete button");
        std::optional<Engine::Vector2> at = ToScreen(button->position());
        // deleted_ is still false here, so without a camera Step() comes back to Delete() on the
        // next frame.
        if (!at) return false;
        Engine::Log::Info(kModule, name_ + ": deleting the sticker '" + sticker->sceneObject()->name() + "'");
        deleted_ = true;
        deletedAt_ = frames_;
        deletedSticker_ = sticker;
        finger_.Down(*at);
        tapping_ = true;
        return false;
    }

    // The deleted sticker is off the face; another pick puts one back for the photo.
    bool Repick() {
        // A sticker that no longer exists and one that is merely switched off both count as
        // deleted.
        if (Engine::SpriteRenderer* gone = deletedSticker_.Get(); gone && gone->sceneObject()->activeSelf())
            throw std::runtime_error(name_ + ": the deleted sticker is still on the face");
        std::string icon;
        // The first pick asked for skip 0, so skip 1 aims at another icon; with one free icon
        // FreeIcon falls back to that same one.
        std::optional<Engine::Vector2> at = FreeIcon(name_, 1, &icon);
        if (!at) {
            if (frames_ > deletedAt_ + 600) throw std::runtime_error(name_ + ": no sticker to pick again");
            return false;
        }
        Engine::Log::Info(kModule, Engine::Log::Cat(name_, ": the sticker is gone; picking '", icon, "'"));
        finger_.Down(*at);
        tapping_ = true;
        repicked_ = true;
        // Restarts the clock, so that the DIY wait and the next-tool tries count from this second
        // pick and not from the first.
        pickedAt_ = frames_;
        return false;
    }

    // The sticker just placed (at the centre) is moved a little up the face.
    bool StartDrag() {
        // Set before the camera is asked for: without a camera the drag is left out, not tried
        // again, and the deletion still follows.
        dragged_ = true;
        std::optional<Engine::Vector2> at = ToScreen({0, 0, 0});
        if (!at) return false;
        finger_.Down(*at);
        dragStep_ = 0;
        return false;
    }

    // Called on each frame the finger is down. A tap ends at once; a sticker drag makes 20 moves,
    // the last to world (0.4, 1.0), and lifts on the 21st call.
    void Drag() {
        if (tapping_) {
            finger_.Up();
            tapping_ = false;
            return;
        }
        if (++dragStep_ <= 20) {
            if (std::optional<Engine::Vector2> at = ToScreen({0.02f * dragStep_, 0.05f * dragStep_, 0}))
                finger_.Move(*at);
            return;
        }
        finger_.Up();
    }

    Engine::Ref<ZhuangShiTool> tool_;
    std::string name_;
    Finished onFinished_;
    int level_ = 0;
    Finger finger_;
    bool picked_ = false, dragged_ = false, tapping_ = false;
    bool deleted_ = false, repicked_ = false;
    Engine::Ref<Engine::SpriteRenderer> deletedSticker_;
    // frames_ counts Step() calls, and pickedAt_ and deletedAt_ are earlier values of it;
    // dragStep_ counts the moves of the running drag.
    int frames_ = 0, pickedAt_ = 0, dragStep_ = 0, deletedAt_ = 0;
};

// A style step restarted by the HUD's previous-tool button: the tool stays hidden and a pick
// only puts the chosen look on; the next-tool button then moves on.
class ReturnPickPlayer : public StepPlayer {
  public:
    ReturnPickPlayer(Engine::SceneObject* tool, Finished onFinished)
        : tool_(tool), name_(tool->name()), onFinished_(std::move(onFinished)), start_(StepMark::Now()) {
        Engine::Log::Info(kModule, "playing " + name_ + " again after the previous-tool button");
    }

    bool Step() override {
        ++frames_;
        // This player only taps, so a finger found down was pressed on the previous call and is
        // lifted here, before the end of the step is looked at.
        if (finger_.held()) {
            finger_.Up();
            return false;
        }
        // The tool going away and the controller moving past the mark taken in the constructor
        // both end the step.
        if (!tool_ || tool_->destroyRequested() || start_.Passed()) {
            Engine::Log::Info(kModule, name_ + " finished (the look picked again)");
            if (onFinished_) onFinished_(name_);
            return true;
        }
        if (!picked_) {
            std::string icon;
            if (std::optional<Engine::Vector2> at = FreeIcon(name_, 1, &icon)) {
                Engine::Log::Info(kModule, Engine::Log::Cat(name_, ": picking the style '", icon, "' only"));
                finger_.Down(*at);
                picked_ = true;
                pickedAt_ = frames_;
            } else if (frames_ > 600) {
                throw std::runtime_error(name_ + ": no style strip to pick again on");
            }
            return false;
        }
        auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
        // Besides the wait and the 30-frame rhythm, the HUD itself must allow the move; until
        // isCanNextTool is set no tap is made, and the limit below still runs.
        if (frames_ > pickedAt_ + 60 && frames_ % 30 == 0 && hud && hud->isCanNextTool) TapNextTool(finger_);
        if (frames_ > pickedAt_ + 60 * 30)
            throw std::runtime_error(name_ + ": the next-tool button does not move on after the pick");
        return false;
    }

  private:
    Engine::Ref<Engine::SceneObject> tool_;
    std::string name_;
    Finished onFinished_;
    StepMark start_;
    Finger finger_;
    bool picked_ = false;
    int frames_ = 0, pickedAt_ = 0;
};

class BlendPlayer : public StepPlayer {
  public:
    BlendPlayer(ZheXiaBlenderTool* tool, Finished onFinished)
        : tool_(tool),
          name_(tool->objectName()),
          onFinished_(std::move(onFinished)),
          start_(StepMark::Now()) {
        Engine::Log::Info(kModule, "playing " + name_);
    }

    bool Step() override {
        // Asked before the held finger is looked at, unlike in the other players: here the finger
        // stays down for the whole step and has to be lifted when the step passes.
        if (start_.Passed()) {
            finger_.Up();
            Engine::Log::Info(kModule, name_ + " finished");
            if (onFinished_) onFinished_(name_);
            return true;
        }
        // 3600 calls, a minute at 60 frames a second. The finger is lifted before the throw so
        // that no press outlives the player.
        if (++frames_ > 60 * 60) {
            finger_.Up();
            throw std::runtime_error(name_ + " does not finish while held");
        }
        if (!finger_.held()) {
            if (std::optional<Engine::Vector2> at = ToScreen({0, -0.3f, 0})) finger_.Down(*at);
            return false;
        }
        // Small circles on the cheek, as a finger blends.
        const float t = static_cast<float>(frames_) * 0.2f;
        // The circle has radius 0.3 around the point first pressed, (0, -0.3). The angle grows by
        // 0.2 a frame, so one turn takes about 31 frames.
        if (std::optional<Engine::Vector2> at = ToScreen({0.3f * std::cos(t), -0.3f + 0.3f * std::sin(t), 0}))
            finger_.Move(*at);
        return false;
    }

  private:
    Engine::Ref<ZheXiaBlenderTool> tool_;
    std::string name_;
    Finished onFinished_;
    StepMark start_;
    Finger finger_;
    int frames_ = 0;
};

// Finds the first page under toolParent that is neither finished nor about to be destroyed, so a
// page on its way out is not peeled again. The pointer is meant for the current frame; PagePeeler
// asks again each time.
MianMoTool* WaitingPage() {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* parent = controller ? controller->toolParent.Get() : nullptr;
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
        if (child->destroyRequested()) continue;
        if (auto* page = child->Get<MianMoTool>(); page && !page->finished()) return page;
    }
    return nullptr;
}

}  // namespace

StepMark StepMark::Now() {
    StepMark m;
    CanvasController* c = CanvasController::Ins();
    // Without a controller the mark keeps its defaults, tool 0 and level 0 in the main mode.
    if (!c) return m;
    m.tool = c->curToolIndex;
    m.level = c->curLevelIndex;
    m.diy = c->isDIY;
    if (m.diy) {
        m.diyStep = c->curDIYToolIndex;
        // Remembers whether the step was recorded before it was played, since only a record that
        // appears afterwards shows that it was finished.
        m.recorded = ProgressRecord::HasStep(Engine::Prefs::GetString(CanvasController::diyprogress_key, ""),
                                             m.diyStep);
    }
    return m;
}

// In the main mode a change of either index is enough: a mark at tool 3, level 1 has passed once
// the controller is at tool 4, level 1. In DIY mode the step must still be the chosen one and be
// newly recorded.
bool StepMark::Passed() const {
    CanvasController* c = CanvasController::Ins();
    if (!c) return false;
    if (diy)
        return !recorded && c->curDIYToolIndex == diyStep &&
               ProgressRecord::HasStep(Engine::Prefs::GetString(CanvasController::diyprogress_key, ""),
                                       diyStep);
    return c->curToolIndex != tool || c->curLevelIndex != level;
}

bool IsDecoration(const Engine::SceneObject* tool) {
    return tool && !tool->destroyRequested() && tool->Get<ZhuangShiTool>();
}

std::unique_ptr<StepPlayer> MakeDecorationPlayer(Engine::SceneObject* tool, Finished onFinished) {
    auto* decoration = tool ? tool->Get<ZhuangShiTool>() : nullptr;
    if (!decoration) return nullptr;
    return std::make_unique<DecorationPlayer>(decoration, std::move(onFinished));
}

std::unique_ptr<StepPlayer> MakeReturnPickPlayer(Engine::SceneObject* tool, Finished onFinished) {
    // A decoration tool already being destroyed is not held back by IsDecoration(); the player
    // made for it then finishes on its first Step().
    if (!tool || IsDecoration(tool)) return nullptr;
    return std::make_unique<ReturnPickPlayer>(tool, std::move(onFinished));
}

std::unique_ptr<StepPlayer> MakeBlendPlayer(Engine::SceneObject* tool, Finished onFinished) {
    auto* blender = tool ? tool->Get<ZheXiaBlenderTool>() : nullptr;
    if (!blender) return nullptr;
    return std::make_unique<BlendPlayer>(blender, std::move(onFinished));
}

bool PagePeeler::Step() {
    MianMoTool* page = WaitingPage();
    // The page can go while the finger is still on it, so the finger is lifted here before input
    // is handed back to the caller.
    if (!page) {
        if (held_) {
            Engine::InputFeed::PointerUp(held_->x, held_->y);
            held_.reset();
        }
        return false;
    }
    Engine::PageCurl* curl = page->pageCurl.Get();
    if (!curl) throw std::runtime_error("the mask's page has no curl");
    // While the sheet moves by itself no input is sent and no counter advances, so this time
    // counts neither as waiting nor as a try.
    if (curl->sheet().settling()) return true;
    const Engine::Vector2 size = curl->sheet().size;
    Engine::Transform* t = page->transform();
    auto local = [&](float x, float y) { return ToScreen(t->TransformPoint({x, y, 0})); };
    if (!held_) {
        if (++frame_ < 30) return true;  // let the page show first
        // A PagePeeler may press five times; the sixth attempt throws.
        if (++tries_ > 5) throw std::runtime_error("the mask's page does not turn");
        Engine::Log::Info(kModule, "peeling the mask's page");
        std::optional<Engine::Vector2> at = local(size.x * 0.4f, -size.y * 0.3f);
        if (!at) throw std::runtime_error("no main camera to aim at the mask's page");
        Engine::InputFeed::PointerDown(at->x, at->y);
        held_ = at;
        frame_ = 0;
        return true;
    }
    ++frame_;
    // Crosses the page in 40 frames. Measured from the page's local origin in sheet widths, x runs
    // from 0.4 to -0.9, passing -0.25 at frame 20, while y rises from -0.3 to -0.2 of the height.
    const float f = std::min(1.0f, frame_ / 40.0f);
    if (std::optional<Engine::Vector2> at =
            local(size.x * (0.4f - 1.3f * f), -size.y * 0.3f + size.y * 0.1f * f)) {
        Engine::InputFeed::PointerMove(at->x, at->y);
        held_ = at;
    }
    if (f >= 1) {
        Engine::InputFeed::PointerUp(held_->x, held_->y);
        held_.reset();
        // Starts the 30-frame wait again, so a page that did not turn gets a rest before the next
        // press.
        frame_ = 0;
    }
    return true;
}

}  // namespace AutoplaySteps
