#pragma once
// LayoutCheck: what a player would call a broken layout, read from the frame the canvases are
// about to draw (every visible graphic, back to front, after layout):
//
//   "clipped"   a text loses lines to its box, or its letters run out of the box
//   "overlaps"  a text's letters cover another text's letters, or a control (button, toggle),
//               that it does not belong to (a label inside its button belongs to it)
//   "offscreen" a control, or a tool waiting for the player, reaches outside the screen (a
//               control wholly outside it is parked there: a folded list, a panel slid away)
//   "covered"   a picture lies over a good part of a text's letters (a badge that grows over a
//               sentence): drawn after the text, or drawn before it without holding all of its
//               letters; the text's own pictures and its control's do not count
//   "faint"     a label barely stands out from the picture right behind it (white on pale
//               yellow): a button's label on its button, or a text on its own plate (a title on
//               its ribbon); the contrast of their colours, the picture's read from its sprite,
//               is below Options::minContrast (minContrastSmall for small letters)
//   "cut"       a control, or a text's plate (a chat bubble), that its list's mask (or the
//               screen edge the list runs to) shows only in part, when no scroll view brings it whole into
//               view, or when it ends its list (a row that misses fitting by part of its last icon: the cut
//               promises more)
//   "under"     a control of a screen below a lightly dimmed popup (less than half: a level's
//               card) that the popup's panel covers in part, so the rest shows around the panel
//   "flat"      the backdrop the player sees, the topmost opaque picture over the whole screen
//               that is also the first thing its screen draws, shows one flat colour (no
//               picture, the white stand-in, or a sprite of one colour) with no art over it
//   "toasts"    two toasts on screen at once (they stack over each other and over the screen)
//   "covers"    a toast lies over a control of a screen below it, so the player taps the toast
//               or cannot see what the button says
//   "rests under" a panel, a strip or a button lies over a tool waiting for the player (or the
//               box it brought), so the player cannot see or take what it drew there
//
// A screen is a child of a root canvas ("HomePageUI", "Modal_score"); each problem names it
// and the one or two widgets by their paths. Texts of different screens are compared too,
// unless the screen drawn above covers the whole screen with a dim or a background (a popup
// over a dimmed screen), or is one of the passing layers given in Options (toasts, the
// notification banner). Letters cut by a scroll view's mask count only where they show; a tap
// area that draws nothing (EmptyRaycast) is not looked at.
// Main thread only; reads the scene, changes nothing.
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace Engine {
struct Color;
struct Rect;
class Camera;
class SceneObject;
}  // namespace Engine

namespace App::LayoutCheck {

struct Problem {
    std::string kind;    // "clipped", "overlaps", "offscreen", "covered", "faint", "cut", "under", "flat",
                         // "toasts", "covers", "hides", "rests on",
                         // "rests under"
    std::string screen;  // the screen of the first widget
    std::string first, second;
    std::string Line() const;  // one log line naming all of them
};

struct Options {
    float tolerance = 3;  // screen pixels a box may be crossed by before it counts
    // Share of a text's letters a later picture may cover before it counts as "covered".
    float coveredShare = 0.15f;
    // The least contrast (luminance ratio, 1 to 21) of a label on the picture behind it, and of
    // small letters: those whose font size on screen (canvas units times the canvas's scale, so a
    // card scaling in is judged at its size) is under `smallText` of the screen's height (40
    // pixels of a 1920-pixel screen).
    float minContrast = 3.0f;
    float minContrastSmall = 4.5f;
    float smallText = 40.0f / 1920.0f;
    // Screens that pass over the others for a moment: checked on their own only.
    std::vector<std::string> passingLayers = {"TipsMgrUI", "NotificationMgrUI", "Toast"};
    // Toasts: each shown child of a screen in `toastLayers` is one toast, and so is a screen in
    // `toastScreens` (the desktop's stand-in for the phone's own toast).
    std::vector<std::string> toastLayers = {"TipsMgrUI"};
    std::vector<std::string> toastScreens = {"Toast"};
    // Canvases the platform draws in the game's stead (the desktop's stand-ins for the phone's
    // video and cards): their plain colours are their own look, not a missing backdrop.
    std::vector<std::string> hostCanvases = {"DesktopPanels"};
    // Screen pixels of a tool at rest a picture of the canvases may hide before it counts (where
    // both are solid): more than a rounded corner's brush.
    float hiddenToolArea = 400;
};

// The canvases of the running scene as the next frame draws them.
std::vector<Problem> CheckCanvases(const Options& options = {});

// The canvases' texts and pictures must leave `area` (screen pixels: what the player works on,
// or what the photo is of) in view: each one drawn over it beyond the tolerance is a "hides"
// problem naming `what`. Full-screen covers (dims, flashes, backgrounds) and the passing layers
// do not count, nor do the screens named in `except` (one that belongs over the area).
// `shows`, when given, tells whether what is kept in view shows within a part of `area` (an
// outfit's picture is see-through at its box's corners): a widget over none of it passes.
std::vector<Problem> CheckClearOf(const Engine::Rect& area, const std::string& what,
                                  const std::vector<std::string>& except = {},
                                  const std::function<bool(const Engine::Rect&)>& shows = nullptr,
                                  const Options& options = {});

// A tool at rest under `root` seen by `camera` must lie clear of the named parts of her (screen
// pixels: her eyes, her mouth): each sprite over one of them is a "rests on" problem.
std::vector<Problem> CheckRestsClear(Engine::SceneObject* root, const Engine::Camera* camera,
                                     const std::vector<std::pair<std::string, Engine::Rect>>& parts,
                                     const Options& options = {});

// A tool at rest under `root` seen by `camera` (its sprites, its skeletons' attachments, each
// where its picture is solid) must show whole: each picture of the canvases (a panel, a strip,
// a button) that hides more than `hiddenToolArea` of one of them is a "rests under" problem.
// Full-screen covers and the passing layers do not count.
std::vector<Problem> CheckRestsInSight(Engine::SceneObject* root, const Engine::Camera* camera,
                                       const Options& options = {});

// The contrast of two colours as the luminance ratio (1 for the same colour, 21 for black on
// white); alpha is ignored.
float Contrast(const Engine::Color& a, const Engine::Color& b);

// The sprites under `root` seen by `camera` must lie inside its view (a tool at rest).
std::vector<Problem> CheckInView(Engine::SceneObject* root, const Engine::Camera* camera,
                                 const Options& options = {});

}  // namespace App::LayoutCheck
