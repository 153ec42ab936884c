/*
 * Turns each frame's mouse or touch state into enter, exit, down, up, click, drag, drop and scroll
 * calls on scene objects. Process runs as an Input phase hook: it casts one ray at the pointer,
 * feeds the front hit to both buttons, then settles hover and scrolling. Each button keeps its
 * press and drag state in its own PointerEventData from one frame to the next, while hover lives
 * only in that of button 0. RaycastAll rebuilds the UI frame and walks it backwards from the draw
 * order, then appends what the installed world raycaster reports.
 */
#include "engine/ui/event_system.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"

namespace Engine {

namespace ExecuteEvents {
bool ReportException(const SceneObject* o, const char* what) {
    Log::Error("EventSystem",
               Log::Cat("a handler on '", o ? o->name() : std::string("?"), "' threw: ", what));
    return true;
}
}  // namespace ExecuteEvents

namespace {
// A function-local static is built on first use, so a raycaster can be installed during program
// load, whatever the order in which globals are initialised.
EventSystem::WorldRaycaster& WorldRaycasterSlot() {
    static EventSystem::WorldRaycaster fn;
    return fn;
}

constexpr double kDoubleClickSeconds = 0.3;
}  // namespace

EventSystem::EventSystem() {
    for (int i = 0; i < 2; ++i) {
        pointers_[i] = std::make_unique<PointerEventData>();
        // Button 0 gets id -1 and button 1 gets id -2.
        pointers_[i]->pointerId = -1 - i;
        pointers_[i]->button = static_cast<InputButton>(i);
    }
    Input::mousePresent();  // the input service exists (and applies its queue) before the first Process
    Runtime::Current().AddFrameHook(
        FramePhase::Input, "ui.events", [this] { Process(); }, kEventSystemOrder);
}

EventSystem::~EventSystem() {
    // The hook captures `this`, so it must be gone before the object is; TryCurrent allows for
    // there being no runtime left at that point.
    if (Runtime* rt = Runtime::TryCurrent()) rt->RemoveFrameHook("ui.events");
}

EventSystem& EventSystem::current() {
    return Runtime::Current().Service<EventSystem>();
}

void EventSystem::SetWorldRaycaster(WorldRaycaster fn) {
    WorldRaycasterSlot() = std::move(fn);
}
EventSystem::WorldRaycaster EventSystem::worldRaycaster() {
    return WorldRaycasterSlot();
}

void EventSystem::SetEnabled(bool on) {
    // Only the flag changes: a press, drag or hover in progress is sent nothing here, and its
    // state stays as it is until Process runs again.
    enabled_ = on;
}

std::vector<RaycastResult> EventSystem::RaycastAll(Vector2 screen) {
    PointerEventData e;
    e.position = screen;
    std::vector<RaycastResult> out;
    RaycastAll(e, out);
    return out;
}

void EventSystem::RaycastAll(const PointerEventData& e, std::vector<RaycastResult>& out) {
    out.clear();
    Vector2 screen = e.position;
    if (UISystem* ui = UISystem::TryCurrent()) {
        // Canvases are updated before the frame is built, and the frame is local to this call, so
        // hits follow the current layout rather than the last one drawn.
        ui->UpdateCanvases();
        UIFrame frame;
        ui->BuildFrame(frame);
        for (auto g = frame.groups.rbegin(); g != frame.groups.rend(); ++g) {
            Camera* cam = g->rootCanvas->eventCamera();
            Vector3 point;
            // One point on the canvas serves every item of the group; when the screen position
            // cannot be mapped onto it, the whole group is skipped.
            if (!g->canvas->ScreenToWorldPoint(screen, point)) continue;
            for (auto it = g->items.rbegin(); it != g->items.rend(); ++it) {
                const UIDrawItem& item = *it;
                // A mask graphic has a second item after its children, which undoes the stencil.
                // Walking backwards meets that one first, so counting it would list the mask twice
                // and put it in front of its own children.
                if (item.kind == UIDrawItem::Kind::MaskPop || !item.blocksRaycasts) continue;
                Graphic* gr = item.graphic;
                if (!gr->raycastTarget() || !gr->isActiveAndEnabled()) continue;
                RectTransform* rt = gr->rectTransform();
                if (!rt) continue;
                Vector3 world;
                if (!UISystem::WorldPointInRect(item.world, rt->rect(), point, &world)) continue;
                bool clipped = false;
                // Follows the clip chain outwards until a negative index. With item.clip 2, whose
                // parent is 0, whose parent is -1, rectangles 2 and 0 must both contain the point.
                for (int c = item.clip; c >= 0 && !clipped; c = frame.clips[c].parent)
                    clipped =
                        !UISystem::WorldPointInRect(frame.clips[c].world, frame.clips[c].rect->rect(), point);
                if (clipped) continue;
                bool valid = true;
                try {
                    valid = gr->Raycast(screen, cam);
                } catch (const std::exception& ex) {
                    Log::Error("EventSystem",
                               Log::Cat("raycast filter of '", gr->objectName(), "' threw: ", ex.what()));
                    // A filter that throws counts as a miss, so the graphics behind it can still
                    // be hit.
                    valid = false;
                }
                if (!valid) continue;
                RaycastResult r;
                r.gameObject = gr->sceneObject();
                r.graphic = gr;
                r.isUI = true;
                r.sortingOrder = g->sortingOrder;
                r.depth = gr->depth();
                r.worldPosition = world;
                r.screenPosition = screen;
                r.eventCamera = cam;
                out.push_back(std::move(r));
            }
        }
    }
    if (auto& world = WorldRaycasterSlot()) {
        try {
            // Collected in a separate list, so a raycaster that throws midway adds nothing and the
            // UI hits stay intact. Being appended last, a world hit reaches the front only when no
            // UI graphic was hit.
            std::vector<RaycastResult> extra;
            world(screen, extra);
            for (auto& r : extra)
                if (r.gameObject) {
                    r.isUI = false;
                    r.screenPosition = screen;
                    out.push_back(std::move(r));
                }
        } catch (const std::exception& ex) {
            Log::Error("EventSystem", Log::Cat("world raycaster threw: ", ex.what()));
        }
    }
    for (size_t i = 0; i < out.size(); ++i) out[i].index = static_cast<int>(i);
}

bool EventSystem::IsPointerOverGameObject() const {
    // Reads the hit stored by the last ProcessButton call for button 0, so the answer is as old as
    // the last Process that got that far.
    return pointers_[0]->pointerCurrentRaycast.isValid();
}

bool EventSystem::IsPointerOverUI() const {
    return pointers_[0]->pointerCurrentRaycast.isValid() && pointers_[0]->pointerCurrentRaycast.isUI;
}

// ---------------------------------------------------------------------------------------------

void EventSystem::ProcessEnterExit(PointerEventData& e, SceneObject* newEnter) {
    SceneObject* old = e.pointerEnter.Get();
    if (old == newEnter) return;
    // The nearest object that is an ancestor (or self) of both stays entered.
    SceneObject* common = nullptr;
    // Finds the deepest shared ancestor. Moving from A to B, both children of P, gives P: A is
    // exited, B is entered and P hears nothing. Moving from P to its child B sends only the enter
    // to B.
    for (SceneObject* a = old; a && !common; a = a->parent())
        for (SceneObject* b = newEnter; b; b = b->parent())
            if (a == b) {
                common = a;
                break;
            }
    // Both paths are recorded before any handler runs, because a handler may reparent or destroy
    // objects; each entry is looked up again just before its call. Both lists run from the
    // innermost object outwards.
    std::vector<Ref<SceneObject>> exits, enters;
    for (SceneObject* a = old; a && a != common; a = a->parent()) exits.emplace_back(a);
    for (SceneObject* b = newEnter; b && b != common; b = b->parent()) enters.emplace_back(b);
    // Set before the calls, so exit handlers already see the new object in pointerEnter.
    e.pointerEnter = newEnter;
    for (auto& r : exits)
        if (SceneObject* o = r.Get())
            ExecuteEvents::Execute<IPointerExitHandler>(o,
                                                        [&](IPointerExitHandler& h) { h.OnPointerExit(e); });
    for (auto& r : enters)
        if (SceneObject* o = r.Get())
            ExecuteEvents::Execute<IPointerEnterHandler>(
                o, [&](IPointerEnterHandler& h) { h.OnPointerEnter(e); });
}

// The order is up, then click or drop, then end of drag. OnEndDrag still sees dragging as true and
// pointerDrag set, but pointerPress is already cleared.
void EventSystem::ReleaseButton(PointerEventData& e, SceneObject* current) {
    SceneObject* press = e.pointerPress.Get();
    if (press) ExecuteEvents::PointerUp(press, e);
    SceneObject* clickHandler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
    // Compares handlers, not the raw objects hit: pressing a button's label and releasing over its
    // icon still clicks, as both resolve to the button.
    if (press && press == clickHandler && e.eligibleForClick && !e.dragging) {
        ExecuteEvents::PointerClick(press, e);
    } else if (e.pointerDrag && e.dragging && current) {
        ExecuteEvents::ExecuteHierarchy<IDropHandler>(current, [&](IDropHandler& h) { h.OnDrop(e); });
    }
    e.eligibleForClick = false;
    e.pointerPress.Reset();
    e.rawPointerPress.Reset();
    if (SceneObject* drag = e.pointerDrag.Get(); drag && e.dragging)
        ExecuteEvents::Execute<IEndDragHandler>(drag, [&](IEndDragHandler& h) { h.OnEndDrag(e); });
    e.dragging = false;
    e.pointerDrag.Reset();
}

void EventSystem::ProcessButton(int b, const RaycastResult& hit, bool down, bool held, bool up) {
    PointerEventData& e = *pointers_[b];
    SceneObject* current = hit.gameObject.Get();
    e.pointerCurrentRaycast = hit;
    e.used = false;

    if (down) {
        e.eligibleForClick = true;
        e.delta = {};
        e.dragging = false;
        e.useDragThreshold = true;
        e.pressPosition = e.position;
        e.pointerPressRaycast = hit;
        SceneObject* handler = ExecuteEvents::ExecuteHierarchy<IPointerDownHandler>(
            current, [&](IPointerDownHandler& h) { h.OnPointerDown(e); });
        // Without a down handler the click handler becomes the press target, so the release has
        // something to compare against.
        if (!handler) handler = ExecuteEvents::GetEventHandler<IPointerClickHandler>(current);
        double now = Runtime::Current().time().unscaledTime;
        // Measured from press to press on the same handler, strictly under 0.3 s. Presses at 10.0,
        // 10.2 and 10.6 count 1, 2, then 1 again.
        if (handler && handler == e.lastPress.Get() && now - e.clickTime < kDoubleClickSeconds)
            ++e.clickCount;
        else
            e.clickCount = 1;
        e.clickTime = now;
        e.pointerPress = handler;
        e.rawPointerPress = current;
        e.lastPress = handler;
        // Looked up separately from the press, so a button inside a draggable parent can own the
        // press while the parent owns the drag.
        e.pointerDrag = ExecuteEvents::GetEventHandler<IDragHandler>(current);
        // useDragThreshold was set to true above, so a handler can clear it here to have the drag
        // begin on the next held frame without any movement.
        if (SceneObject* d = e.pointerDrag.Get())
            ExecuteEvents::Execute<IInitializePotentialDragHandler>(
                d, [&](IInitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(e); });
    }
    if (up) ReleaseButton(e, current);

    // Drag: only while the press lasts (not in its first frame: nothing has moved yet).
    if (held && !down && !up) {
        SceneObject* drag = e.pointerDrag.Get();
        if (drag && !e.dragging) {
            float t = static_cast<float>(pixelDragThreshold);
            // Compares squared straight-line distance from the press point, not the path
            // travelled. At 10 pixels, an offset of (6, 8) gives 36 + 64 = 100 and starts the
            // drag.
            if (!e.useDragThreshold || (e.pressPosition - e.position).SqrMagnitude() >= t * t) {
                ExecuteEvents::Execute<IBeginDragHandler>(drag,
                                                          [&](IBeginDragHandler& h) { h.OnBeginDrag(e); });
                // Set after the call, so OnBeginDrag still sees dragging as false; the first
                // OnDrag follows in the same frame.
                e.dragging = true;
                e.eligibleForClick = false;
                SceneObject* press = e.pointerPress.Get();
                // When the same object owns both press and drag, it keeps the press and gets its
                // up on release instead.
                if (press && press != drag) {
                    ExecuteEvents::PointerUp(press, e);
                    e.pointerPress.Reset();
                    e.rawPointerPress.Reset();
                }
            }
        }
        if (e.dragging) {
            if (SceneObject* d = e.pointerDrag.Get())
                ExecuteEvents::Execute<IDragHandler>(d, [&](IDragHandler& h) { h.OnDrag(e); });
            else
                e.dragging = false;  // the dragged object went away: the drag is over for it
        }
    }
}

void EventSystem::Process() {
    if (!enabled_) return;
    Vector2 pos = Input::mousePosition().xy();
    bool anyInput = Input::mousePresent() || Input::touchCount() > 0;
    PointerEventData& primary = *pointers_[0];
    bool pressedNow = false;
    for (int b = 0; b < 2; ++b)
        pressedNow = pressedNow || Input::GetMouseButtonDown(b) || Input::GetMouseButton(b) ||
                     Input::GetMouseButtonUp(b);
    // With no pointer and no button activity there is nothing to send, unless an object is still
    // entered and may need its exit.
    if (!anyInput && !pressedNow && !primary.pointerEnter) return;

    // The first processed frame has no earlier position, so its delta is zero instead of a jump
    // from the origin.
    Vector2 delta = havePosition_ ? pos - lastPosition_ : Vector2{};
    lastPosition_ = pos;
    havePosition_ = true;
    for (auto& p : pointers_) {
        p->position = pos;
        p->delta = delta;
        p->scrollDelta = Input::mouseScrollDelta();
    }
    RaycastAll(primary, hits_);
    // A copy of the front hit serves both buttons, hover and scroll, so UI changes made by a
    // handler do not retarget the rest of this frame.
    RaycastResult top = hits_.empty() ? RaycastResult{} : hits_.front();

    bool fromTouch = Input::touchCount() > 0;
    if (Input::GetMouseButtonDown(0)) hoverSuspended_ = false;

    for (int b = 0; b < 2; ++b)
        ProcessButton(b, top, Input::GetMouseButtonDown(b),
                      Input::GetMouseButton(b) || Input::GetMouseButtonDown(b), Input::GetMouseButtonUp(b));

    // Hover follows the primary pointer; a finger that lifts leaves everything.
    if (fromTouch && Input::GetMouseButtonUp(0)) hoverSuspended_ = true;
    // Runs after the buttons, so a lifting finger sends up and click before exit, and a landing
    // finger sends down before enter.
    ProcessEnterExit(primary, hoverSuspended_ ? nullptr : top.gameObject.Get());

    Vector2 scroll = Input::mouseScrollDelta();
    if (scroll.SqrMagnitude() > 0 && top.gameObject)
        ExecuteEvents::ExecuteHierarchy<IScrollHandler>(top.gameObject.Get(),
                                                        [&](IScrollHandler& h) { h.OnScroll(primary); });
}

}  // namespace Engine
