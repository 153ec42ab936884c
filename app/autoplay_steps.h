#pragma once
// AutoplaySteps: the makeover steps the autoplay plays that are neither paint tools nor contact
// tools, driven through synthetic pointer input as a finger would:
//
//   DecorationPlayer  a decoration step: taps the first free icon of its strip (a face sticker
//                     is then dragged a little on the face, deleted with its delete button and
//                     another one picked), then the HUD's next-tool button, until the step's
//                     tool is gone or the level has moved on (after clothes); in DIY mode the
//                     step is done a moment after its pick (the step strip moves on)
//   ReturnPickPlayer  a style step restarted by the HUD's previous-tool button: picks another
//                     icon (the tool stays hidden, the look changes), then the next-tool button
//   BlendPlayer       the concealer blender: holds a finger on the face until the step is done
//   PagePeeler        the mask's page: presses near its right edge and drags it over to the
//                     left past the turn, then lets go; again until the page is gone
//
// Each Step() runs once a frame and answers true once the step is done; a step that cannot go
// on throws with the reason (the pointer released first). Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class SceneObject;
}  // namespace Engine

namespace AutoplaySteps {

// Where the makeover stands as a step starts; Passed() once the controller has moved past that
// step: another tool or level in the main mode, or in DIY mode (where the indices stay) the
// step newly in the DIY record.
struct StepMark {
    int tool = 0, level = 0;
    bool diy = false;
    int diyStep = -1;
    bool recorded = false;  // the DIY step was in the record already
    static StepMark Now();
    bool Passed() const;
};

class StepPlayer {
  public:
    virtual ~StepPlayer() = default;
    virtual bool Step() = 0;
};

using Finished = std::function<void(const std::string& toolName)>;

// The screen centre of the `skip`-th free (unlocked, on screen) icon of the style strip open
// for step `who` while it takes a pick (the last free one when there are fewer), with the
// icon's name in `picked`; nullopt when there is none to tap now.
std::optional<Engine::Vector2> FreeIcon(const std::string& who, size_t skip = 0,
                                        std::string* picked = nullptr);
// Whether `tool` (a running tool's object) is a decoration step.
bool IsDecoration(const Engine::SceneObject* tool);
// For the running tool `tool` (its object); null when it is not of that kind.
std::unique_ptr<StepPlayer> MakeDecorationPlayer(Engine::SceneObject* tool, Finished onFinished);
std::unique_ptr<StepPlayer> MakeBlendPlayer(Engine::SceneObject* tool, Finished onFinished);
// For a paint or contact style step restarted in return mode; null for a decoration step (its
// own player works the same way then).
std::unique_ptr<StepPlayer> MakeReturnPickPlayer(Engine::SceneObject* tool, Finished onFinished);

// Drives the mask's page while one waits under the controller's toolParent.
class PagePeeler {
  public:
    // True while a page is there (this frame's input is the peeler's).
    bool Step();

  private:
    std::optional<Engine::Vector2> held_;
    int frame_ = 0, tries_ = 0;
};

}  // namespace AutoplaySteps
