#pragma once
// What the event system tells a handler about one pointer (a mouse button, or the primary
// finger as button 0). Positions are screen pixels, origin bottom-left.
#include <cstdint>

#include "engine/core/object.h"
#include "engine/core/scene_object.h"
#include "engine/core/vector.h"

namespace Engine {

class Camera;
class Graphic;

// One hit of a raycast. `gameObject` is the object that was hit (the graphic's or the
// collider's object); handlers are looked up from it upwards.
struct RaycastResult {
    Ref<SceneObject> gameObject;
    Ref<Graphic> graphic;  // set for UI hits
    bool isUI = false;
    int sortingOrder = 0;  // of the hit's (sub-)canvas
    int depth = 0;         // draw index within the canvas group; higher draws later (on top)
    float distance = 0;    // world hits: distance from the camera
    Vector3 worldPosition;
    Vector2 screenPosition;
    Camera* eventCamera = nullptr;  // camera that converts the screen point (nullptr: overlay)
    int index = 0;                  // place in the RaycastAll list

    bool isValid() const { return static_cast<bool>(gameObject); }
};

enum class InputButton { Left = 0, Right = 1 };

class PointerEventData {
  public:
    int pointerId = -1;  // -1 primary (left / first finger), -2 secondary
    InputButton button = InputButton::Left;
    Vector2 position;       // now
    Vector2 delta;          // since the last frame
    Vector2 pressPosition;  // where the press began
    Vector2 scrollDelta;
    RaycastResult pointerCurrentRaycast;  // topmost hit now
    RaycastResult pointerPressRaycast;    // topmost hit when the press began
    Ref<SceneObject> pointerEnter;        // object the pointer is over (the topmost hit)
    Ref<SceneObject> pointerPress;        // handler that took the press (gets up and click)
    Ref<SceneObject> rawPointerPress;     // object hit at the press, handler or not
    Ref<SceneObject> lastPress;           // last handler that took a press
    Ref<SceneObject> pointerDrag;         // handler that takes the drag
    bool eligibleForClick = false;
    bool dragging = false;
    bool useDragThreshold = true;  // an IInitializePotentialDragHandler may clear it
    int clickCount = 0;            // 2 for a second click within 0.3 s (unscaled)
    double clickTime = 0;
    bool used = false;  // set by Use(): a handler took the event

    void Use() { used = true; }
    bool IsPointerMoving() const { return delta.SqrMagnitude() > 0; }
    SceneObject* pointerCurrentRaycastObject() const { return pointerCurrentRaycast.gameObject.Get(); }
    Camera* enterEventCamera() const { return pointerCurrentRaycast.eventCamera; }
    Camera* pressEventCamera() const { return pointerPressRaycast.eventCamera; }
};

}  // namespace Engine
