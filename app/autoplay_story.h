#pragma once
// AutoplayStory: "--autoplay story". From the home screen it opens the story tab (its lock cover
// calls ShowStory, as a player's tap on the locked tab does), closes the grandmother's letter
// shown on the first visit, and plays every level of the story menu in menu order: it taps the
// level's icon, plays the level by the play registered under the name of the level's root object,
// waits for the win panel, taps its button back to the menu and waits for the menu (with the
// unlock animation on the newly opened icon). At the end it goes back to the makeover tab and
// the home screen.
//
// Every level is left once before it is won, as a player who changes their mind: the play
// runs until a conversation shows, an item is in (or on its way to) the bar, or its first
// step has passed, whichever comes first; then the HUD's back button returns to the menu (for
// the first level the run also goes through the Home tab to the makeover home and back), the
// level's icon opens it again and a fresh play wins it. Each time the menu or the home screen
// is back, a check stops the run when anything of a story level is left on screen or catches
// taps there (a level root still open, the HUD, the dialogue box, the floating message, an
// item of the bar; a tap on the menu's icons or home's Start that would land on something of
// the story). Screenshots story_level<k>_left (the menu after leaving) and, for the first
// level, story_level1_home_between. Screenshots: story_01_home, story_02_letter, story_03_menu, and per level
// k story_level<k>_start, the play's own shots, story_level<k>_win, story_level<k>_menu; then story_99_home.
// A level without a registered play, or a play that cannot go on, stops the autoplay with the reason (exit
// code 3).
//
// A level's play lives in its own file, app/autoplay_story_<name>.cpp, and registers itself:
//
//   namespace {
//   const AutoplayStory::Registrar kPlay("Level01_MusicBox", [](AutoplayStory::StoryPlay& play,
//                                                                Engine::App& app) {
//       play.TapObject("find the key", "Level01_MusicBox/Room/Key")
//           .WaitUntil("the key in the bar", [] { return AutoplayStory::BarItems() == 1; })
//           .DragToObject("the key onto the box", 0, "Level01_MusicBox/Room/Box")
//           .Screenshot(app, "story_level1_box_open");
//   });
//   }  // namespace
//
// The play is built when its level starts (its root active, the menu faded out) and its steps
// run one after the other, each polled once a frame in the script's Input phase, until the
// last has passed; the story autoplay then waits for the win panel. Input goes through
// Engine::InputFeed as a finger's would (a tap: down in one frame, up in the next; a drag: down,
// moves over several frames, up), so the UI's raycasts and drag events decide as for a player.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/transform.h"

namespace Engine {
class App;
class InputScript;
class SceneObject;
}  // namespace Engine

namespace AutoplayStory {

inline constexpr const char* kStoryMode = "story";
// Frames one step of a play may wait before the play stops (30 s of game time).
inline constexpr int kStepFrames = 60 * 30;

class StoryPlay {
  public:
    // A step polled every frame until it answers true; past `maxFrames` the play stops with
    // "<what>: not done in time". A step may throw std::runtime_error to stop with its reason.
    StoryPlay& Step(std::string what, std::function<bool()> poll, int maxFrames = kStepFrames);
    StoryPlay& Do(std::string what, std::function<void()> action);
    StoryPlay& WaitUntil(std::string what, std::function<bool()> condition, int maxFrames = kStepFrames);
    StoryPlay& WaitFrames(int frames);
    StoryPlay& WaitSeconds(float seconds);  // of game time, counted in 1/60 s frames
    // Taps the object at `path` (found active and on screen), waiting until it can be found.
    StoryPlay& TapObject(std::string what, std::string path);
    // Presses the bar item of slot `slot` and drags it onto the centre of the object at `path`
    // over `frames` frames, then releases there.
    StoryPlay& DragToObject(std::string what, int slot, std::string path, int frames = 24);
    StoryPlay& Screenshot(Engine::App& app, std::string name);
    // Waits for the dialogue box, taps through its lines (a tap every 0.4 s: one completes a
    // typing line, the next moves on) until it has closed again; with a name, a screenshot
    // is taken while the first line types.
    StoryPlay& TapThroughDialogue(std::string what, Engine::App* app = nullptr, std::string shot = {});
    // Waits until no item flies and the bar holds `n` items.
    StoryPlay& WaitForBar(std::string what, int n);

    // Runs the steps; true once every step has passed. Throws std::runtime_error to stop.
    bool Poll();
    size_t size() const { return steps_.size(); }
    // How many steps have passed.
    size_t passed() const { return index_; }

  private:
    struct Entry {
        std::string what;
        std::function<bool()> poll;
        int maxFrames;
    };
    std::vector<Entry> steps_;
    size_t index_ = 0;
    int frames_ = 0;
};

using PlayBuilder = std::function<void(StoryPlay& play, Engine::App& app)>;

// Registers the play of the level whose root object is named `rootName` (at program start).
struct Registrar {
    Registrar(std::string rootName, PlayBuilder builder);
};
// The play registered for `rootName`; nullptr when there is none.
const PlayBuilder* FindPlay(const std::string& rootName);
// The names of the registered plays.
std::vector<std::string> RegisteredPlays();

// Helpers for the plays: the number of items in the item bar; the screen centre of an object
// (active, on screen); the item of bar slot `slot`.
int BarItems();
std::optional<Engine::Vector2> ScreenCentre(const std::string& path);
Engine::SceneObject* BarItem(int slot);

// What of a story level is left over the story menu (onHome false) or the home screen (true);
// empty when nothing is.
std::string StoryLeftovers(bool onHome);

// Appends the whole story run (above) after the start-up.
void AppendStory(Engine::InputScript& script, Engine::App& app);

}  // namespace AutoplayStory
