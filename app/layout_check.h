#pragma once
// LayoutCheck: what a player would call a broken layout, read from the frame the canvases are
// about to draw (every visible graphic, back to front, after layout):
//
//   "clipped"   a text loses lines to its box, or its letters run out of the box
//   "overlaps"  a text's letters cover another text's letters, or a control (button, toggle),
//               that it does not belong to (a label inside its button belongs to it)
//   "offscreen" a control, or a tool waiting for the player, reaches outside the screen (a
//               control wholly outside it is parked there: a folded list, a panel slid away)
//
// A screen is a child of a root canvas ("HomePageUI", "Modal_score"); each problem names it
// and the one or two widgets by their paths. Texts of different screens are compared too,
// unless the screen drawn above covers the whole screen with a dim or a background (a popup
// over a dimmed screen), or is one of the passing layers given in Options (toasts, the
// notification banner). Letters cut by a scroll view's mask count only where they show; a tap
// area that draws nothing (EmptyRaycast) is not looked at.
// Main thread only; reads the scene, changes nothing.
#include <string>
#include <vector>

namespace Engine {
class Camera;
class SceneObject;
}  // namespace Engine

namespace App::LayoutCheck {

struct Problem {
    std::string kind;    // "clipped", "overlaps", "offscreen"
    std::string screen;  // the screen of the first widget
    std::string first, second;
    std::string Line() const;  // one log line naming all of them
};

struct Options {
    float tolerance = 3;  // screen pixels a box may be crossed by before it counts
    // Screens that pass over the others for a moment: checked on their own only.
    std::vector<std::string> passingLayers = {"TipsMgrUI", "NotificationMgrUI"};
};

// The canvases of the running scene as the next frame draws them.
std::vector<Problem> CheckCanvases(const Options& options = {});

// The sprites under `root` seen by `camera` must lie inside its view (a tool at rest).
std::vector<Problem> CheckInView(Engine::SceneObject* root, const Engine::Camera* camera,
                                 const Options& options = {});

}  // namespace App::LayoutCheck
