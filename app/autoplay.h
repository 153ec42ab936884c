#pragma once
// The autoplay demo: the game plays itself through the engine's input scripting, as a player
// would, and takes screenshots at the moments worth looking at. Headless runs end when the
// script ends (exit code 0) or when a step cannot be done (exit code 3): a wait that runs past
// its time, or a makeover that fails and goes home (a tool without a template, a character that
// does not load), which stops the script at once with the fault as its reason.
#include <functional>
#include <string>

namespace Engine {
class App;
}

namespace Engine {
class InputScript;
}

namespace Autoplay {
// The modes of "--autoplay [MODE]": "" a makeover (with "--character NAME" hers, from where her
// saved progress stands), kDiyMode a DIY makeover (app/autoplay_diy.h), kStoryMode every story
// level of the story menu (app/autoplay_story.h), kLeaveMode the first character's first level
// left part of the way through the HUD's home button and the host's "Leave" dialog, then her
// makeover started again from home.
inline constexpr const char* kDiyMode = "diy";
inline constexpr const char* kStoryMode = "story";
inline constexpr const char* kLeaveMode = "leave";
bool IsMode(const std::string& mode);
// Starts the script of `mode` in the app's runtime. Screenshots go to the app's screenshot folder.
void Start(Engine::App& app, const std::string& mode = "");
// Plays `script` with the stuck-script watch (app/autoplay_watch.h); the run quits when it ends,
// headless or in a window: 0 when it played to its end, 3 when it stopped.
// With `then`, the script is a first part: when it plays to its end, `then` gives the part that
// follows (chosen by what the first part found), played the same way.
void Play(Engine::App& app, Engine::InputScript script, std::function<Engine::InputScript()> then = {});
}  // namespace Autoplay
