/*
 * Queues a run through the story levels as steps of an InputScript: nothing is tapped while
 * AppendStory runs, and the lambdas it leaves behind do the work later, frame by frame. A level's
 * own moves come from a StoryPlay, filled by the builder registered under the name of the level's
 * root object and polled from inside a script step. State that has to last from poll to poll sits
 * in shared pointers captured by those lambdas. Each level is opened, left part of the way and
 * opened again to be won, with checks between for what it left behind; a failed check throws
 * std::runtime_error.
 */
#include "app/autoplay_story.h"

#include <map>
#include <stdexcept>
#include <utility>

#include "app/autoplay_common.h"
#include "app/autoplay_tools.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/input/input_script.h"
#include "engine/io/prefs.h"
#include "engine/platform/app.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/event_system.h"
#include "game/screens/home_page_ui.h"
#include "engine/core/scene.h"
#include "engine/core/runtime.h"
#include "engine/ui/button.h"
#include "game/story/gaming_dialog.h"
#include "game/story/gaming_msg.h"
#include "game/story/gamming_ui.h"
#include "game/story/menu_controller.h"
#include "game/story/story_level_stuff.h"
#include "game/story/story_menu.h"

namespace AutoplayStory {
namespace {

using AutoplayCommon::kScreenFrames;
using AutoplayCommon::Shown;

constexpr const char* kModule = "Autoplay";
// More levels than the menu will hold for a long while; the steps past the menu's last icon pass.
constexpr int kMaxStoryLevels = 24;
// The level left by the HUD's back while its win waits out its delay (the egg slide's is the
// longest); the next level then opens and is won as every other.
constexpr int kLeftInWinDelay = 6;

// These paths have to match the object names in the scene. ScreenCentre answers nullopt for a path
// it cannot find, so a renamed object shows up as a tap step that runs out of time.
constexpr const char* kLock = "StoryCanvas/TabBar/TabStory/Lock";
constexpr const char* kStoryTab = "StoryCanvas/TabBar/TabStory";
constexpr const char* kHomeTab = "StoryCanvas/TabBar/TabHome";
constexpr const char* kLetter = "StoryCanvas/Letter";
constexpr const char* kLetterButton = "StoryCanvas/Letter/Paper/BtnOpen";
constexpr const char* kWinButton = "StoryCanvas/HUD/Main/Win/Last/BtnMenu";
constexpr const char* kDialogue = "StoryCanvas/Dialog";
constexpr const char* kBackButton = "StoryCanvas/HUD/Main/BtnBack";

// The map is made on first use because a Registrar may be a static object in another source file,
// constructed before the statics of this one.
std::map<std::string, PlayBuilder>& Registry() {
    static std::map<std::string, PlayBuilder> plays;
    return plays;
}

bool Full(const Engine::CanvasGroup* g) {
    return g && g->alpha() >= 1.0f;
}

// Needs both full alpha and no running fade, as the menu can be at full alpha on the frame a
// fade-out begins.
bool MenuShown() {
    MenuController* menu = MenuController::Ins();
    return menu && Full(menu->canvasGroup.Get()) && !menu->fading;
}

bool LetterShown() {
    Engine::SceneObject* letter = Engine::SceneObject::Find(kLetter);
    return letter && letter->activeInHierarchy();
}

int MenuIcons() {
    StoryMenu* menu = StoryMenu::Ins();
    // Reads 0 without a menu, which makes every level's steps pass as if the level did not exist.
    return menu ? static_cast<int>(menu->levelMenuIconArr.size()) : 0;
}

// The level root of menu place `level` once it runs (woken by its icon, the menu faded out).
StoryLevelStuff* Running(int level) {
    StoryLevelStuff* root = StoryLevelStuff::Instance();
    MenuController* menu = MenuController::Ins();
    // The instance may still be another level's root or an inactive one, so its index and activity
    // are checked before the menu's fade.
    if (!root || root->levelIndex != level || !root->sceneObject()->activeInHierarchy()) return nullptr;
    if (!menu || menu->fading || (menu->canvasGroup && menu->canvasGroup->alpha() > 0)) return nullptr;
    return root;
}

bool DialogueShown() {
    GamingDialogCtr* box = GamingDialogCtr::Ins();
    return box && Full(box->canvasGroup.Get());
}

bool HomeShown() {
    MenuController* menu = MenuController::Ins();
    // The home page being shown is not enough: the story menu must also have reached alpha 0 and
    // ended its fade.
    return Shown<HomePageUI>() && menu && menu->canvasGroup && menu->canvasGroup->alpha() <= 0.0f &&
           !menu->fading;
}

// Walks up from `o` itself, so an object counts as under itself; a null `o` gives false.
bool Under(const Engine::SceneObject* o, const Engine::SceneObject* ancestor) {
    for (const Engine::Transform* t = o ? o->transform() : nullptr; t; t = t->parent())
        if (t->sceneObject() == ancestor) return true;
    return false;
}

// What the topmost hit at the centre of `target` is, when it is not `target` or under it.
std::string TapStolen(Engine::SceneObject* target, const std::string& what) {
    // An empty answer means nothing to report. That includes a target with no centre on screen,
    // which is not judged at all.
    std::optional<Engine::Vector2> at = target ? AutoplayTools::UiCentre(target) : std::nullopt;
    if (!at) return {};
    std::vector<Engine::RaycastResult> hits = Engine::EventSystem::current().RaycastAll(*at);
    if (hits.empty()) return "a tap on " + what + " lands on nothing";
    // A hit on a child, such as the label of a button, counts as a hit on the target.
    if (Under(hits[0].gameObject.Get(), target)) return {};
    return "a tap on " + what + " lands on '" + hits[0].gameObject->name() + "'";
}

bool WinShown() {
    GammingUI* hud = GammingUI::Ins();
    // The panel and the group with its button are separate, and both must be at full alpha before
    // a tap on the button makes sense.
    return hud && Full(hud->winUI.Get()) && Full(hud->fadeGroup.Get());
}

// A finger's tap on the object at `path`: down on the first poll that finds it, up on the next.
class Tap {
  public:
    bool Poll(const std::string& path) {
        // Lifts at the remembered point and does not look at `path` again, so the tap ends
        // properly even if the press made the object move or vanish. This is the one case that
        // answers true.
        if (at_) {
            Engine::InputFeed::PointerUp(at_->x, at_->y);
            at_.reset();
            return true;
        }
        // When the object is not found at_ stays empty, and the next poll simply tries again.
        if ((at_ = ScreenCentre(path))) {
            Engine::InputFeed::PointerDown(at_->x, at_->y);
            std::vector<Engine::RaycastResult> hits = Engine::EventSystem::current().RaycastAll(*at_);
            // What a tap lands on tells why a play that stops did not get on.
            Engine::Log::Info(kModule,
                              "tap " + path + " lands on " +
                                  (hits.empty() ? std::string("nothing") : hits[0].gameObject->name()));
        }
        return false;
    }

    bool held() const { return at_.has_value(); }

  private:
    std::optional<Engine::Vector2> at_;
};

// Taps `path` every half second until `done` holds; passes at once while `when` does not hold.
void TapUntil(Engine::InputScript& script, const std::string& what, std::function<std::string()> path,
              std::function<bool()> done, std::function<bool()> when) {
    // The script keeps a copy of the lambda and calls it long after this function has returned, so
    // the finger and the counter live in shared pointers.
    auto tap = std::make_shared<Tap>();
    auto frames = std::make_shared<int>(0);
    script.WaitUntil(
        what,
        [=] {
            // Comes before the `done` check, so the script cannot move on to its next step with
            // the finger still down.
            if (tap->held()) {  // the finger lifts first
                tap->Poll(path());
                return false;
            }
            if (!when() || done()) return true;
            // Presses at counts 0, 30, 60 and so on. The poll that lifts the finger returns
            // earlier and is not counted, so presses are 31 polls apart.
            if ((*frames)++ % 30 == 0) tap->Poll(path());
            return false;
        },
        kScreenFrames);
}

// `frames` frames, only while `when` holds (the steps of a menu place past the last icon pass at once).
void WaitFramesWhen(Engine::InputScript& script, int frames, std::function<bool()> when) {
    auto left = std::make_shared<int>(frames);
    // When `when` does not hold the left side of the || already answers true, and the counter is
    // not touched.
    script.WaitUntil(
        "wait " + std::to_string(frames) + " frames", [left, when] { return !when() || (*left)-- <= 0; },
        frames + 2);
}

}  // namespace

// ---- StoryPlay ------------------------------------------------------------------------------

StoryPlay& StoryPlay::Step(std::string what, std::function<bool()> poll, int maxFrames) {
    // Steps run in the order they are added; the returned reference lets a builder chain its
    // calls.
    steps_.push_back({std::move(what), std::move(poll), maxFrames});
    return *this;
}

StoryPlay& StoryPlay::Do(std::string what, std::function<void()> action) {
    return Step(std::move(what), [action = std::move(action)] {
        action();
        return true;
    });
}

StoryPlay& StoryPlay::WaitUntil(std::string what, std::function<bool()> condition, int maxFrames) {
    return Step(std::move(what), std::move(condition), maxFrames);
}

StoryPlay& StoryPlay::WaitFrames(int frames) {
    // For 30 frames the counter reads 30 on the first poll and 0 on the 31st, which ends the step.
    // The limit of frames + 2 leaves room for that last poll.
    auto left = std::make_shared<int>(frames);
    return Step(
        "wait " + std::to_string(frames) + " frames", [left] { return (*left)-- <= 0; }, frames + 2);
}

StoryPlay& StoryPlay::WaitSeconds(float seconds) {
    // Reckons with 60 frames a second and rounds to the nearest frame: 0.51 s gives 30.6, and with
    // the added half 31 frames instead of 30.
    return WaitFrames(static_cast<int>(seconds * 60.0f + 0.5f));
}

StoryPlay& StoryPlay::TapObject(std::string what, std::string path) {
    auto tap = std::make_shared<Tap>();
    // Waits for the object to be found, presses, and is done on the following poll when the finger
    // lifts, so it takes two frames at least.
    return Step(std::move(what), [tap, path] { return tap->Poll(path); });
}

StoryPlay& StoryPlay::DragToObject(std::string what, int slot, std::string path, int frames) {
    struct Drag {
        int frame = -1;
        Engine::Vector2 from, to;
    };
    auto drag = std::make_shared<Drag>();
    // Copied before `what` is moved into Step, because the lambda logs the name later on.
    const std::string name = what;
    return Step(std::move(what), [drag, slot, path, frames, name] {
        // A frame of -1 means the finger is not down yet. Both ends are fixed at the moment of the
        // press, so a target that moves during the drag is not followed.
        if (drag->frame < 0) {
            Engine::SceneObject* item = BarItem(slot);
            std::optional<Engine::Vector2> from = item ? AutoplayTools::UiCentre(item) : std::nullopt;
            std::optional<Engine::Vector2> to = ScreenCentre(path);
            if (!from || !to) return false;  // the item still flies, or the target is not shown yet
            drag->from = *from;
            drag->to = *to;
            drag->frame = 0;
            Engine::InputFeed::PointerDown(from->x, from->y);
            Engine::Log::Info(kModule, name);
            return false;
        }
        ++drag->frame;
        // With 20 frames the finger moves on polls 2 to 21, is halfway on the tenth move, and
        // lifts on poll 22. With 0 frames this branch is never entered, so nothing is divided by
        // zero.
        if (drag->frame <= frames) {
            float t = static_cast<float>(drag->frame) / static_cast<float>(frames);
            Engine::InputFeed::PointerMove(drag->from.x + (drag->to.x - drag->from.x) * t,
                                           drag->from.y + (drag->to.y - drag->from.y) * t);
            return false;
        }
        Engine::InputFeed::PointerUp(drag->to.x, drag->to.y);
        return true;
    });
}

StoryPlay& StoryPlay::Screenshot(Engine::App& app, std::string name) {
    // Holds the app by reference, so the app has to outlive the play.
    return Do("screenshot " + name, [&app, name] { app.Screenshot(name); });
}

StoryPlay& StoryPlay::TapThroughDialogue(std::string what, Engine::App* app, std::string shot) {
    struct State {
        int frame = 0;
        int closedFrames = 0;
        bool shown = false;
        Tap tap;
    };
    // The counter starts once the box has reached full alpha, so the time it takes to open is not
    // part of it. The step ends on the 13th poll that finds the box invisible and letting taps
    // through.
    auto state = std::make_shared<State>();
    return Step(std::move(what), [state, app, shot] {
        GamingDialogCtr* box = GamingDialogCtr::Ins();
        Engine::CanvasGroup* group = box ? box->canvasGroup.Get() : nullptr;
        if (!group) throw std::runtime_error("the story scene has no dialogue box");
        if (state->tap.held()) {
            state->tap.Poll(kDialogue);
            return false;
        }
        if (!state->shown) {
            state->shown = group->alpha() >= 1.0f;
            return false;
        }
        ++state->frame;
        // The first line types 1.05 s after the box has come in.
        if (state->frame == 90 && app && !shot.empty()) app->Screenshot(shot);
        // Closed: the step that ran the conversation ends once the box's fade-out has waited its
        // time, a frame or two after the box reads invisible.
        if (group->alpha() <= 0.0f && !group->blocksRaycasts()) return ++state->closedFrames > 12;
        // The first multiple of 24 past 100 is 120, so taps come at 120, 144, 168 and so on, well
        // after the screenshot at 90. Polls that lift the finger are not counted.
        if (state->frame > 100 && state->frame % 24 == 0) state->tap.Poll(kDialogue);
        return false;
    });
}

StoryPlay& StoryPlay::WaitForBar(std::string what, int n) {
    return WaitUntil(std::move(what), [n] {
        GammingUI* hud = GammingUI::Ins();
        // The count alone is not enough, as it may already be right while the HUD is still busy
        // flying an item.
        return hud && !hud->doing && BarItems() == n;
    });
}

bool StoryPlay::Poll() {
    // A play that is over, or one without steps, keeps answering true.
    if (index_ >= steps_.size()) return true;
    Entry& step = steps_[index_];
    // The counter is compared before it goes up: a step with a limit of 10 is polled 11 times, and
    // the 12th call throws with the step's name.
    if (frames_++ > step.maxFrames) throw std::runtime_error(step.what + ": not done in time");
    if (!step.poll()) return false;
    // One step a frame: the next one starts in the next frame, after this one's input took effect.
    ++index_;
    // Gives the next step its full time. The call that ends the last step already answers true.
    frames_ = 0;
    return index_ >= steps_.size();
}

// ---- what a left level leaves behind -----------------------------------------------------------

std::string StoryLeftovers(bool onHome) {
    std::vector<std::string> found;
    // Looks through the root objects of every scene rather than asking for the current instance,
    // so any level still open is found, whichever one it is.
    for (const auto& scene : Engine::Runtime::Current().scenes().scenes())
        for (Engine::SceneObject* root : scene->GetRootObjects())
            if (root->activeInHierarchy() && root->Get<StoryLevelStuff>())
                found.push_back("the level '" + root->name() + "' is still open");
    // A group at alpha 0 that still blocks raycasts counts as showing, since it would swallow taps
    // meant for what lies beneath.
    auto shows = [](const Engine::CanvasGroup* g) { return g && (g->alpha() > 0.0f || g->blocksRaycasts()); };
    if (GammingUI* hud = GammingUI::Ins()) {
        if (shows(hud->mainUI.Get())) found.push_back("the story HUD shows");
        // Under a hidden HUD these would come back with the next level's HUD.
        if (shows(hud->winUI.Get())) found.push_back("the win panel shows");
        if (shows(hud->fadeGroup.Get())) found.push_back("the win panel's button shows");
        if (hud->winWaiting()) found.push_back("a win waits to show");
        if (BarItems() > 0) found.push_back("the item bar holds " + std::to_string(BarItems()) + " item(s)");
        if (hud->temp && hud->temp->childCount() > 0) found.push_back("an item is caught in flight");
        if (hud->doing) found.push_back("the HUD still flies an item");
    }
    if (GamingDialogCtr* box = GamingDialogCtr::Ins())
        if (shows(box->canvasGroup.Get())) found.push_back("the dialogue box shows");
    if (GamingMsgCtr* msg = GamingMsgCtr::Ins())
        if (msg->canvasGroup && msg->canvasGroup->alpha() > 0.0f)
            found.push_back("the floating message shows");
    if (onHome) {
        Core::Mgrs::UIMgr* mgr = Core::Mgrs::UIMgr::Ins();
        HomePageUI* home = mgr ? mgr->GetUI<HomePageUI>() : nullptr;
        Engine::Button* start = home ? home->btnStart.Get() : nullptr;
        if (!start) found.push_back("the home screen has no Start button");
        // Asked only when the button exists; otherwise its absence has already been noted and
        // there is nothing to aim at.
        std::string stolen = start ? TapStolen(start->sceneObject(), "home's Start") : "";
        if (!stolen.empty()) found.push_back(stolen);
    } else if (StoryMenu* menu = StoryMenu::Ins()) {
        for (size_t j = 0; j < menu->levelMenuIconArr.size(); ++j) {
            Engine::CanvasGroup* icon = menu->levelMenuIconArr[j].Get();
            // Icons below full alpha are passed over, because the run treats full alpha as part of
            // being unlocked and does not tap the others.
            if (!icon || icon->alpha() < 1.0f) continue;
            std::string stolen = TapStolen(icon->sceneObject(), "menu icon " + std::to_string(j + 1));
            if (!stolen.empty()) found.push_back(stolen);
        }
    }
    std::string out;
    // Joins the findings with "; " so that one error names them all; an empty string means none
    // was found.
    for (const std::string& f : found) out += (out.empty() ? "" : "; ") + f;
    return out;
}

// ---- the registry -----------------------------------------------------------------------------

Registrar::Registrar(std::string rootName, PlayBuilder builder) {
    // A second registration under the same root name replaces the first.
    Registry()[std::move(rootName)] = std::move(builder);
}

const PlayBuilder* FindPlay(const std::string& rootName) {
    auto it = Registry().find(rootName);
    // Points into the map itself. Later registrations under other names do not move the entry, so
    // the pointer stays valid.
    return it == Registry().end() ? nullptr : &it->second;
}

std::vector<std::string> RegisteredPlays() {
    std::vector<std::string> out;
    // The map is ordered, so the names come out sorted and not in order of registration.
    for (const auto& [name, builder] : Registry()) out.push_back(name);
    return out;
}

int BarItems() {
    GammingUI* hud = GammingUI::Ins();
    Engine::Transform* bar = hud ? hud->bannerItems.Get() : nullptr;
    int n = 0;
    // A slot is a child of the bar and its item is a child of the slot, so an empty slot is not
    // counted.
    for (int i = 0; bar && i < bar->childCount(); ++i)
        if (bar->GetChild(i)->childCount() > 0) ++n;
    return n;
}

Engine::SceneObject* BarItem(int slot) {
    GammingUI* hud = GammingUI::Ins();
    Engine::Transform* bar = hud ? hud->bannerItems.Get() : nullptr;
    Engine::Transform* s = bar ? bar->GetChild(slot) : nullptr;
    // `slot` counts from 0, and null means that the slot is empty or the bar is not there.
    return s && s->childCount() > 0 ? s->GetChild(0)->sceneObject() : nullptr;
}

std::optional<Engine::Vector2> ScreenCentre(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    return o ? AutoplayTools::UiCentre(o) : std::nullopt;
}

// ---- the story run ----------------------------------------------------------------------------

void AppendStory(Engine::InputScript& script, Engine::App& app) {
    // For the taps that do not depend on a level. The queued steps capture `app` by reference, so
    // it must live until the script has run.
    auto always = [] { return true; };
    script.WaitUntil(
        "the home screen", [] { return Shown<HomePageUI>(); }, kScreenFrames);
    script.WaitFrames(90);
    script.Do("screenshot of home with the story tab", [&app] { app.Screenshot("story_01_home"); });
    // The locked tab opens through its cover's ShowStory; an unlocked one is tapped itself.
    TapUntil(
        script, "open the story tab",
        [] { return ScreenCentre(kLock) ? std::string(kLock) : std::string(kStoryTab); },
        [] { return LetterShown() || MenuShown(); }, always);
    script.WaitFrames(40);
    AutoplayCommon::ScreenshotWhen(script, app, "story_02_letter", [] { return LetterShown(); });
    TapUntil(
        script, "close the letter", [] { return std::string(kLetterButton); }, [] { return !LetterShown(); },
        [] { return LetterShown(); });
    script.WaitUntil(
        "the story menu", [] { return MenuShown(); }, kScreenFrames);
    script.WaitFrames(30);
    script.Do("screenshot of the story menu", [&app] {
        app.Screenshot("story_03_menu");
        Engine::Log::Info(kModule, "the story menu holds " + std::to_string(MenuIcons()) + " level(s)");
    });

    // How many levels the menu holds is known only once it is open, so steps for a fixed number
    // are queued up front. With 8 icons, the steps of levels 9 to 24 find `when` false and pass.
    for (int level = 1; level <= kMaxStoryLevels; ++level) {
        const std::string k = std::to_string(level);
        auto when = [level] { return level <= MenuIcons(); };
        // Builds the icon's path by walking up its parents and putting each name in front, at the
        // time of the tap. Levels count from 1 and the icon array from 0.
        auto iconPath = [level]() -> std::string {
            StoryMenu* menu = StoryMenu::Ins();
            Engine::CanvasGroup* icon = menu ? menu->levelMenuIconArr[level - 1].Get() : nullptr;
            if (!icon) throw std::runtime_error("menu icon " + std::to_string(level) + " is missing");
            std::string path;
            for (Engine::Transform* t = icon->transform(); t; t = t->parent())
                path = t->sceneObject()->name() + (path.empty() ? "" : "/" + path);
            return path;
        };
        script.WaitUntil(
            "icon " + k + " unlocked",
            [when, level] {
                if (!when()) return true;
                StoryMenu* menu = StoryMenu::Ins();
                Engine::CanvasGroup* icon = menu->levelMenuIconArr[level - 1].Get();
                return icon && icon->alpha() >= 1.0f && icon->blocksRaycasts() && MenuShown();
            },
            kScreenFrames);
        // The holder exists from the start, but the play inside it is made only once the level
        // runs and its root's name is known. The steps of this level share the holder.
        auto play = std::make_shared<std::unique_ptr<StoryPlay>>();
        // Used twice for each level. The second use puts a fresh StoryPlay in the holder, so the
        // play left halfway does not carry on but begins again at its first step.
        auto startPlay = [&script, &app, k, level, when, iconPath, play](const std::string& how) {
            TapUntil(
                script, how + " level " + k, iconPath, [level] { return Running(level) != nullptr; }, when);
            script.WaitUntil(
                "level " + k + " under way",
                [when, level, play, &app] {
                    if (!when()) return true;
                    StoryLevelStuff* root = Running(level);
                    if (!root) return false;
                    const std::string& name = root->sceneObject()->name();
                    const PlayBuilder* builder = FindPlay(name);
                    // A level without a registered play stops the run, so a new level cannot slip
                    // through unplayed.
                    if (!builder)
                        throw std::runtime_error("story level " + std::to_string(level) + " ('" + name +
                                                 "') has no registered play (app/autoplay_story_<name>.cpp)");
                    Engine::Log::Info(kModule,
                                      "playing story level " + std::to_string(level) + " '" + name + "'");
                    *play = std::make_unique<StoryPlay>();
                    (*builder)(**play, app);
                    return true;
                },
                kScreenFrames);
        };
        auto checkLeftovers = [&script, k, when](bool onHome) {
            script.Do("nothing of a story level left " + std::string(onHome ? "on home" : "on the menu") +
                          " (level " + k + ")",
                      [when, onHome] {
                          if (!when()) return;
                          std::string left = StoryLeftovers(onHome);
                          if (!left.empty()) throw std::runtime_error("after leaving a story level: " + left);
                      });
        };
        startPlay("start");
        // Part of the way in, and out again.
        script.WaitUntil(
            "level " + k + " part of the way",
            [when, play] {
                if (!when()) return true;
                GammingUI* hud = GammingUI::Ins();
                // Stops at whichever comes first: a conversation, an item in the bar, an item in
                // flight, or the first finished step. It is checked before the play is polled, so
                // the level is left in that state.
                if (DialogueShown() || BarItems() > 0 || (hud && hud->doing) || (*play)->passed() >= 1)
                    return true;
                // Poll() answering true here would mean that the level was played to its end, with
                // nothing left to leave halfway.
                if ((*play)->Poll()) throw std::runtime_error("the play ended before it could be left");
                return false;
            },
            60 * 60 * 3);
        script.Do("leave level " + k, [when, level] {
            if (!when()) return;
            std::string at = DialogueShown()  ? "in a conversation"
                             : BarItems() > 0 ? "with an item in the bar"
                                              : "after its first step";
            Engine::Log::Info(kModule, "leaving story level " + std::to_string(level) + " " + at);
        });
        TapUntil(
            script, "back from level " + k, [] { return std::string(kBackButton); },
            [] { return MenuShown(); }, when);
        script.WaitUntil(
            "level " + k + " put away",
            [when] {
                if (!when()) return true;
                StoryLevelStuff* root = StoryLevelStuff::Instance();
                // The menu being shown is not proof enough; the level's root must be gone or
                // inactive as well.
                return MenuShown() && !(root && root->sceneObject()->activeInHierarchy());
            },
            kScreenFrames);
        // Half a second at 60 frames a second for late effects to show before the leftovers are
        // checked.
        WaitFramesWhen(script, 30, when);
        checkLeftovers(false);
        AutoplayCommon::ScreenshotWhen(script, app, "story_level" + k + "_left", when);
        // The detour over the makeover home is made once, after the first level, and checks the
        // leftovers both on home and again on the menu.
        if (level == 1) {
            TapUntil(
                script, "to the makeover home between plays", [] { return std::string(kHomeTab); },
                [] { return HomeShown(); }, when);
            WaitFramesWhen(script, 40, when);
            checkLeftovers(true);
            AutoplayCommon::ScreenshotWhen(script, app, "story_level1_home_between", when);
            TapUntil(
                script, "back to the story tab",
                [] { return ScreenCentre(kLock) ? std::string(kLock) : std::string(kStoryTab); },
                [] { return MenuShown(); }, when);
            WaitFramesWhen(script, 30, when);
            checkLeftovers(false);
        }
        script.WaitUntil(
            "icon " + k + " takes taps again",
            [when, level] {
                if (!when()) return true;
                StoryMenu* menu = StoryMenu::Ins();
                Engine::CanvasGroup* icon = menu->levelMenuIconArr[level - 1].Get();
                return icon && icon->blocksRaycasts() && MenuShown();
            },
            kScreenFrames);
        // The level is opened a second time after having been left, and this time its play runs to
        // the end.
        startPlay("open again");
        WaitFramesWhen(script, 60, when);
        AutoplayCommon::ScreenshotWhen(script, app, "story_level" + k + "_start", when);
        script.WaitUntil(
            "the play of level " + k,
            [when, play] {
                if (!when()) return true;
                // Advances the play by one poll a frame until its last step is done. The limit is
                // 36000 frames, ten minutes at 60 frames a second, and each step keeps its own
                // limit besides.
                return (*play)->Poll();
            },
            60 * 60 * 10);
        if (level == kLeftInWinDelay) {
            script.WaitUntil(
                "the win of level " + k + " waits out its delay",
                [when] {
                    if (!when()) return true;
                    // If the panel were already up there would be no delay left to leave in, and
                    // the check that follows would prove nothing.
                    if (WinShown()) throw std::runtime_error("the win panel showed without a wait");
                    GammingUI* hud = GammingUI::Ins();
                    return hud && hud->winWaiting();
                },
                kScreenFrames);
            script.Do("leave level " + k + " inside its win delay", [when, level] {
                if (when())
                    Engine::Log::Info(
                        kModule, "leaving story level " + std::to_string(level) + " inside its win delay");
            });
            TapUntil(
                script, "back from level " + k + " inside its win delay",
                [] { return std::string(kBackButton); }, [] { return MenuShown(); }, when);
            // Past the rest of the delay and the level's going: no win panel comes.
            WaitFramesWhen(script, 150, when);
            // A win that was still waiting, or a panel that came up after all, is reported here by
            // StoryLeftovers.
            checkLeftovers(false);
            AutoplayCommon::ScreenshotWhen(script, app, "story_level" + k + "_left_in_win_delay", when);
        } else {
            script.WaitUntil(
                "the win panel of level " + k, [when] { return !when() || WinShown(); }, kScreenFrames);
            WaitFramesWhen(script, 60, when);
            AutoplayCommon::ScreenshotWhen(script, app, "story_level" + k + "_win", when);
            TapUntil(
                script, "back to the menu from level " + k, [] { return std::string(kWinButton); },
                [] { return MenuShown(); }, when);
            // The unlock animation: one text image after another, 0.5 s each.
            WaitFramesWhen(script, 100, when);
        }
        checkLeftovers(false);
        AutoplayCommon::ScreenshotWhen(script, app, "story_level" + k + "_menu", when);
        script.Do("level " + k + " done", [when, level] {
            if (!when()) return;
            // A missing key reads as 1, meaning that just the first level is open.
            int unlocked = Engine::Prefs::GetInt(MenuController::kUnlockStoryLevelKey, 1);
            Engine::Log::Info(kModule, "story level " + std::to_string(level) + " won; " +
                                           std::to_string(unlocked) + " level(s) unlocked");
            // After winning level 3 the stored count must be at least 4. The last level is held to
            // the same rule.
            if (unlocked <= level)
                throw std::runtime_error("winning story level " + std::to_string(level) +
                                         " unlocked no further level");
        });
    }
    // Runs whatever the number of levels, and is done once the story menu has faded to alpha 0.
    TapUntil(
        script, "back to the makeover tab", [] { return std::string(kHomeTab); },
        [] {
            MenuController* menu = MenuController::Ins();
            return menu && menu->canvasGroup && menu->canvasGroup->alpha() <= 0.0f;
        },
        always);
    script.WaitFrames(40);
    script.Do("screenshot of home again", [&app] { app.Screenshot("story_99_home"); });
}

}  // namespace AutoplayStory
