#include "app/autoplay_tools.h"

#include "app/autoplay_steps.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

#include "game/core/base_ui.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/ui/button.h"
#include "game/core/character_desc_model.h"
#include "engine/ui/canvas.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/icon_mgr_ui.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/tool_select_panel.h"
#include "game/makeover/tools/contact_tool.h"
#include "game/makeover/tools/one_area_paint_tool.h"
#include "game/makeover/tools/ru_shuang_mian_mo_tool.h"
#include "game/screens/main_ui.h"

namespace AutoplayTools {
namespace {

constexpr const char* kModule = "AutoplayTools";

Engine::SceneObject* RunningToolObject() {
    CanvasController* controller = CanvasController::Ins();
    Engine::Transform* parent = controller ? controller->toolParent.Get() : nullptr;
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
        if (!child->destroyRequested() && child->Get<ToolBase>()) return child;
    }
    return nullptr;
}

// Screen pixels (bottom-left origin) of a world point through the main camera.
std::optional<Engine::Vector2> WorldToScreen(Engine::Vector3 world) {
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return std::nullopt;
    return camera->WorldToScreenPoint(world).xy();
}

// One tool from its arrival to its reported finish, a frame at a time.
class ToolPlayer {
  public:
    explicit ToolPlayer(Options options) : options_(std::move(options)) {}

    // True once the tool reported its finish; throws (with the pointer released) when it cannot go on.
    bool Step() {
        try {
            return Advance();
        } catch (...) {
            ReleaseIfHeld();
            throw;
        }
    }

  private:
    enum class Phase { FindTool, Waiting, TapUp, Press, Dragging, Settle, Done };

    bool Advance() {
        switch (phase_) {
            case Phase::FindTool:
                return FindTool();
            case Phase::Waiting:
                return Wait();
            case Phase::TapUp:
                Engine::InputFeed::PointerUp(tapAt_.x, tapAt_.y);
                phase_ = Phase::Waiting;
                return false;
            case Phase::Press:
                return Press();
            case Phase::Dragging:
                return DragOn();
            case Phase::Settle:
                return Settle();
            case Phase::Done:
                return true;
        }
        return false;
    }

    bool FindTool() {
        Engine::SceneObject* object = RunningToolObject();
        if (!object) return false;
        auto* tool = object->Get<OneAreaPaintTool>();
        if (!tool) throw std::runtime_error("the running tool '" + object->name() + "' is not a paint tool");
        tool_ = tool;
        name_ = object->name();
        start_ = AutoplaySteps::StepMark::Now();
        Engine::Log::Info(kModule, "playing " + name_);
        phase_ = Phase::Waiting;
        return Wait();
    }

    bool Finished() const {
        if (OneAreaPaintTool* tool = tool_.Get()) return tool->finishReported();
        // A tool that destroyed itself: the controller moved on when it reported.
        return start_.Passed();
    }

    bool Wait() {
        if (Finished()) return Finish();
        OneAreaPaintTool* tool = tool_.Get();
        if (!tool) throw std::runtime_error(name_ + " went away without finishing");
        if (tool->isReady) {
            // Where it waits for the player: once it has come to rest there.
            const Engine::Vector3 at = tool->transform()->position();
            stillFrames_ = (at - lastAt_).SqrMagnitude() < 1e-8f ? stillFrames_ + 1 : 0;
            lastAt_ = at;
            if (stillFrames_ < kStillFrames) return false;
            if (options_.onToolAtRest) options_.onToolAtRest(name_);
            phase_ = Phase::Press;
            return false;
        }
        // A style tool waits at its rest place for a pick on the open strip.
        ToolSelectPanel* strip = ToolSelectPanel::Get();
        if (!picked_ && options_.beforePick && strip && strip->activeSelf() && !strip->allIconObj.empty()) {
            if (options_.beforePick()) {
                stripTaken_ = true;
                return false;
            }
            if (stripTaken_) picked_ = true;  // the strip was used already: its pick stands
        }
        // A tap that did not reach the strip (a screen still closing over it): tap again.
        if (picked_ && !stripTaken_ && pass_ == 0 && ++sincePick_ > kRepickFrames && strip &&
            strip->activeSelf() && strip->isCanChangeIcon) {
            Engine::Log::Info(kModule, name_ + ": the pick did not take, picking again");
            picked_ = false;
            sincePick_ = 0;
        }
        if (!picked_ && strip && strip->activeSelf() && strip->isCanChangeIcon &&
            !strip->allIconObj.empty()) {
            for (const auto& icon : strip->allIconObj) {
                if (!icon || icon->IsLocked() || !icon->imageBtn) continue;
                std::optional<Engine::Vector2> at = UiCentre(icon->imageBtn->sceneObject());
                if (!at) continue;
                tapAt_ = *at;
                Engine::InputFeed::PointerDown(tapAt_.x, tapAt_.y);
                picked_ = true;
                phase_ = Phase::TapUp;
                Engine::Log::Info(kModule, Engine::Log::Cat(name_, ": picking the style '",
                                                            icon->sceneObject()->name(), "'"));
                return false;
            }
            throw std::runtime_error(name_ + ": the style strip has no free icon to pick");
        }
        return false;
    }

    // Rows over the layer's world rectangle, shifted by half a row on every other pass.
    bool PlanPass() {
        OneAreaPaintTool* tool = tool_.Get();
        Engine::SpriteRenderer* target = tool ? tool->PaintLayer() : nullptr;
        if (!target) throw std::runtime_error(name_ + " has no layer to paint");
        const Engine::Rect rect = target->bounds();
        float stamp = 0.6f;
        if (DrawableExt* painter = tool->drawable.Get(); painter && painter->brushTex) {
            const float scale = std::fabs(target->transform()->lossyScale().y);
            stamp = painter->brushSize.y * static_cast<float>(painter->brushTex->height()) / 100.0f * scale;
        }
        const float row = std::max(0.1f, stamp * 0.5f);
        const float inset = std::min(stamp * 0.25f, rect.width * 0.25f);
        const float left = rect.xMin() + inset, right = rect.xMin() + rect.width - inset;
        std::vector<Engine::Vector3> points;
        const float shift = (pass_ % 2 == 1) ? row * 0.5f : 0;
        bool rightward = pass_ % 2 == 0;
        for (float y = rect.y + std::min(row * 0.5f, rect.height * 0.5f) + shift; y <= rect.y + rect.height;
             y += row) {
            points.push_back({rightward ? left : right, y, 0});
            points.push_back({rightward ? right : left, y, 0});
            rightward = !rightward;
        }
        if (options_.oneStroke && points.size() > 2) points.resize(2);
        if (points.empty()) points.push_back({rect.center().x, rect.center().y, 0});
        // Even steps along the polyline, mapped to where the pointer must be.
        path_.clear();
        path_.push_back(points.front());
        for (size_t i = 1; i < points.size(); ++i) {
            const Engine::Vector3 a = points[i - 1], b = points[i];
            const float length = (b - a).Magnitude();
            const int steps = std::max(1, static_cast<int>(std::ceil(length / options_.worldStepPerFrame)));
            for (int s = 1; s <= steps; ++s) path_.push_back(a + (b - a) * (static_cast<float>(s) / steps));
        }
        for (Engine::Vector3& p : path_) p = tool->PointerForPaintPoint(p);
        next_ = 0;
        return true;
    }

    bool Press() {
        if (Finished()) return Finish();
        if (++pass_ > options_.maxPasses)
            throw std::runtime_error(
                Engine::Log::Cat(name_, " is not covered after ", options_.maxPasses, " passes"));
        PlanPass();
        std::optional<Engine::Vector2> at = WorldToScreen(path_[0]);
        if (!at) throw std::runtime_error("no main camera to aim at " + name_ + "'s layer");
        Engine::InputFeed::PointerDown(at->x, at->y);
        held_ = *at;
        next_ = 1;
        phase_ = Phase::Dragging;
        return false;
    }

    bool DragOn() {
        OneAreaPaintTool* tool = tool_.Get();
        if (!tool) throw std::runtime_error(name_ + " went away while dragged");
        if (next_ == 1 && !tool->isDragging) {
            // The press was not taken (a HUD control under it, or the guard off): let go, try again.
            ReleaseIfHeld();
            if (++refusedPresses_ > 2)
                throw std::runtime_error(name_ + " does not take the autoplay's press");
            --pass_;
            phase_ = Phase::Press;
            return false;
        }
        if (next_ < path_.size()) {
            if (std::optional<Engine::Vector2> at = WorldToScreen(path_[next_])) {
                Engine::InputFeed::PointerMove(at->x, at->y);
                held_ = *at;
            }
            ++next_;
            return false;
        }
        ReleaseIfHeld();
        if (options_.oneStroke && !Finished()) {
            phase_ = Phase::Done;
            Engine::Log::Info(kModule, name_ + ": one stroke made");
            return true;
        }
        settleFrames_ = 0;
        phase_ = Phase::Settle;
        return false;
    }

    // After a release the tool tests its coverage; a finish may be reported a little later
    // (after its exit move).
    bool Settle() {
        if (Finished()) return Finish();
        OneAreaPaintTool* tool = tool_.Get();
        if (!tool) throw std::runtime_error(name_ + " went away without finishing");
        if (!tool->isReady && ++settleFrames_ < 600) return false;  // leaving: the report follows
        if (tool->isReady) phase_ = Phase::Press;
        return false;
    }

    bool Finish() {
        phase_ = Phase::Done;
        Engine::Log::Info(kModule, Engine::Log::Cat(name_, " finished after ", pass_, " pass(es)"));
        if (options_.onToolFinished) options_.onToolFinished(name_);
        return true;
    }

    void ReleaseIfHeld() {
        if (!held_) return;
        Engine::InputFeed::PointerUp(held_->x, held_->y);
        held_.reset();
    }

    static constexpr int kRepickFrames = 300;
    Options options_;
    bool stripTaken_ = false;  // beforePick worked the strip for this tool
    int sincePick_ = 0;
    Phase phase_ = Phase::FindTool;
    Engine::Ref<OneAreaPaintTool> tool_;
    std::string name_;
    AutoplaySteps::StepMark start_;
    bool picked_ = false;
    Engine::Vector2 tapAt_;
    std::vector<Engine::Vector3> path_;
    size_t next_ = 0;
    std::optional<Engine::Vector2> held_;
    int pass_ = 0;
    int refusedPresses_ = 0;
    int settleFrames_ = 0;
    static constexpr int kStillFrames = 10;
    int stillFrames_ = 0;
    Engine::Vector3 lastAt_{1e9f, 1e9f, 0};
};

// Taps the first free icon of the style strip open for step `who`; false when there is none to
// tap now.
bool TapFreeIcon(const std::string& who, Engine::Vector2& tapAt) {
    ToolSelectPanel* strip = ToolSelectPanel::Get();
    if (!strip || !strip->activeSelf() || strip->toolName != who || !strip->isCanChangeIcon ||
        strip->allIconObj.empty())
        return false;
    std::string icon;
    std::optional<Engine::Vector2> at = AutoplaySteps::FreeIcon(who, 0, &icon);
    if (!at) throw std::runtime_error(who + ": the style strip has no free icon to pick");
    tapAt = *at;
    Engine::InputFeed::PointerDown(tapAt.x, tapAt.y);
    Engine::Log::Info(kModule, Engine::Log::Cat(who, ": picking the style '", icon, "'"));
    return true;
}

// A step whose tools work by contact (lenses, lashes and their brush, the nose and brow tools):
// picks a style when a strip waits for one, then, whenever one of the step's tools is ready for a
// contact, presses on it, drags it in even steps until its collider sits on its target, and
// holds it there until the tool takes the contact; then waits for the next tool of the step
// (the brush, the second eye, the pen, the left razor) until the controller moves on.
class ContactToolPlayer {
  public:
    ContactToolPlayer(Options options, std::string name)
        : options_(std::move(options)), name_(std::move(name)) {}

    bool Step() {
        try {
            return Advance();
        } catch (...) {
            ReleaseIfHeld();
            throw;
        }
    }

  private:
    bool Advance() {
        if (start_.Passed()) {
            ReleaseIfHeld();
            Engine::Log::Info(kModule, Engine::Log::Cat(name_, " finished after ", contacts_, " contact(s)"));
            if (options_.onToolFinished) options_.onToolFinished(name_);
            return true;
        }
        if (tapping_) {
            Engine::InputFeed::PointerUp(tapAt_.x, tapAt_.y);
            tapping_ = false;
            return false;
        }
        if (held_) return DragOn();
        if (!picked_ && TapFreeIcon(name_, tapAt_)) {
            picked_ = tapping_ = true;
            sincePick_ = 0;
            return false;
        }
        ContactTool* tool = ReadyTool();
        if (tool) everReady_ = true;
        // A pick that did not reach the strip (a screen still closing over it): pick again.
        if (!tool && picked_ && !everReady_ && ++sincePick_ > 300) {
            Engine::Log::Info(kModule, name_ + ": the pick did not take, picking again");
            picked_ = false;
        }
        if (!tool) return false;
        if (options_.onContactToolAtRest && !restSeen_) {
            // Where it waits for the player's first press: once it has come to rest there.
            const Engine::Vector3 at = tool->transform()->position();
            stillFrames_ = (at - lastAt_).SqrMagnitude() < 1e-8f ? stillFrames_ + 1 : 0;
            lastAt_ = at;
            if (stillFrames_ < kStillFrames) return false;
            restSeen_ = true;
            options_.onContactToolAtRest(tool->sceneObject()->name());
        }
        return Press(*tool);
    }

    // The tool of the step that takes a contact now.
    static ContactTool* ReadyTool() {
        CanvasController* controller = CanvasController::Ins();
        Engine::Transform* parent = controller ? controller->toolParent.Get() : nullptr;
        if (!parent) return nullptr;
        for (int i = 0; i < parent->childCount(); ++i) {
            Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
            if (child->destroyRequested() || !child->activeInHierarchy()) continue;
            auto* tool = child->Get<ContactTool>();
            if (tool && tool->isReady && !tool->Applying() && tool->ContactTarget()) return tool;
        }
        return nullptr;
    }

    bool Press(ContactTool& tool) {
        std::optional<Engine::Vector2> at =
            WorldToScreen(tool.transform()->position() - tool.PointerToTool());
        if (!at) throw std::runtime_error("no main camera to aim at " + name_ + "'s target");
        // A grip under a HUD control is no place to take the tool: a free spot of the face is.
        if (refused_ % 2 == 1) at = WorldToScreen({0, 0, 0});
        Engine::InputFeed::PointerDown(at->x, at->y);
        held_ = *at;
        tool_ = &tool;
        heldFrames_ = 0;
        return false;
    }

    bool DragOn() {
        ContactTool* tool = tool_.Get();
        if (tool && heldFrames_ == 0 && !tool->isDragging && tool->isReady && !tool->Applying()) {
            ReleaseIfHeld();
            if (++refused_ > 4) throw std::runtime_error(name_ + " does not take the autoplay's press");
            return false;
        }
        ++heldFrames_;
        if (!tool || !tool->isReady || tool->Applying() || !tool->ContactTarget()) {
            // The contact was taken (or the tool went): let go and wait for what follows.
            ReleaseIfHeld();
            ++contacts_;
            if (options_.oneStroke) {
                Engine::Log::Info(kModule, name_ + ": one contact made");
                return true;
            }
            return false;
        }
        Engine::Collider2D* target = tool->ContactTarget();
        const Engine::Vector2 centre = target->bounds().center();
        const Engine::Vector3 goal = tool->PointerFor({centre.x, centre.y, 0});
        Engine::Camera* camera = Engine::Camera::main();
        if (!camera) throw std::runtime_error("no main camera to aim at " + name_ + "'s target");
        const Engine::Vector3 now = camera->ScreenToWorldPoint({held_->x, held_->y, 0});
        Engine::Vector3 step = goal - Engine::Vector3{now.x, now.y, 0};
        step.z = 0;
        const float length = step.Magnitude();
        const Engine::Vector3 next =
            length <= options_.worldStepPerFrame
                ? goal
                : Engine::Vector3{now.x, now.y, 0} + step * (options_.worldStepPerFrame / length);
        if (std::optional<Engine::Vector2> at = WorldToScreen(next)) {
            Engine::InputFeed::PointerMove(at->x, at->y);
            held_ = *at;
        }
        if (heldFrames_ > 600) throw std::runtime_error(name_ + " does not take the contact with its target");
        return false;
    }

    void ReleaseIfHeld() {
        if (!held_) return;
        Engine::InputFeed::PointerUp(held_->x, held_->y);
        held_.reset();
    }

    Options options_;
    std::string name_;
    AutoplaySteps::StepMark start_ = AutoplaySteps::StepMark::Now();
    bool picked_ = false, tapping_ = false;
    Engine::Vector2 tapAt_;
    std::optional<Engine::Vector2> held_;
    Engine::Ref<ContactTool> tool_;
    int heldFrames_ = 0, refused_ = 0, contacts_ = 0;
    int sincePick_ = 0;
    bool everReady_ = false;
    static constexpr int kStillFrames = 10;
    bool restSeen_ = false;
    int stillFrames_ = 0;
    Engine::Vector3 lastAt_;
};

// Plays whatever tool runs: a paint tool (the mask's cream too, then its page), a step of
// contact tools, the blender or a decoration step.
class AnyToolPlayer {
  public:
    explicit AnyToolPlayer(Options options) : options_(std::move(options)) {}
    bool Step() {
        if (other_) return other_->Step();
        if (mask_) {
            if (maskStart_.Passed()) {
                mask_->Step();  // lets go of anything held
                Engine::Log::Info(kModule, "RuShuangMianMoTool finished with its page turned");
                if (options_.onToolFinished) options_.onToolFinished("RuShuangMianMoTool");
                return true;
            }
            if (mask_->Step()) return false;
        }
        if (paint_) return paint_->Step();
        if (contact_) return contact_->Step();
        Engine::SceneObject* object = RunningToolObject();
        if (!object) return false;
        auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
        const bool returned = hud && hud->isReturnTool;
        if ((returned && (other_ = AutoplaySteps::MakeReturnPickPlayer(object, options_.onToolFinished))) ||
            (other_ = AutoplaySteps::MakeDecorationPlayer(object, options_.onToolFinished)) ||
            (other_ = AutoplaySteps::MakeBlendPlayer(object, options_.onToolFinished)))
            return other_->Step();
        if (object->Get<RuShuangMianMoTool>()) {
            mask_ = std::make_unique<AutoplaySteps::PagePeeler>();
            maskStart_ = AutoplaySteps::StepMark::Now();
            Options painting = options_;
            painting.onToolFinished = nullptr;  // the step ends with the page, not the brush
            paint_ = std::make_unique<ToolPlayer>(painting);
            return paint_->Step();
        }
        if (object->Get<ContactTool>()) {
            Engine::Log::Info(kModule, "playing " + object->name());
            contact_ = std::make_unique<ContactToolPlayer>(options_, object->name());
            return contact_->Step();
        }
        paint_ = std::make_unique<ToolPlayer>(options_);
        return paint_->Step();
    }

  private:
    Options options_;
    std::unique_ptr<ToolPlayer> paint_;
    std::unique_ptr<ContactToolPlayer> contact_;
    std::unique_ptr<AutoplaySteps::StepPlayer> other_;
    std::unique_ptr<AutoplaySteps::PagePeeler> mask_;
    AutoplaySteps::StepMark maskStart_;
};

constexpr int kBackTries = 5;

// Where to tap the HUD's previous-tool button while it is offered.
std::optional<Engine::Vector2> BackButton() {
    auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
    Engine::SceneObject* back = hud && hud->lastToolBtn ? hud->lastToolBtn->sceneObject() : nullptr;
    if (!back || !VivoZa::Scripts::UI::MainUI::IsShown(back) || !hud->isCanNextTool) return std::nullopt;
    return UiCentre(back);
}

bool LevelToolsLeft() {
    CanvasController* controller = CanvasController::Ins();
    if (!controller || !controller->charDescModel) return false;
    return controller->curToolIndex < controller->charDescModel->GetLevelToolCount(controller->curLevelIndex);
}

}  // namespace

// The centre of a UI element on the screen, as the input scripts locate UI.
std::optional<Engine::Vector2> UiCentre(Engine::SceneObject* object) {
    if (!object || !object->activeInHierarchy()) return std::nullopt;
    auto* rt = dynamic_cast<Engine::RectTransform*>(object->transform());
    if (rt && rt->IsFlattened()) return std::nullopt;  // hidden by scale
    Engine::Canvas* canvas = Engine::Canvas::NearestTo(object);
    if (!rt || !canvas) return std::nullopt;
    if (Engine::UISystem* ui = Engine::UISystem::TryCurrent()) ui->UpdateCanvases();
    return canvas->WorldToScreenPoint(rt->TransformPoint(Engine::Vector3(rt->rect().center())));
}

void AppendPlayTool(Engine::InputScript& script, const Options& options) {
    auto player = std::make_shared<AnyToolPlayer>(options);
    script.WaitUntil(
        "the tool has finished",
        [player, when = options.when] { return (when && !when()) || player->Step(); },
        options.maxFramesPerTool);
}

void AppendPlayLevel(Engine::InputScript& script, const Options& options) {
    auto skip = [when = options.when] { return when && !when(); };
    script.WaitUntil(
        "a character is on the stage",
        [skip] {
            if (skip()) return true;
            CanvasController* controller = CanvasController::Ins();
            return controller && controller->curLevel && controller->curLevelBase &&
                   controller->curLevelBase->sceneObject()->activeInHierarchy();
        },
        options.maxFramesPerTool);
    // Each tool, then the move to the next one; the plan's length is read as the level runs.
    auto played = std::make_shared<std::unique_ptr<AnyToolPlayer>>();
    auto between = std::make_shared<int>(0);                            // frames since the last tool finished
    auto release = std::make_shared<std::optional<Engine::Vector2>>();  // a tap's second half
    auto lastDecoration = std::make_shared<int>(0);                     // the decoration step played last
    auto backTries = std::make_shared<int>(0), backWait = std::make_shared<int>(0);
    script.WaitUntil(
        "every tool of the level has finished",
        [options, played, between, release, skip, lastDecoration, backTries, backWait,
         level = std::make_shared<int>(-1)]() -> bool {
            if (skip()) return true;
            // The level this loop plays; once the controller is on another one (the level end
            // went on without waiting for the score popup), this level is over.
            if (CanvasController* c = CanvasController::Ins()) {
                if (*level < 0) *level = c->curLevelIndex;
                if (c->curLevelIndex != *level && !*played) return true;
            }
            if (*release) {
                Engine::InputFeed::PointerUp((*release)->x, (*release)->y);
                release->reset();
                return false;
            }
            if (*played) {
                if (!(*played)->Step()) return false;
                played->reset();
                *between = 0;
            }
            ++*between;
            Engine::SceneObject* running = RunningToolObject();
            // Once per run, back to the style step before this one as soon as it is offered (a
            // press made while the tool's arrival holds the input is tried again).
            if (running && options.backPressed && !*options.backPressed) {
                auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
                if (hud && hud->isReturnTool) {
                    *options.backPressed = true;
                } else if (std::optional<Engine::Vector2> at = BackButton(); at && *backTries < kBackTries) {
                    if ((*backWait)++ % 30 != 0) return false;
                    Engine::Log::Info(kModule, "pressing the previous-tool button at " + running->name());
                    ++*backTries;
                    Engine::InputFeed::PointerDown(at->x, at->y);
                    *release = at;
                    return false;
                }
            }
            // A decoration step counts itself done as it starts: the last one is still to play
            // when the plan has no tools left.
            const bool decoration = AutoplaySteps::IsDecoration(running);
            if (decoration && running->GetInstanceID() != *lastDecoration) {
                *lastDecoration = running->GetInstanceID();
                *played = std::make_unique<AnyToolPlayer>(options);
                return false;
            }
            // The clothes step stays on stage after its finish has ended the level.
            if (!LevelToolsLeft() || decoration) {
                // The level's end: wait for the zoom-out to finish.
                CanvasController* controller = CanvasController::Ins();
                Engine::Transform* stage = controller ? controller->curLevelBase.Get() : nullptr;
                return !stage ||
                       std::fabs(stage->localScale().x - CanvasController::kLevelEndScale) < 1e-3f ||
                       *between > 180;
            }
            if (!RunningToolObject()) {
                // The first tool: whoever shows the stage (the task chat's entrance) starts it;
                // without one, the script does after a while. Later tools: let the finished tool's
                // exit settle, then move on as the player would, again now and then.
                CanvasController* c = CanvasController::Ins();
                const bool first = c && c->curToolIndex == 0;
                if (first ? *between != 300 : (*between < 20 || *between % 60 != 20)) return false;
                if (*between > 900) throw std::runtime_error("the next tool does not start");
                auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
                Engine::SceneObject* next =
                    hud && hud->nextToolBtn ? hud->nextToolBtn->sceneObject() : nullptr;
                std::optional<Engine::Vector2> at;
                if (next && VivoZa::Scripts::UI::MainUI::IsShown(next)) at = UiCentre(next);
                if (at) {
                    Engine::InputFeed::PointerDown(at->x, at->y);
                    *release = at;
                } else if (CanvasController* controller = CanvasController::Ins()) {
                    controller->StartGame();
                }
                return false;
            }
            if (AutoplaySteps::IsDecoration(RunningToolObject()))
                *lastDecoration = RunningToolObject()->GetInstanceID();
            *played = std::make_unique<AnyToolPlayer>(options);
            return false;
        },
        options.maxFramesPerTool * 10);
}

}  // namespace AutoplayTools
