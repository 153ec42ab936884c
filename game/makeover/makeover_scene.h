#pragma once
// The makeover's objects of the game scene (part of building "Game", after the camera and the
// UI canvas exist):
//   "Stage"/"LevelBase"   the stage node characters hang under (curLevelBase), moved and scaled
//                         to zoom; starts at scale 0.7
//   "ToolParent"          parent of the running tool
//   "DotLineRect"         the dotted-outline template (inactive): the packaged prefab
//                         "Prefabs/DotLineRect" (a five-point dashed line with DotLine)
//   "Canvas"/"RayMask"    the full-screen input blocker, an invisible hit target drawn above
//                         every screen (its own sorting group), hidden until the stage zooms
//   "ResMgr"              the bundle loader
//   "EyeFollow"           the eyeballs' follow (EyeFollow::Ins())
//   "CanvasController"    the makeover controller wired to all of the above, to the main camera
//                         and to the UI canvas; its start-up step is registered from here
// A missing camera or canvas is logged; the objects are made without them.
namespace Engine {
class Scene;
}

namespace Makeover {

void AddMakeoverObjects(Engine::Scene& scene);

// Registers CanvasController::InitController as the start-up step CanvasControllerInit
// (done when the program loads; tests that clear the steps call it again).
void RegisterStartupStep();

}  // namespace Makeover
