#pragma once
// Input scripts: a list of pointer and key steps played frame by frame into InputFeed, for
// tests and the autoplay demo. Deterministic: every step is counted in frames, never in wall
// time, and a script feeds its events in the Input phase just before the queue is applied
// (order Input::kInputScriptOrder), so a scripted press is "down" in the frame its step runs.
//
// Frame accounting (k = the frame a step starts in):
//   Press / MoveTo / Release       one event in frame k; the next step starts in frame k+1
//   Tap(at, hold)                  down in k, up in k+hold (hold >= 1); next step in k+hold+1
//   Drag(path, n)                  down at path[0] in k, moves in k+1..k+n (evenly along the
//                                  path's length, the last one exactly at its end), up at the end
//                                  in k+n+1; next step in k+n+2
//   PressKey(key, hold)            like Tap, for a key
//   WaitFrames(n)                  n frames without script input; the next step starts in k+n
//   WaitUntil(cond, max)           cond is tried in k, k+1, ... ; the next step starts in the
//                                  frame it is first true; false in k+max as well: the script fails
//   Do(action)                     runs in frame k; the next step starts in frame k too
//   Touches(paths, n)              finger i (ids firstFinger + i) down at paths[i][0] in k, all
//                                  move in k+1..k+n (each evenly along its own path), all up at
//                                  their ends in k+n+1; next step in k+n+2 (a pinch, a twist)
//   Pinch(centre, from, to, n)     two fingers on a horizontal line through `centre`, `from`
//                                  pixels apart, moved to `to` apart: Touches of two paths
//   SetAttitude / SetAcceleration / SetBattery   a sensor value fed in frame k; the next step
//                                  starts in frame k too (the value shows from frame k on)
// Steps that name an object ask the screen locators (below) where its centre is when the step
// starts; an object no locator finds fails the script. A failed script stops at once, releases
// what it holds, and reports "step <n> (<step>): <reason>" through failure() and the log.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/quaternion.h"
#include "engine/core/runtime.h"
#include "engine/core/vector.h"
#include "engine/input/input.h"
#include "engine/input/key_code.h"

namespace Engine {

// Screen locators: "where on the screen is the object called X?" Modules that know where things
// are drawn (the UI canvas, the cameras) add one; the input module itself knows nothing of them.
// A locator answers the centre in screen pixels (bottom-left origin), or nothing when the name
// is not its kind of object, is inactive, or is off-screen/hidden.
namespace ScreenLocators {
using Locator = std::function<std::optional<Vector2>(std::string_view nameOrPath)>;
// Locators are asked by ascending `order` (the UI at 0, world objects at 100).
void Add(std::string key, Locator locator, int order = 0);
void Remove(const std::string& key);
std::optional<Vector2> Locate(std::string_view nameOrPath);
}  // namespace ScreenLocators

class InputScript {
  public:
    InputScript();
    ~InputScript();
    InputScript(InputScript&&) noexcept;
    InputScript& operator=(InputScript&&) noexcept;

    InputScript& Press(Vector2 at, int button = 0);
    InputScript& MoveTo(Vector2 at);
    InputScript& Release(int button = 0);  // where the script's pointer last was
    InputScript& Tap(Vector2 at, int holdFrames = 1, int button = 0);
    InputScript& TapObject(std::string nameOrPath, int holdFrames = 1);
    InputScript& PressObject(std::string nameOrPath, int button = 0);
    // Waits (up to maxFrames) until the object can be located, then taps it.
    InputScript& TapWhenReady(std::string nameOrPath, int maxFrames);
    InputScript& Drag(std::vector<Vector2> path, int frames, int button = 0);
    InputScript& DragObject(std::string nameOrPath, Vector2 offset, int frames);
    InputScript& PressKey(KeyCode key, int holdFrames = 1);
    InputScript& WaitFrames(int frames);
    InputScript& WaitUntil(std::string what, std::function<bool()> condition, int maxFrames);
    InputScript& WaitForObject(std::string nameOrPath, int maxFrames);
    InputScript& Do(std::string what, std::function<void()> action);
    InputScript& Touches(std::vector<std::vector<Vector2>> paths, int frames, int firstFinger = 0);
    InputScript& Pinch(Vector2 centre, float fromDistance, float toDistance, int frames);
    InputScript& SetAttitude(Quaternion attitude);
    InputScript& SetAcceleration(Vector3 g);
    InputScript& SetBattery(float level, BatteryStatus status);

    size_t size() const;

    struct Step;  // internal

  private:
    friend class InputScriptPlayer;
    InputScript& Add(std::unique_ptr<Step> step);
    std::vector<std::unique_ptr<Step>> steps_;
};

enum class ScriptStatus { Idle, Running, Succeeded, Failed };

// Plays one script at a time in the current runtime.
class InputScriptPlayer final : public RuntimeService {
  public:
    InputScriptPlayer();
    ~InputScriptPlayer() override;
    static InputScriptPlayer& Current();

    // Starts `script` in the next frame's Input phase. A script still running is stopped first
    // (its held buttons released) and reported as failed with "replaced".
    void Play(InputScript script);
    void Stop();  // counts as failed: "stopped"
    ScriptStatus status() const { return status_; }
    bool running() const { return status_ == ScriptStatus::Running; }
    bool succeeded() const { return status_ == ScriptStatus::Succeeded; }
    const std::string& failure() const { return failure_; }
    int stepIndex() const { return static_cast<int>(index_); }  // 0-based step now running
    // Called once when a script ends: (true, "") or (false, reason).
    void SetOnFinished(std::function<void(bool ok, const std::string& failure)> fn) {
        onFinished_ = std::move(fn);
    }

    struct Context;  // internal

  private:
    void Tick();
    void Finish(bool ok, std::string failure);
    void ReleaseHeld();
    InputScript script_;
    size_t index_ = 0;
    int frameInStep_ = 0;
    ScriptStatus status_ = ScriptStatus::Idle;
    std::string failure_;
    std::function<void(bool, const std::string&)> onFinished_;
    std::unique_ptr<Context> ctx_;
};

}  // namespace Engine
