#pragma once
// The event system's world raycaster: the 2D colliders under a screen point, seen through the
// main camera, so that world objects with colliders get pointer events (down, up, click, drag)
// after the UI has had its turn. Installed as EventSystem's world raycaster while the program
// loads; nothing to wire by hand.
//
// A screen point is converted by the main camera (the first active, enabled camera tagged
// "MainCamera"); colliders on layers outside its culling mask, or on "Ignore Raycast", are left
// out; triggers count unless PhysicsWorld::queriesHitTriggers is off. Hits come topmost first:
//   1. the hit object's renderer: higher sorting layer value, then higher order in layer
//      (an object without a renderer counts as the Default layer, order 0),
//   2. then nearer to the camera (smaller world z),
//   3. then the order the colliders joined the world.
// No main camera, or no physics world in this runtime: no hits (and no world is made).
#include <vector>

#include "engine/core/vector.h"
#include "engine/ui/pointer_event_data.h"

namespace Engine::PhysicsRaycaster {

// Appends the hits under `screenPoint` to `out`, topmost first.
void Raycast(Vector2 screenPoint, std::vector<RaycastResult>& out);

// Installs (again) or removes the raycaster; for tests and tools that swap it.
void Install();
void Uninstall();

}  // namespace Engine::PhysicsRaycaster
