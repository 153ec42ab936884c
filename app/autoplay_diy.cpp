/*
 * Queues on an input script a whole DIY makeover: start the game, play the planned steps, visit
 * the photo booth, take the photo, play again and go home. AppendDiyMakeover only adds steps;
 * their closures run later, so what they learn (where the run started, the plan, the count of
 * steps played) lives in shared pointers. PlanTheSteps fills the plan during the run. Each
 * AppendStep slot then has a StepPicker tap its step, has the tool played to its end and checks
 * the stored progress. A check that fails throws with its reason.
 */
#include "app/autoplay_diy.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/autoplay_common.h"
#include "app/desktop_panels.h"
#include "app/autoplay_steps.h"
#include "app/autoplay_layout.h"
#include "app/autoplay_tools.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/io/prefs.h"
#include "engine/platform/app.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "game/core/character_desc_model.h"
#include "game/core/ui_mgr.h"
#include "game/core/util.h"
#include "game/makeover/bg_select_btn.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/progress_record.h"
#include "game/makeover/step_select_panel.h"
#include "game/screens/capture_ui.h"
#include "game/screens/diy_window_ui.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/role_finish_ui.h"

namespace AutoplayDiy {
namespace {

using AutoplayCommon::kScreenFrames;
using AutoplayCommon::Shown;
using AutoplayCommon::TapUntil;

constexpr const char* kModule = "Autoplay";
// Steps the paint players play through; the style steps among them can be redone.
const std::vector<std::string> kPlayable = {"KouHong", "SaiHong", "FenBing", "LianGaoGuang"};
// Has to stay a subset of kPlayable: PlanTheSteps looks for the step to redo among names already
// filtered by that list.
const std::vector<std::string> kStyleSteps = {"KouHong", "SaiHong"};
// Plan entries drawn for a run from home; the redo is added on top, which makes 3 + 1 = 4 to play.
constexpr int kStepsPlayed = 3;

// Returns the first child of the controller's tool parent whose destruction has not been
// requested. A tool on its way out can still be a child there, and without the test it would be
// taken for the running one. Null with no controller, no tool parent or no such child.
Engine::SceneObject* RunningTool() {
    CanvasController* c = CanvasController::Ins();
    Engine::Transform* parent = c ? c->toolParent.Get() : nullptr;
    if (!parent) return nullptr;
    for (int i = 0; i < parent->childCount(); ++i) {
        Engine::SceneObject* child = parent->GetChild(i)->sceneObject();
        if (!child->destroyRequested()) return child;
    }
    return nullptr;
}

// The controller's two DIY marks are not enough: a running tool is asked for too, so waits built
// on this hold until there is a step on the stage.
bool InDiyGame() {
    CanvasController* c = CanvasController::Ins();
    return c && c->isDIY && c->curDIYLevel && RunningTool();
}

// The order of play. A DIY game started from home: kStepsPlayed of the plan's playable steps,
// shuffled with the run's seed, then the first style step among them again. A DIY character
// named on the command line: every step of her plan, in plan order.
std::vector<std::string> PlanTheSteps(bool wholePlan) {
    CanvasController* c = CanvasController::Ins();
    if (!c) throw std::runtime_error("no makeover controller");
    // Returned unfiltered, so this path may hold names outside kPlayable and has no minimum
    // length.
    if (wholePlan) return c->charDescModel->GetLevelTools(0);
    std::vector<std::string> steps;
    for (const std::string& tool : c->charDescModel->GetLevelTools(0))
        if (std::find(kPlayable.begin(), kPlayable.end(), tool) != kPlayable.end()) steps.push_back(tool);
    // Fisher-Yates shuffle from the back: entry i changes places with a random one from 0 to i.
    // The upper bound has to be exclusive: with four steps the first pass has i = 3, and index 4
    // would be out of range.
    for (int i = static_cast<int>(steps.size()) - 1; i > 0; --i)
        std::swap(steps[static_cast<size_t>(i)], steps[static_cast<size_t>(Util::Random(0, i + 1))]);
    // Has to come before the resize, which would pad a short list with empty names.
    if (static_cast<int>(steps.size()) < kStepsPlayed)
        throw std::runtime_error("the DIY plan of '" + c->curCharacterName + "' has fewer than " +
                                 std::to_string(kStepsPlayed) + " steps the autoplay can play");
    steps.resize(kStepsPlayed);
    // Example: FenBing, SaiHong, LianGaoGuang gets a second SaiHong at its end. Three different
    // names out of the four in kPlayable must include a style step, so the front() fallback
    // matters only if the plan repeats a name.
    auto redo = std::find_if(steps.begin(), steps.end(), [](const std::string& s) {
        return std::find(kStyleSteps.begin(), kStyleSteps.end(), s) != kStyleSteps.end();
    });
    steps.push_back(redo != steps.end() ? *redo : steps.front());
    return steps;
}

// The step picked back from the booth: a playable step other than the current one, one not
// played yet when there is one.
std::string StepAfterTheBooth(const std::vector<std::string>& played) {
    CanvasController* c = CanvasController::Ins();
    if (!c) throw std::runtime_error("no makeover controller");
    const std::vector<std::string> plan = c->charDescModel->GetLevelTools(0);
    const int current = c->curDIYToolIndex;
    // The first playable step that was already played. It is what a named character's run gets,
    // since her whole plan has been played by then.
    std::string fallback;
    for (const std::string& tool : plan) {
        if (std::find(kPlayable.begin(), kPlayable.end(), tool) == kPlayable.end() ||
            c->charDescModel->GetDIYToolIndex(tool) == current)
            continue;
        if (std::find(played.begin(), played.end(), tool) == played.end()) return tool;
        if (fallback.empty()) fallback = tool;
    }
    if (fallback.empty()) throw std::runtime_error("no other step to pick back from the booth");
    return fallback;
}

// Taps step `name`'s icon on the DIY step strip, dragging the row first while the icon is out of
// view, until that step's tool runs.
class StepPicker {
  public:
    // The plan is shared, not copied, and k is checked against its size in Step() rather than
    // here.
    explicit StepPicker(std::shared_ptr<std::vector<std::string>> plan, size_t k)
        : plan_(std::move(plan)), k_(k) {}

    // Called once per poll; sends at most one pointer event per call and returns true once the
    // step's tool runs. The order matters: a due release comes first, then the drag's next move,
    // then the test for success, then a new try. As the gesture is finished before the test,
    // success is not reported with the pointer still down.
    bool Step() {
        if (k_ >= plan_->size()) throw std::runtime_error("no step planned");
        const std::string& name = (*plan_)[k_];
        CanvasController* c = CanvasController::Ins();
        if (!c) throw std::runtime_error("no makeover controller");
        if (!started_) {
            // The tool running before the pick. When a step is redone straight away, the old tool
            // has the same name, so only a different object counts as the new one.
            before_ = RunningTool();
            started_ = true;
            Engine::Log::Info(kModule, "DIY: picking the step '" + name + "'");
        }
        if (up_) {
            Engine::InputFeed::PointerUp(up_->x, up_->y);
            up_.reset();
            return false;
        }
        // One move per call; the last point is also where the pointer is lifted on the call after.
        if (!drag_.empty()) {
            Engine::Vector2 p = drag_.front();
            drag_.erase(drag_.begin());
            Engine::InputFeed::PointerMove(p.x, p.y);
            if (drag_.empty()) up_ = p;
            return false;
        }
        Engine::SceneObject* tool = RunningTool();
        if (tool && tool != before_.Get() && tool->name() == name &&
            c->curDIYToolIndex == c->charDescModel->GetDIYToolIndex(name)) {
            // Read while the tool is there, because AppendStep asks for it only after the step has
            // been played.
            decoration_ = AutoplaySteps::IsDecoration(tool);
            return true;
        }
        // Tries fall on counts 1, 21, 41 and so on, so the first is immediate. Calls spent on a
        // release or a drag return earlier and are not counted.
        if (++frames_ % 20 != 1) return false;  // let the strip settle between tries

        StepSelectPanel* strip = StepSelectPanel::Get();
        Engine::RectTransform* row = strip ? strip->content.Get() : nullptr;
        Engine::Transform* icon = row ? row->Find(name) : nullptr;
        Engine::Transform* image = icon ? icon->Find("Image") : nullptr;
        std::optional<Engine::Vector2> at =
            image ? AutoplayTools::UiCentre(image->sceneObject()) : std::nullopt;
        if (!at) return false;  // the strip is still arriving
        const Engine::Vector2 screen = Engine::UISystem::Current().screenSize();
        // An icon is tapped only when its centre lies in this band: 120 to 880 on a screen 1000
        // wide.
        const float left = screen.x * 0.12f, right = screen.x * 0.88f;
        if (at->x >= left && at->x <= right) {
            Engine::InputFeed::PointerDown(at->x, at->y);
            up_ = at;
            return false;
        }
        // Out of view: drag the row towards the middle, as a finger scrolls it.
        const float shift = std::clamp(screen.x * 0.5f - at->x, -screen.x * 0.6f, screen.x * 0.6f);
        // The drag is centred on the screen, and the 60% cap keeps it between 20% and 80% of the
        // width. On a screen 1000 wide with the icon at 1300, shift is -800 capped to -600: the
        // pointer goes down at 800 and moves in 12 steps of 50 to 200. If the row follows it, the
        // icon is then at 700 and the next try taps it.
        const Engine::Vector2 from{screen.x * 0.5f - shift * 0.5f, at->y};
        Engine::InputFeed::PointerDown(from.x, from.y);
        constexpr int kMoves = 12;
        for (int i = 1; i <= kMoves; ++i)
            drag_.push_back({from.x + shift * static_cast<float>(i) / kMoves, from.y});
        return false;
    }

    // The picked step is a decoration step (its pick, not a finish, puts it in the record).
    bool decoration() const { return decoration_; }

  private:
    std::shared_ptr<std::vector<std::string>> plan_;
    size_t k_;
    bool decoration_ = false;
    bool started_ = false;
    Engine::Ref<Engine::SceneObject> before_;
    // Where the pointer is to be lifted on the next call; empty when no release is due.
    std::optional<Engine::Vector2> up_;
    // The moves still to send for the drag under way, in order.
    std::vector<Engine::Vector2> drag_;
    int frames_ = 0;
};

// Null without a UI manager or when it has no booth to give; the return to the steps takes that
// null as the sign that the booth has closed.
CaptureUI* Booth() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    return mgr ? mgr->GetUI<CaptureUI>() : nullptr;
}

// Taps the object `object` answers every half second until `done` holds.
void TapObjectUntil(Engine::InputScript& script, const std::string& what,
                    std::function<Engine::SceneObject*()> object, std::function<bool()> done) {
    // The polling lambda cannot change its own copies, so the count and the pressed position are
    // kept in shared cells.
    auto frames = std::make_shared<int>(0);
    auto down = std::make_shared<std::optional<Engine::Vector2>>();
    script.WaitUntil(
        what,
        [=] {
            // Released before done() is asked, so the wait does not end with the pointer down.
            if (*down) {
                Engine::InputFeed::PointerUp((*down)->x, (*down)->y);
                down->reset();
                return false;
            }
            if (done()) return true;
            // Tries fall on counts 0, 30, 60 and so on. The object is looked up afresh each time;
            // a null or an unknown position only costs that turn.
            if ((*frames)++ % 30 == 0)
                if (Engine::SceneObject* o = object())
                    if (auto at = AutoplayTools::UiCentre(o)) {
                        Engine::InputFeed::PointerDown(at->x, at->y);
                        *down = at;
                    }
            return false;
        },
        kScreenFrames);
}

// The steps a script can hold: more than any DIY plan has.
constexpr size_t kMaxSteps = 40;

// Step k of `plan` (k = max: its last entry, the step picked back from the booth) when `when`
// holds: picked on the strip, played to its end, and found in the DIY record; `played` counts it.
void AppendStep(Engine::InputScript& script, Engine::App& app, std::shared_ptr<std::vector<std::string>> plan,
                size_t k, std::function<bool()> when, std::shared_ptr<size_t> played) {
    const bool afterBooth = k == std::numeric_limits<size_t>::max();
    // Worked out when the step runs: the plan is still empty while the script is built, and the
    // entry for the step after the booth is added later still.
    auto index = [plan, k, afterBooth] { return afterBooth ? plan->size() - 1 : k; };
    // The answer of when() is taken once and kept for all stages of this step. It can change
    // midway: counting the last planned step makes played equal to the plan's size, and the
    // settling wait at the end would then be skipped.
    auto on = std::make_shared<bool>(false);
    script.Do(afterBooth ? std::string("the step after the booth") : "DIY step " + std::to_string(k + 1),
              [on, when] { *on = when(); });
    // The outer pointer is a cell shared by two stages. The picker inside is made on the first
    // poll, when the plan is known, and kept because the record check asks it for decoration().
    auto picker = std::make_shared<std::shared_ptr<StepPicker>>();
    script.WaitUntil(
        afterBooth ? std::string("pick the step after the booth") : "pick DIY step " + std::to_string(k + 1),
        [on, picker, plan, index] {
            // Tested before the plan is touched, because the index of an idle slot lies past its
            // end.
            if (!*on) return true;
            if (!*picker) *picker = std::make_shared<StepPicker>(plan, index());
            return (*picker)->Step();
        },
        kScreenFrames);
    AutoplayTools::Options tools;
    tools.when = [on] { return *on; };
    tools.onToolFinished = [&app, k, afterBooth](const std::string& toolName) {
        app.Screenshot(afterBooth ? "autoplay_diy_step_after_booth_" + toolName
                                  : "autoplay_diy_step" + std::to_string(k + 1) + "_" + toolName);
    };
    tools.onToolAtRest = AutoplayLayout::ToolAtRest;
    tools.onContactToolAtRest = AutoplayLayout::ToolInSight;
    AutoplayTools::AppendPlayTool(script, tools);
    script.Do("the step is recorded", [on, plan, index, picker, played] {
        if (!*on) return;
        ++*played;
        CanvasController* c = CanvasController::Ins();
        const std::string& name = (*plan)[index()];
        // The check reads the stored record rather than the controller's state, so it covers the
        // saving too.
        const std::string record = Engine::Prefs::GetString(CanvasController::diyprogress_key, "");
        const bool recorded = c && ProgressRecord::HasStep(record, c->charDescModel->GetDIYToolIndex(name));
        if (!recorded && !(*picker && (*picker)->decoration()))
            throw std::runtime_error("DIY step '" + name + "' is not in the record '" + record + "'");
        Engine::Log::Info(kModule, "DIY: '" + name + "' done, the record is '" + record + "'");
    });
    // Passes on the 61st poll, inside the limit of 120.
    auto settle = std::make_shared<int>(0);
    script.WaitUntil(
        "the step's end settles", [on, settle] { return !*on || ++*settle > 60; }, 120);
}

}  // namespace

void AppendDiyMakeover(Engine::InputScript& script, Engine::App& app) {
    // "--character NAME" of the DIY roster starts her DIY game (or resumes it) without the home screen.
    auto fromHome = std::make_shared<bool>(true);
    script.WaitUntil(
        "the home screen or a DIY game", [] { return Shown<HomePageUI>() || InDiyGame(); }, kScreenFrames);
    // Decided once, after the wait has seen one of the two. Later steps must not ask InDiyGame()
    // instead: a run from home is in the DIY game too once the button has worked.
    script.Do("where the DIY game starts", [fromHome] { *fromHome = !InDiyGame(); });
    auto home = [fromHome] { return *fromHome; };
    script.WaitFrames(60);
    script.Do("screenshot of home", [&app, home] {
        if (home()) app.Screenshot("autoplay_diy_01_home");
    });
    // The DIY button asks for a rewarded video (the desktop's placeholder, closed once it has run);
    // a DIY game stored by an earlier run is restarted from its window.
    auto tapper = std::make_shared<AutoplayCommon::Tapper>();
    auto frames = std::make_shared<int>(0);
    auto closing = std::make_shared<std::optional<Engine::Vector2>>();
    script.WaitUntil(
        "the home screen's DIY button and its video",
        [=, &app] {
            // Also ends when the DIY window is up, which the next step answers.
            if (!home() || InDiyGame() || Shown<DIYWindowUI>()) return true;
            if (*closing) {
                Engine::InputFeed::PointerUp((*closing)->x, (*closing)->y);
                closing->reset();
                return false;
            }
            App::DesktopPanels& panels = App::DesktopPanels::Instance();
            if (Engine::SceneObject* video = panels.videoObject()) {
                // Nothing is pressed until the panel reports the video as watched.
                if (!panels.videoWatched()) return false;
                Engine::Transform* close = video->transform()->Find("BtnClose");
                if (auto at = close ? AutoplayTools::UiCentre(close->sceneObject()) : std::nullopt) {
                    app.Screenshot("autoplay_diy_01b_video");
                    Engine::InputFeed::PointerDown(at->x, at->y);
                    *closing = at;
                }
                return false;
            }
            // The tapper is polled on two successive counts out of 30 (0 and 1, 30 and 31). The
            // video branch returns earlier, so the button is not tapped while the video is up.
            if ((*frames)++ % 30 < 2) tapper->Poll("HomePageUI/BottomBar/DiyGroup/DiyBtn");
            return false;
        },
        kScreenFrames * 2);
    TapUntil(
        script, "restart in the DIY window", "DIYWindowUI/Panel/BtnCancel", [] { return InDiyGame(); },
        kScreenFrames, [] { return !InDiyGame(); });
    script.Do("the DIY game", [home] {
        // From home the record must exist and hold no steps. A named character may be resumed with
        // steps done, so her record is only logged.
        const std::string record = Engine::Prefs::GetString(CanvasController::diyprogress_key, "");
        std::optional<ProgressRecord::Diy> r = ProgressRecord::ParseDiy(record);
        if (home() && (!r || !r->steps.empty()))
            throw std::runtime_error("the DIY record of a fresh game is '" + record + "'");
        Engine::Log::Info(kModule, "DIY: '" + CanvasController::Ins()->curCharacterName +
                                       "' on the stage, record '" + record + "'");
    });
    script.WaitFrames(90);
    script.Do("screenshot of the first step", [&app] { app.Screenshot("autoplay_diy_02_first_step"); });

    // The closures below share this one vector, so it is filled in place once the run reaches the
    // planning step.
    auto plan = std::make_shared<std::vector<std::string>>();
    script.Do("plan the steps", [plan, home] {
        *plan = PlanTheSteps(!home());
        std::string order;
        for (const std::string& s : *plan) order += (order.empty() ? "" : ", ") + s;
        Engine::Log::Info(kModule, "DIY: steps in the order " + order +
                                       (home() ? " (the last one redone)" : " (her whole plan)"));
    });
    // The steps are counted as the plan is read: a named character's plan has its own length.
    auto played = std::make_shared<size_t>(0);
    auto more = [plan, played] { return *played < plan->size(); };
    // The plan's length is unknown while the script is built, so 40 slots are queued. Each slot
    // that plays adds one to played, so slot k plays when k is below the plan's size: with 4
    // entries, slots 0 to 3 play and the other 36 stay idle.
    for (size_t k = 0; k < kMaxSteps; ++k) AppendStep(script, app, plan, k, more, played);
    script.Do("screenshot of the steps done", [&app, plan, played] {
        if (*played != plan->size())
            throw std::runtime_error("the DIY plan has more steps than the autoplay plays");
        app.Screenshot("autoplay_diy_03_steps_done");
    });

    // The booth, and back to the steps from it: the strip is there to pick another step.
    TapUntil(
        script, "the HUD's photo button", "MainUI/BottomView/BottomBar/PhotoBtn",
        [] { return Shown<CaptureUI>(); }, kScreenFrames);
    script.WaitFrames(60);
    script.Do("screenshot of the booth", [&app] { app.Screenshot("autoplay_diy_04_booth_first"); });
    TapUntil(
        script, "back to the steps from the booth", "CaptureUI/BtnReturn",
        [] { return !Booth() && Shown<StepSelectPanel>() && InDiyGame(); }, kScreenFrames);
    script.WaitFrames(90);
    script.Do("screenshot of the strip after the booth", [&app, plan] {
        app.Screenshot("autoplay_diy_04b_back_at_the_steps");
        std::vector<std::string> before = *plan;
        // Goes to the back of the plan, where the slot after the booth looks. The plan is now one
        // longer than played, which does no harm as the numbered slots are behind.
        plan->push_back(StepAfterTheBooth(before));
        Engine::Log::Info(kModule, "DIY: back from the booth, picking '" + plan->back() + "' on the strip");
    });
    // A count of its own, as played has already been compared with the plan.
    auto after = std::make_shared<size_t>(0);
    AppendStep(
        script, app, plan, std::numeric_limits<size_t>::max(), [] { return true; }, after);

    TapUntil(
        script, "the HUD's photo button again", "MainUI/BottomView/BottomBar/PhotoBtn",
        [] { return Shown<CaptureUI>(); }, kScreenFrames);
    script.WaitFrames(60);
    TapUntil(
        script, "the booth's background list", "CaptureUI/BtnBG",
        [] { return Booth() && !Booth()->isFoldScrollView; }, kScreenFrames);
    script.WaitFrames(30);
    TapObjectUntil(
        script, "a background of the DIY row",
        []() -> Engine::SceneObject* {
            CaptureUI* booth = Booth();
            // Index 2 is the button tapped, so three are needed; until they exist the null makes
            // TapObjectUntil try again later.
            if (!booth || booth->allBGSelectBtn.size() < 3) return nullptr;
            VivoZa::Scripts::UI::BGSelectBtn* bg = booth->allBGSelectBtn[2].Get();
            return bg && bg->btnBody ? bg->btnBody->sceneObject() : nullptr;
        },
        [] {
            CaptureUI* booth = Booth();
            return booth && booth->allBGSelectBtn.size() >= 3 &&
                   booth->curSelectedBGBtn.Get() == booth->allBGSelectBtn[2].Get();
        });
    script.WaitFrames(60);
    script.Do("screenshot of the booth", [&app] { app.Screenshot("autoplay_diy_04_booth"); });
    TapUntil(
        script, "the shutter", "CaptureUI/BtnCapture",
        [] { return Shown<VivoZa::Scripts::UI::RoleFinishUI>(); }, kScreenFrames);
    script.WaitFrames(60 * 12);
    script.Do("screenshot of the result", [&app] { app.Screenshot("autoplay_diy_05_result"); });
    script.Do("the photo is in the gallery", [] {
        auto* ui = Core::Mgrs::UIMgr::Ins()->GetUI<VivoZa::Scripts::UI::RoleFinishUI>();
        std::string path = ui ? ui->photoLocalPath : "";
        // With an error code the file test returns false instead of throwing, so a missing screen,
        // an empty path and a missing file all end in the message below.
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            throw std::runtime_error("the DIY result stored no photo");
        Engine::Log::Info(kModule, "DIY: photo stored at " + path);
    });
    // "Play Again" starts her anew: the result let go of her, so her bundle is read again.
    TapUntil(
        script, "play again from the result", "RoleFinishUI/Panel/BtnRestart",
        [] { return !Shown<VivoZa::Scripts::UI::RoleFinishUI>() && InDiyGame() && Shown<StepSelectPanel>(); },
        kScreenFrames);
    script.WaitFrames(120);
    script.Do("screenshot of the game played again", [&app] {
        const std::string record = Engine::Prefs::GetString(CanvasController::diyprogress_key, "");
        std::optional<ProgressRecord::Diy> r = ProgressRecord::ParseDiy(record);
        // A missing record is an error here as much as one still holding steps of the first game.
        if (!r || !r->steps.empty())
            throw std::runtime_error("the DIY record after 'Play Again' is '" + record + "'");
        app.Screenshot("autoplay_diy_05b_played_again");
    });
    // Home from the game: the host's "Leave" dialog is answered with its first button.
    TapUntil(
        script, "the HUD's home button", "MainUI/TopView/HomeBtn",
        [] {
            // The id is compared so that another dialog does not pass for the one the home button
            // opens.
            const App::PanelContent* modal = App::DesktopPanels::Instance().modal();
            return modal && modal->id == "diyQuit";
        },
        kScreenFrames);
    script.WaitUntil(
        "leave the DIY game",
        [] {
            App::DesktopPanels& panels = App::DesktopPanels::Instance();
            // Whichever modal is up gets its first button pressed, on each poll until home shows.
            if (panels.modal()) panels.Press(0);
            return Shown<HomePageUI>();
        },
        kScreenFrames);
    script.WaitFrames(90);
    script.Do("screenshot of home", [&app] {
        app.Screenshot("autoplay_diy_06_home_again");
        // Fixed text: a screenshot renamed or added above has to be changed here by hand.
        Engine::Log::Info(
            kModule,
            "DIY: the screenshots show the home screen (01), the DIY character at her first "
            "step with the step strip (02), the face after each played step (step<k>; from home "
            "the last one redone, with --character her whole plan), all steps done (03), the "
            "booth (04_booth_first), the steps again with the strip after its return (04b), "
            "the step picked there (step_after_booth), the booth with a DIY background (04), "
            "the result with the photo (05), her game played again from it (05b) and home again "
            "(06)");
    });
}

}  // namespace AutoplayDiy
