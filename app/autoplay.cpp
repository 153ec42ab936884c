#include "app/autoplay.h"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>

#include "app/autoplay_ads.h"
#include "app/autoplay_common.h"
#include "app/autoplay_consent.h"
#include "app/autoplay_identity.h"
#include "app/autoplay_diy.h"
#include "app/autoplay_layout.h"
#include "app/autoplay_steps.h"
#include "app/autoplay_story.h"
#include "app/autoplay_watch.h"
#include "app/autoplay_tools.h"
#include "app/desktop_panels.h"
#include "game/core/base_ui.h"
#include "game/core/config_mgr.h"
#include "game/core/game_root.h"
#include "game/core/ui_mgr.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "engine/platform/app.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/capture_ui.h"
#include "game/screens/gallery_ui.h"
#include "game/screens/image_viewer.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/level_finish_ui.h"
#include "game/screens/main_ui.h"
#include "game/screens/role_finish_ui.h"
#include "game/screens/task_ui.h"

namespace Autoplay {
namespace {

using AutoplayCommon::kScreenFrames;
using AutoplayCommon::ScreenshotWhen;
using AutoplayCommon::Shown;
using AutoplayCommon::Tapper;
using AutoplayCommon::TapUntil;

constexpr const char* kModule = "Autoplay";
// Headless frames run faster than real time while a download is under way, so waits on the
// network are counted generously.
constexpr int kStartupFrames = 60 * 60 * 10;
constexpr int kMaxLevels = 8;  // more than any character's plan holds
// Frames a level-end popup is up before its screenshot: longer than the step hint's slide away.
constexpr int kPanelSettleFrames = 40;

// The level of the plan under way, counted from 1 (a resumed makeover starts past level 1).
int PlanLevel() {
    CanvasController* c = CanvasController::Ins();
    return c ? c->curLevelIndex + 1 : 0;
}

bool InMakeover() {
    CanvasController* c = CanvasController::Ins();
    return c && c->curLevel && !Shown<CaptureUI>() && !Shown<VivoZa::Scripts::UI::RoleFinishUI>();
}

// Home screen -> the first character's task chat -> the stage.
void AppendToTheStage(Engine::InputScript& script, Engine::App& app, std::shared_ptr<bool> fromHome) {
    script.Do("where the makeover starts", [fromHome] {
        CanvasController* c = CanvasController::Ins();
        *fromHome = !(c && !c->curCharacterName.empty());  // --character skips the home screen
    });
    auto home = [fromHome] { return *fromHome; };
    script.WaitUntil(
        "the home screen", [home] { return !home() || Shown<HomePageUI>(); }, kScreenFrames);
    script.WaitFrames(90);
    ScreenshotWhen(script, app, "autoplay_02_home", home);
    TapUntil(
        script, "tap Start on the home screen", "HomePageUI/StartArea/BtnStart",
        [] { return !Shown<HomePageUI>(); }, kScreenFrames, home);

    script.WaitUntil(
        "the task chat or the stage",
        [] {
            CanvasController* c = CanvasController::Ins();
            if (c && c->isDIY)
                throw std::runtime_error("'" + c->curCharacterName +
                                         "' is a DIY character: her makeover plays with --autoplay diy");
            return Shown<VivoZa::Scripts::UI::TaskUI::TaskUI>() ||
                   (c && c->curLevelBase && c->curLevel &&
                    c->curLevelBase->sceneObject()->activeInHierarchy());
        },
        kScreenFrames);
    // The bubbles arrive one by one; the photo bubble is the last.
    script.WaitFrames(60 * 5);
    ScreenshotWhen(script, app, "autoplay_03_chat",
                   [] { return Shown<VivoZa::Scripts::UI::TaskUI::TaskUI>(); });
    // The start button takes taps only once it has grown in: tap until the stage shows.
    TapUntil(
        script, "the chat's start button", "TaskUI/Window/Screen/BtnStartTask",
        [] {
            CanvasController* c = CanvasController::Ins();
            return c && c->curLevel && c->curLevelBase &&
                   c->curLevelBase->sceneObject()->activeInHierarchy() &&
                   !Shown<VivoZa::Scripts::UI::TaskUI::TaskUI>();
        },
        kScreenFrames);
}

// The end of a level: the next-level button when the HUD shows it, then the host's score popup
// (the desktop's overlay panel), answered with its button; or the photo booth after the last one.
void AppendLevelEnd(Engine::InputScript& script, Engine::App& app, int level, std::function<bool()> when,
                    std::shared_ptr<bool> repicked, std::shared_ptr<int> planLevel) {
    auto tapper = std::make_shared<Tapper>();
    auto shot = std::make_shared<bool>(false);
    auto release = std::make_shared<std::optional<Engine::Vector2>>();
    auto since = std::make_shared<int>(0);
    auto panelFrames = std::make_shared<int>(0);
    script.WaitUntil(
        "the end of level " + std::to_string(level) + " of the script",
        [=, &app] {
            if (!when()) return true;
            if (Shown<CaptureUI>()) return true;
            const App::PanelContent* panel = App::DesktopPanels::Instance().modal();
            if (panel) {
                const std::string name = "autoplay_level" + std::to_string(*planLevel);
                Engine::SceneObject* card = App::DesktopPanels::Instance().modalObject();
                ++*panelFrames;
                // Her finished look before the card: the card is held back for one drawn frame
                // (the step that ends a level, e.g. the outfit's pick, brings it in at once).
                if (*panelFrames == 1 && card) {
                    card->SetActive(false);
                    return false;
                }
                if (*panelFrames == 2 && card) {
                    app.Screenshot(name + "_done");
                    card->SetActive(true);
                    return false;
                }
                // The popup has come in, and the hint of the step just ended has slid away.
                if (!*shot && *panelFrames < kPanelSettleFrames) return false;
                if (!*shot) {
                    app.Screenshot(name + "_score");
                    *shot = true;
                    return false;
                }
                tapper->Poll("DesktopPanels/Modal_" + panel->id + "/Card/Button0");
                return false;
            }
            // The popup was answered: the next level is on (or went on while the popup was up).
            if (*shot) return true;
            if (*release) {
                Engine::InputFeed::PointerUp((*release)->x, (*release)->y);
                release->reset();
                return false;
            }
            auto* hud = VivoZa::Scripts::UI::MainUI::Ins();
            if (!hud || !hud->IsNextLevelBtnShown()) return false;
            // Once per run, with the level done and its style strip still open: another look,
            // which only goes on (the step stays done).
            if (!*repicked) {
                CanvasController* c = CanvasController::Ins();
                const std::string step = c ? c->lastToolName() : std::string();
                std::string icon;
                if (std::optional<Engine::Vector2> at = AutoplaySteps::FreeIcon(step, 1, &icon)) {
                    Engine::Log::Info(kModule,
                                      "level done, the strip still open: picking '" + icon + "' on " + step);
                    Engine::InputFeed::PointerDown(at->x, at->y);
                    *release = at;
                    *repicked = true;
                    *since = 0;
                    return false;
                }
            }
            if (++*since < 60) return false;  // the look goes on first
            tapper->Poll("MainUI/BottomView/BottomBar/NextLevelBtn");
            return false;
        },
        kScreenFrames);
}

// The photo booth, the shutter, the result with the stored photo, and home again.
void AppendBoothAndResult(Engine::InputScript& script, Engine::App& app) {
    script.WaitUntil(
        "the photo booth", [] { return Shown<CaptureUI>(); }, kScreenFrames);
    script.WaitFrames(120);
    script.Do("screenshot of the booth", [&app] { app.Screenshot("autoplay_05_booth"); });
    TapUntil(
        script, "the shutter", "CaptureUI/BtnCapture",
        [] { return Shown<VivoZa::Scripts::UI::RoleFinishUI>(); }, kScreenFrames);
    // The match rate counts up, the stars fly to the badge and a grade-up is celebrated.
    script.WaitFrames(60 * 12);
    script.Do("screenshot of the result", [&app] { app.Screenshot("autoplay_06_result"); });
    script.Do("the photo is in the gallery", [] {
        auto* ui = Core::Mgrs::UIMgr::Ins()->GetUI<VivoZa::Scripts::UI::RoleFinishUI>();
        std::string path = ui ? ui->photoLocalPath : "";
        std::error_code ec;
        if (path.empty() || !std::filesystem::is_regular_file(path, ec))
            throw std::runtime_error("the result stored no photo");
        Engine::Log::Info(kModule, "photo stored at " + path);
    });
    TapUntil(
        script, "home from the result", "RoleFinishUI/Panel/BtnHome", [] { return Shown<HomePageUI>(); },
        kScreenFrames);
    script.WaitFrames(90);
    script.Do("screenshot of home", [&app] { app.Screenshot("autoplay_07_home_again"); });
}

// One tap on `target` as soon as it is on screen.
void TapOnce(Engine::InputScript& script, const std::string& what, const std::string& target) {
    auto tapper = std::make_shared<Tapper>();
    script.WaitUntil(
        what, [tapper, target] { return tapper->Poll(target); }, kScreenFrames);
}

// Taps whatever `object` answers, every half second, until `done` holds.
void TapObjectUntil(Engine::InputScript& script, const std::string& what,
                    std::function<Engine::SceneObject*()> object, std::function<bool()> done, int maxFrames) {
    auto frames = std::make_shared<int>(0);
    auto down = std::make_shared<std::optional<Engine::Vector2>>();
    script.WaitUntil(
        what,
        [=] {
            if (*down) {
                Engine::InputFeed::PointerUp((*down)->x, (*down)->y);
                down->reset();
                return false;
            }
            if (done()) return true;
            if ((*frames)++ % 30 == 0)
                if (Engine::SceneObject* o = object())
                    if (auto at = AutoplayTools::UiCentre(o)) {
                        Engine::InputFeed::PointerDown(at->x, at->y);
                        *down = at;
                    }
            return false;
        },
        maxFrames);
}

GalleryUI* Gallery() {
    Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
    return mgr ? mgr->GetUI<GalleryUI>() : nullptr;
}

VivoZa::Scripts::UI::GalleryUI::ImageViewer* Viewer() {
    GalleryUI* g = Gallery();
    return g ? g->imageViewer.Get() : nullptr;
}

// Home -> the gallery -> the newest photo in the viewer, saved and shared -> home.
void AppendGallery(Engine::InputScript& script, Engine::App& app) {
    TapUntil(
        script, "the home screen's gallery button", "HomePageUI/BottomBar/GalleryBtn",
        [] { return Shown<GalleryUI>(); }, kScreenFrames);
    script.WaitFrames(60);
    script.Do("screenshot of the gallery", [&app] { app.Screenshot("autoplay_08_gallery"); });
    TapObjectUntil(
        script, "the newest photo's card",
        []() -> Engine::SceneObject* {
            GalleryUI* g = Gallery();
            auto* cell = g && g->mainAdapter
                             ? static_cast<MyGridItemViewsHolder*>(g->mainAdapter->CellForItem(0))
                             : nullptr;
            return cell && cell->btn ? cell->btn->sceneObject() : nullptr;
        },
        [] { return Viewer() && Viewer()->shown(); }, kScreenFrames);
    script.WaitFrames(40);
    script.Do("screenshot of the photo", [&app] { app.Screenshot("autoplay_09_photo"); });
    TapOnce(script, "save the photo", "GalleryUI/ImageViewer/BtnSave");
    script.WaitFrames(30);
    TapOnce(script, "share the photo", "GalleryUI/ImageViewer/BtnShare");
    script.WaitFrames(30);
    TapObjectUntil(
        script, "close the viewer",
        []() -> Engine::SceneObject* {
            auto* v = Viewer();
            return v && v->btnClose ? v->btnClose->sceneObject() : nullptr;
        },
        [] { return Viewer() && !Viewer()->shown(); }, kScreenFrames);
    TapUntil(
        script, "back from the gallery", "GalleryUI/Panel/BtnReturn", [] { return !Gallery(); },
        kScreenFrames);
}

// Whether the script knows who plays: a character on the stage (--character; diyCharacter
// tells whether she is of the DIY roster) or the home screen.
bool WhoPlays(bool& diyCharacter) {
    CanvasController* c = CanvasController::Ins();
    const std::string name = c ? c->curCharacterName : std::string();
    if (!name.empty()) {
        const auto& roster = Core::Mgrs::ConfigMgr::Ins().roleDIYAdConfigList;
        diyCharacter =
            std::any_of(roster.begin(), roster.end(), [&](const auto& r) { return r.JueseName == name; });
        return true;
    }
    return Shown<HomePageUI>();
}

void AppendMakeover(Engine::InputScript& script, Engine::App& app) {
    auto fromHome = std::make_shared<bool>(true);
    AppendToTheStage(script, app, fromHome);
    const std::function<bool()> rewardedUnlock = AutoplayAds::RewardedUnlock(app);
    auto backPressed = std::make_shared<bool>(false);
    auto repicked = std::make_shared<bool>(false);

    // The level of her plan under way as the script's level began: a level's last step moves the
    // controller on while its shots are still to come.
    auto planLevel = std::make_shared<int>(0);
    for (int level = 1; level <= kMaxLevels; ++level) {
        // A level is played when the makeover still runs when its turn comes.
        auto playing = std::make_shared<bool>(false);
        script.Do("level " + std::to_string(level), [playing, planLevel] {
            *playing = InMakeover();
            *planLevel = PlanLevel();
            if (*playing) Engine::Log::Info(kModule, "playing level " + std::to_string(*planLevel));
        });
        auto when = [playing] { return *playing; };
        AutoplayTools::Options tools;
        tools.when = when;
        // The face after every step, named by its level of the plan and its tool; a step that
        // ended the level under its score card is pictured by the level's "_done" shot.
        tools.onToolFinished = [&app, planLevel](const std::string& toolName) {
            if (App::DesktopPanels::Instance().modal()) return;
            app.Screenshot("autoplay_level" + std::to_string(*planLevel) + "_" + toolName);
        };
        tools.beforePick = rewardedUnlock;
        tools.onToolAtRest = AutoplayLayout::ToolAtRest;
        tools.onContactToolAtRest = AutoplayLayout::ToolInSight;
        tools.backPressed = backPressed;
        AutoplayTools::AppendPlayLevel(script, tools);
        AppendLevelEnd(script, app, level, when, repicked, planLevel);
    }
    AppendBoothAndResult(script, app);
    AppendGallery(script, app);
}

// The first character's first level, left after the first stroke of its first tool through the
// HUD's home button and the host's "Leave" dialog: home opens with no loading overlay over it,
// then Start leads back into her makeover, so nothing is left stuck.
void AppendLeaveFromALevel(Engine::InputScript& script, Engine::App& app) {
    auto fromHome = std::make_shared<bool>(true);
    AppendToTheStage(script, app, fromHome);
    // The chat's entrance starts her first tool; without one, the script does after a while.
    auto frames = std::make_shared<int>(0);
    script.WaitUntil(
        "her first tool",
        [frames] {
            CanvasController* c = CanvasController::Ins();
            Engine::Transform* tools = c ? c->toolParent.Get() : nullptr;
            if (tools && tools->childCount() > 0) return true;
            if (++*frames == 300 && c) c->StartGame();
            return false;
        },
        kScreenFrames);
    AutoplayTools::Options firstStroke;
    firstStroke.oneStroke = true;
    AutoplayTools::AppendPlayTool(script, firstStroke);
    script.WaitFrames(30);
    script.Do("screenshot of the level before leaving",
              [&app] { app.Screenshot("autoplay_leave_01_level"); });
    TapUntil(
        script, "the HUD's home button", "MainUI/TopView/HomeBtn",
        [] {
            const App::PanelContent* modal = App::DesktopPanels::Instance().modal();
            return modal && modal->id == "quit";
        },
        kScreenFrames);
    script.WaitFrames(30);
    script.WaitUntil(
        "leave the level",
        [] {
            App::DesktopPanels& panels = App::DesktopPanels::Instance();
            if (panels.modal()) panels.Press(0);
            return Shown<HomePageUI>();
        },
        kScreenFrames);
    script.WaitFrames(90);
    script.Do("screenshot of home", [&app] { app.Screenshot("autoplay_leave_02_home"); });
    TapUntil(
        script, "tap Start on the home screen again", "HomePageUI/StartArea/BtnStart",
        [] { return !Shown<HomePageUI>(); }, kScreenFrames);
    script.WaitUntil(
        "her chat or her stage again",
        [] {
            CanvasController* c = CanvasController::Ins();
            return Shown<VivoZa::Scripts::UI::TaskUI::TaskUI>() ||
                   (c && c->curLevel && c->curLevelBase &&
                    c->curLevelBase->sceneObject()->activeInHierarchy());
        },
        kScreenFrames);
    script.WaitFrames(60 * 5);
    script.Do("screenshot of her makeover again", [&app] { app.Screenshot("autoplay_leave_03_again"); });
}

}  // namespace

bool IsMode(const std::string& mode) {
    return mode.empty() || mode == kDiyMode || mode == kStoryMode || mode == kLeaveMode;
}

void Start(Engine::App& app, const std::string& mode) {
    AutoplayLayout::Install(app);
    Engine::InputScript script;
    script.WaitUntil(
        "the start-up finished",
        [] {
            if (Core::Mgrs::ConfigMgr::Ins().loadState() == Core::Mgrs::ConfigMgr::LoadState::Failed)
                throw std::runtime_error("the configuration files could not be loaded");
            return GameRoot::Ins() && GameRoot::Ins()->startupFinished();
        },
        kStartupFrames);
    script.WaitFrames(30);
    AutoplayConsent::AppendAgree(script, app);
    AutoplayIdentity::AppendPass(script, app);
    script.Do("screenshot of the start", [&app] { app.Screenshot("autoplay_01_start"); });

    if (mode == kDiyMode) {
        AutoplayDiy::AppendDiyMakeover(script, app);
        Play(app, std::move(script));
        return;
    }
    if (mode == kStoryMode) {
        AutoplayStory::AppendStory(script, app);
        Play(app, std::move(script));
        return;
    }
    if (mode == kLeaveMode) {
        script.WaitUntil(
            "the home screen", [] { return Shown<HomePageUI>(); }, kScreenFrames);
        AppendLeaveFromALevel(script, app);
        Play(app, std::move(script));
        return;
    }

    // A DIY character named with --character plays her DIY makeover.
    auto diyCharacter = std::make_shared<bool>(false);
    script.WaitUntil(
        "the home screen or a character", [diyCharacter] { return WhoPlays(*diyCharacter); }, kScreenFrames);
    Play(app, std::move(script), [&app, diyCharacter] {
        Engine::InputScript next;
        if (*diyCharacter)
            AutoplayDiy::AppendDiyMakeover(next, app);
        else
            AppendMakeover(next, app);
        return next;
    });
}

void Play(Engine::App& app, Engine::InputScript script, std::function<Engine::InputScript()> then) {
    AutoplayWatch::Install(app);
    auto& player = Engine::InputScriptPlayer::Current();
    auto rest = std::make_shared<std::function<Engine::InputScript()>>(std::move(then));
    player.SetOnFinished([&app, &player, rest](bool ok, const std::string& failure) {
        if (ok && *rest) {
            // The first part decided what follows: the player goes on with it.
            Engine::InputScript next = (*rest)();
            *rest = nullptr;
            player.Play(std::move(next));
            return;
        }
        if (ok)
            Engine::Log::Info(kModule, "the script played to its end");
        else
            Engine::Log::Error(kModule, "the script stopped: " + failure);
        // In a window too: a run watched or driven by a tool ends with its answer.
        app.runtime().RequestQuit(ok ? 0 : 3);
    });
    player.Play(std::move(script));
}

}  // namespace Autoplay
