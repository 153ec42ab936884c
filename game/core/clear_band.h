#pragma once
// ClearBand: where a passing notice (a toast) can stand without lying over a control.
//
//   Find(box, rises, skip)  `box` is the notice's rectangle in screen pixels (origin bottom-left)
//                           at the place it would take, and `rises` how far it moves up while
//                           it shows. The answer is the height (screen pixels) to move it by,
//                           nearest to 0, such that from start to end it lies over no control
//                           a player can see and tap now (an active, interactable Selectable
//                           of any loaded canvas, the objects under `skip` aside). It stays
//                           on the screen; when no such place exists it is 0.
// Main thread only; reads the scene, changes nothing.
#include "engine/core/rect.h"

namespace Engine {
class SceneObject;
}

namespace ClearBand {

float Find(const Engine::Rect& box, float rises, const Engine::SceneObject* skip);

}  // namespace ClearBand
