#pragma once
// EventSystem: turns this frame's pointer (engine/input) into UI and world pointer events.
// One per runtime; it runs in the Input phase right after the input queue is applied
// (order kEventSystemOrder), so handlers run before Start and Update of the same frame.
//
// Raycasting (RaycastAll, topmost first):
//   1. UI graphics with raycastTarget, front to back in draw order: canvases by sortingOrder
//      (screen-space overlay canvases above camera canvases; sub-canvases with overrideSorting
//      form their own group), then within a group the reverse of the draw order (later siblings
//      and children above their parents). A graphic takes a hit when the point is inside its
//      rect, inside every Mask / RectMask2D above it, and it is active, enabled, not flattened by
//      a scale of 0 on itself or an ancestor, and no CanvasGroup above it has blocksRaycasts off.
//   2. then whatever the world raycaster (SetWorldRaycaster) reports, nearest first — the 2D
//      physics colliders through the main camera, once someone installs it.
//
// Routing, per button (0 = primary = first finger, 1 = secondary). "Handler of X" = the hit
// object or its nearest ancestor with an active, enabled X handler (see event_handlers.h).
//
//   situation                        | what is sent                                   | state after
//   ---------------------------------+------------------------------------------------+-----------------------------
//   pointer moves onto object B      | exit to A and its ancestors below the common   | pointerEnter = B
//   (from A; button 0 only)          | ancestor, then enter to B and its ancestors    |
//                                    | below it (no bubbling: each gets its own)      |
//   button goes down over H          | down to the handler of PointerDown (if none:   | pointerPress = that
//   handler
//                                    | the handler of PointerClick takes the press    | (or the click
//                                    handler), | silently); InitializePotentialDrag to the      | pointerDrag
//                                    = drag handler, | handler of Drag                                |
//                                    eligibleForClick = true
//   held, moved >= dragThreshold px  | BeginDrag to pointerDrag; if pointerPress is   | dragging = true,
//   from the press (or threshold off)| another object it gets up now and loses the    | eligibleForClick =
//   false,
//                                    | press; then Drag                               | pointerPress cleared
//                                    if other
//   held and dragging, any frame     | Drag to pointerDrag (also when not moving)     |
//   button goes up                   | up to pointerPress; click to it when it is the | press and drag
//   cleared
//                                    | handler of PointerClick under the pointer now  |
//                                    | and no drag happened; if dragging: Drop to the |
//                                    | handler of Drop under the pointer, EndDrag to  |
//                                    | pointerDrag                                    |
//   drag-out: held, leaves the       | exit/enter as above; the press stays (up goes  | no click unless
//   released pressed object                   | to the pressed object, no click when released  | over the
//   pressed handler
//                                    | elsewhere)                                     |
//   cancel: the pressed or dragged   | nothing more is sent to it (its handles read   | released normally
//   object dies or deactivates;      | absent); a canceled finger or a lost focus     |
//   finger canceled / focus lost     | arrives as an up (engine/input)                |
//   wheel moves                      | Scroll to the handler of Scroll under pointer  |
//
// After a touch (rather than a mouse) goes up, the pointer leaves everything: exit is sent and
// hovering starts again with the next press. A down and an up never arrive in one frame
// (engine/input spreads them), so every click has a press frame and a release frame.
#include <functional>
#include <memory>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/ui/pointer_event_data.h"

namespace Engine {

class EventSystem final : public RuntimeService {
  public:
    static constexpr int kEventSystemOrder = 100;  // after the input queue (order 0)

    // Adds hits for world objects under `screenPoint`, nearest first, after the UI hits.
    using WorldRaycaster = std::function<void(Vector2 screenPoint, std::vector<RaycastResult>& out)>;

    EventSystem();
    ~EventSystem() override;
    static EventSystem& current();

    // Every hit under the point, topmost first (see above). `index` is filled in.
    std::vector<RaycastResult> RaycastAll(Vector2 screenPoint);
    // Same into a caller's list (cleared first).
    void RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out);

    // The physics module installs the world raycaster; nullptr removes it.
    // Process-wide (the physics module installs it while the program loads).
    static void SetWorldRaycaster(WorldRaycaster fn);
    static WorldRaycaster worldRaycaster();

    // True when the primary pointer is over something that takes hits (UI or world).
    bool IsPointerOverGameObject() const;
    bool IsPointerOverUI() const;
    // The primary pointer's data (position, what it presses / drags / is over).
    const PointerEventData& primaryPointer() const { return *pointers_[0]; }
    const PointerEventData& pointer(int button) const { return *pointers_[button == 1 ? 1 : 0]; }

    // Pixels a pressed pointer must travel before a drag begins (default 10).
    int pixelDragThreshold = 10;
    // While disabled no pointer events are sent (RaycastAll still answers).
    bool enabled() const { return enabled_; }
    void SetEnabled(bool on);

    // One frame's processing; the Input hook calls it. Tests may call it between frames.
    void Process();

  private:
    void ProcessButton(int b, const RaycastResult& hit, bool down, bool held, bool up);
    void ProcessEnterExit(PointerEventData& e, SceneObject* newEnter);
    void ReleaseButton(PointerEventData& e, SceneObject* current);
    std::unique_ptr<PointerEventData> pointers_[2];
    std::vector<RaycastResult> hits_;
    bool enabled_ = true;
    bool hoverSuspended_ = false;  // after a touch lifts, until the next press
    bool havePosition_ = false;
    Vector2 lastPosition_;
};

}  // namespace Engine
