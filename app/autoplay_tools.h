#pragma once
// AutoplayTools: plays the makeover's one-area paint tools as a player would, through the
// engine's input scripting — synthetic pointer presses, moves and releases in screen pixels, the
// same events a window or a phone delivers, so the tools' input guard and the UI's raycasts
// decide as they would for a finger.
//
//   Engine::InputScript script;
//   AutoplayTools::AppendPlayLevel(script);        // every tool of the current level
//   script.Do("photo", [&] { app.Screenshot("autoplay_level1_done"); });
//
// One tool (AppendPlayTool): waits for the running tool (the child of the controller's
// toolParent carrying a OneAreaPaintTool); while its style strip waits for a pick it taps the
// first icon without a lock badge; once the tool takes input it drags the pointer in rows over
// the world rectangle of the tool's layer (mapped through the main camera, the tool's own
// distance from the pointer taken off so that the painter's stamps cover the layer), releases,
// and repeats with shifted rows until the tool reports its finish. A tool that never gets ready,
// a strip with no free icon, a press the tool does not take (twice) or too many passes fail
// the script with a reason. A running tool that is no paint tool fails it too.
//
// With Options::oneStroke the tool's first stroke ends the step (a script that leaves a tool
// part of the way).
//
// A level (AppendPlayLevel): waits for the level's first tool (started by the task chat's
// entrance; when nothing starts it within 300 frames, CanvasController::StartGame); then each
// tool in turn, moving on
// between tools with the HUD's next-tool button when it is shown (a tap), else StartGame. It
// ends once the last tool has reported and the level-end zoom is over. A step restarted by the
// HUD's previous-tool button (Options::backPressed) takes a pick only, then the next-tool button.
// Main thread (script steps run in the Input phase).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/vector.h"

namespace Engine {
class InputScript;
class SceneObject;
}  // namespace Engine

namespace AutoplayTools {

struct Options {
    int maxFramesPerTool = 60 * 60;   // arrival, pick and painting of one tool
    float worldStepPerFrame = 0.16f;  // pointer speed while dragging, in world units a frame
    int maxPasses = 8;                // drags over the layer before giving up
    // When set and false as a step starts, the step passes at once (a script that plays a level
    // only when a character was loaded).
    std::function<bool()> when;
    // Called when a tool reported its finish, with the tool's name.
    std::function<void(const std::string& toolName)> onToolFinished;
    // Called on every frame while a paint tool's open style strip waits for a pick, before the
    // usual pick; true while it works the strip itself (the usual pick waits). Once it has
    // returned true for a tool, whatever it picked stands for that tool.
    std::function<bool()> beforePick;
    // Called once a tool waits for the player (ready, and still for a few frames), with its name.
    std::function<void(const std::string& toolName)> onToolAtRest;
    // Called once a contact tool (a lens, a roller, a pen) waits for its first contact, still
    // for a few frames, with its object's name; while it is set the first press waits for that.
    std::function<void(const std::string& toolName)> onContactToolAtRest;
    // When set and false: the first time the HUD offers its previous-tool button as a tool
    // starts, the button is pressed (and this becomes true); the step it restarts is played in
    // return mode (another look picked, then the next-tool button).
    std::shared_ptr<bool> backPressed;
    // The tool's first stroke only: a paint tool is dragged along one row of its layer and let
    // go, a contact tool makes its first contact; the step then counts as played (unfinished,
    // onToolFinished not called). Other steps play as usual.
    bool oneStroke = false;
};

// The centre of a UI element in screen pixels, where a finger taps it; nullopt while it is
// inactive, hidden by scale or outside a canvas.
std::optional<Engine::Vector2> UiCentre(Engine::SceneObject* object);

void AppendPlayTool(Engine::InputScript& script, const Options& options = {});
void AppendPlayLevel(Engine::InputScript& script, const Options& options = {});

}  // namespace AutoplayTools
