/*
 * Turns events fed between frames into the input state that game code reads. The InputFeed
 * functions queue events under a mutex; BeginFrame, run by a frame hook, clears the last frame's
 * edges and applies the queue in order; the Input functions then read the result. Apply returns
 * false when an event must wait because its button, finger or key has already changed this frame,
 * as noted in FrameMarks. That event and those behind it then return to the front of the queue.
 */
#include "engine/input/input.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/input/input_feed.h"
#include "engine/input/keyboard_sensors.h"
#include "engine/input/input_state.h"

namespace Engine {

InputState::InputState() {
    // The service is made the first time anything reads or feeds input; from then on every
    // frame ages the edges, even frames without events.
    Runtime::Current().AddFrameHook(
        FramePhase::Input, "input.apply", [this] { BeginFrame(); }, Input::kInputApplyOrder);
}

// The hook's lambda holds this object, so it has to be removed before the object goes. TryCurrent
// allows for there being no current runtime at that point.
InputState::~InputState() {
    if (Runtime* rt = Runtime::TryCurrent()) rt->RemoveFrameHook("input.apply");
}

InputState& CurrentInput() {
    return Runtime::Current().Service<InputState>();
}

void InputState::Enqueue(const InputEvent& e) {
    std::lock_guard lock(mutex_);
    queue_.push_back(e);
}

int InputState::pending() const {
    std::lock_guard lock(mutex_);
    return static_cast<int>(queue_.size());
}

void InputState::BeginFrame() {
    // Edges last one frame, so they are cleared before new events can set them; held carries over.
    for (auto& b : buttons) b.down = b.up = false;
    for (auto& k : keys) k.down = k.up = false;
    scroll = {};
    inputString.clear();
    // Touches that ended last frame leave here rather than in Apply, which gives the game one
    // frame to see them.
    std::erase_if(touches, [](const Touch& t) {
        return t.phase == TouchPhase::Ended || t.phase == TouchPhase::Canceled;
    });
    // A finger with no event this frame stays Stationary with no movement; TouchMove overrides
    // both.
    for (auto& t : touches) {
        t.phase = TouchPhase::Stationary;
        t.deltaPosition = {};
    }

    std::deque<InputEvent> work;
    {
        std::lock_guard lock(mutex_);
        work.swap(queue_);
    }
    FrameMarks marks;
    while (!work.empty()) {
        // Stops at the first event that must wait. Down, up, down for one button fed together take
        // three frames: the first applies the down, the second the up, the third the last down.
        if (!Apply(work.front(), marks)) break;
        work.pop_front();
    }
    if (!work.empty()) {
        // Whatever waits goes back in front of events fed meanwhile, keeping the feed order.
        std::lock_guard lock(mutex_);
        // Going backwards keeps the order: with A, B waiting and C newly fed, pushing B and then A
        // in front gives A, B, C.
        for (auto it = work.rbegin(); it != work.rend(); ++it) queue_.push_front(*it);
    }
}

// Skips touches that have ended but are still listed for this frame, so a late move or up for such
// a finger finds nothing.
Touch* InputState::FindTouch(int fingerId) {
    for (auto& t : touches)
        if (t.fingerId == fingerId && t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
            return &t;
    return nullptr;
}

// True means the event is used up, even if it was ignored; false means try again next frame. The
// held test comes before the mark test so that a repeated down is dropped instead of holding up
// the queue.
bool InputState::PressButton(int b, Vector2 at, FrameMarks& marks) {
    if (b < 0 || b >= kButtons) return true;
    if (buttons[b].held) return true;  // already down: nothing to do
    if (marks.button[b]) return false;
    marks.button[b] = true;
    buttons[b].held = buttons[b].down = true;
    pointer = at;
    return true;
}

bool InputState::ReleaseButton(int b, Vector2 at, FrameMarks& marks) {
    if (b < 0 || b >= kButtons) return true;
    if (!buttons[b].held) return true;
    if (marks.button[b]) return false;
    marks.button[b] = true;
    buttons[b].held = false;
    buttons[b].up = true;
    pointer = at;
    return true;
}

bool InputState::Apply(const InputEvent& e, FrameMarks& marks) {
    using K = InputEvent::Kind;
    auto fingerMarked = [&](int id) {
        return std::find(marks.fingers.begin(), marks.fingers.end(), id) != marks.fingers.end();
    };
    switch (e.kind) {
        case K::PointerDown:
            mouseSeen = true;
            return PressButton(e.id, e.position, marks);
        case K::PointerUp:
            mouseSeen = true;
            return ReleaseButton(e.id, e.position, marks);
        case K::PointerMove:
            mouseSeen = true;
            pointer = e.position;
            return true;
        case K::Scroll:
            // For this kind, position carries the wheel movement, and it adds up: two events of
            // (0, 1) in one frame read as (0, 2).
            scroll += e.position;
            return true;
        case K::TouchDown: {
            if (FindTouch(e.id)) return true;  // a second down for a finger that is down
            // Both tests matter. If finger 1 lifts while finger 2 stays down, primaryFinger_ is -1
            // but the list is not empty, so a new finger 3 does not take over the pointer.
            bool primary = primaryFinger_ < 0 && touches.empty();
            // Decided before anything changes, because a refused event is applied again from the
            // start next frame. Button 0 is tested here too, since PressButton could otherwise
            // refuse after the touch was already added.
            if (fingerMarked(e.id) || (primary && marks.button[0])) return false;
            marks.fingers.push_back(e.id);
            Touch t;
            t.fingerId = e.id;
            t.position = t.rawPosition = e.position;
            t.phase = TouchPhase::Began;
            touches.push_back(t);
            if (primary) {
                primaryFinger_ = e.id;
                PressButton(0, e.position, marks);
            }
            return true;
        }
        case K::TouchMove: {
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            if (t->phase == TouchPhase::Began && fingerMarked(e.id)) {
                // Moved in the frame it began: it still reports Began, at the new place.
            } else {
                t->phase = TouchPhase::Moved;
            }
            // Adds to the movement, so moves from x 10 to 14 and then to 20 in one frame give a
            // delta of 10.
            t->deltaPosition += e.position - t->position;
            t->position = e.position;
            if (e.id == primaryFinger_) pointer = e.position;
            return true;
        }
        case K::TouchUp:
        case K::TouchCancel: {
            Touch* t = FindTouch(e.id);
            if (!t) return true;
            bool primary = e.id == primaryFinger_;
            // A finger that went down this frame waits, so the game sees Began before Ended or
            // Canceled.
            if (fingerMarked(e.id) || (primary && marks.button[0])) return false;
            marks.fingers.push_back(e.id);
            // A cancel is fed without a position, so the touch ends where it last was.
            Vector2 at = e.kind == K::TouchUp ? e.position : t->position;
            t->deltaPosition += at - t->position;
            t->position = at;
            t->phase = e.kind == K::TouchUp ? TouchPhase::Ended : TouchPhase::Canceled;
            if (primary) {
                primaryFinger_ = -1;
                ReleaseButton(0, at, marks);
            }
            return true;
        }
        case K::KeyDown:
        case K::KeyUp: {
            int k = e.id;
            if (k <= 0 || k >= static_cast<int>(KeyCode::Count)) return true;
            bool down = e.kind == K::KeyDown;
            // Drops both a repeated down, such as keyboard auto-repeat, and an up for a key that
            // is not held. Neither may reach the mark test, or it would delay the events behind
            // it.
            if (keys[k].held == down) return true;
            if (marks.key[k]) return false;
            marks.key[k] = true;
            keys[k].held = down;
            (down ? keys[k].down : keys[k].up) = true;
            return true;
        }
        case K::Text:
            // Text typed between two frames is one frame's text; it never waits.
            inputString += e.text;
            return true;
        case K::Attitude:
            gyro.attitude = e.rotation;
            return true;
        case K::RotationRate:
            gyro.rotationRate = e.vector;
            return true;
        case K::Gravity:
            gyro.gravity = e.vector;
            return true;
        case K::Acceleration:
            // Uses the gravity applied so far, and a later Gravity event does not redo the
            // subtraction, so feed gravity first. With both at (0, 0, -1), userAcceleration is
            // zero.
            acceleration = e.vector;
            gyro.userAcceleration = e.vector - gyro.gravity;
            return true;
        case K::Battery:
            // Any negative level becomes -1, meaning unknown; 1.2 becomes 1.
            batteryLevel = e.level < 0 ? -1.0f : std::min(e.level, 1.0f);
            batteryStatus = e.status;
            return true;
        case K::ReleaseAll: {
            // The three checks run before any release, so the event either applies as a whole or
            // waits as a whole. It waits if something still down was pressed this frame, which
            // keeps that press visible for a frame.
            for (int b = 0; b < kButtons; ++b)
                if (buttons[b].held && marks.button[b]) return false;
            for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
                if (keys[k].held && marks.key[k]) return false;
            for (auto& t : touches)
                if (fingerMarked(t.fingerId) && t.phase == TouchPhase::Began) return false;
            for (int b = 0; b < kButtons; ++b) ReleaseButton(b, pointer, marks);
            for (int k = 1; k < static_cast<int>(KeyCode::Count); ++k)
                if (keys[k].held) {
                    // The mark makes a press of the same key fed after the release wait for the
                    // next frame.
                    marks.key[k] = true;
                    keys[k].held = false;
                    keys[k].up = true;
                }
            for (auto& t : touches)
                if (t.phase != TouchPhase::Ended && t.phase != TouchPhase::Canceled)
                    t.phase = TouchPhase::Canceled;
            primaryFinger_ = -1;
            return true;
        }
    }
    // An unhandled kind counts as used up, so it cannot block the queue.
    return true;
}

// ---------------------------------------------------------------------------------------------

namespace Input {
namespace {
// Guards the array index: the readers test it before && and so never index with a bad button.
bool ValidButton(int b) {
    return b >= 0 && b < InputState::kButtons;
}
bool ValidKey(KeyCode k) {
    return k > KeyCode::None && k < KeyCode::Count;
}
}  // namespace

bool GetMouseButtonDown(int b) {
    return ValidButton(b) && CurrentInput().buttons[b].down;
}
bool GetMouseButton(int b) {
    return ValidButton(b) && CurrentInput().buttons[b].held;
}
bool GetMouseButtonUp(int b) {
    return ValidButton(b) && CurrentInput().buttons[b].up;
}
Vector3 mousePosition() {
    return Vector3(CurrentInput().pointer);
}
Vector2 mouseScrollDelta() {
    return CurrentInput().scroll;
}
bool mousePresent() {
    return CurrentInput().mouseSeen;
}

int touchCount() {
    return static_cast<int>(CurrentInput().touches.size());
}
Touch GetTouch(int index) {
    auto& t = CurrentInput().touches;
    if (index < 0 || index >= static_cast<int>(t.size())) return {};
    return t[index];
}
// The list itself, not a copy: BeginFrame edits it, so don't keep references to its elements
// across frames.
const std::vector<Touch>& touches() {
    return CurrentInput().touches;
}

bool GetKeyDown(KeyCode k) {
    return ValidKey(k) && CurrentInput().keys[static_cast<int>(k)].down;
}
bool GetKey(KeyCode k) {
    return ValidKey(k) && CurrentInput().keys[static_cast<int>(k)].held;
}
bool GetKeyUp(KeyCode k) {
    return ValidKey(k) && CurrentInput().keys[static_cast<int>(k)].up;
}
const std::string& inputString() {
    return CurrentInput().inputString;
}
// Fingers are not looked at directly, but one that drives button 0 counts through that button.
bool anyKey() {
    auto& s = CurrentInput();
    for (auto& b : s.buttons)
        if (b.held) return true;
    for (auto& k : s.keys)
        if (k.held) return true;
    return false;
}
bool anyKeyDown() {
    auto& s = CurrentInput();
    for (auto& b : s.buttons)
        if (b.down) return true;
    for (auto& k : s.keys)
        if (k.down) return true;
    return false;
}

GyroscopeState& gyro() {
    return CurrentInput().gyro;
}
// Written straight to the state, not queued, so it reads back at once; no event in Apply changes
// it.
void SetGyroEnabled(bool enabled) {
    CurrentInput().gyro.enabled = enabled;
}
Vector3 acceleration() {
    return CurrentInput().acceleration;
}
float batteryLevel() {
    return CurrentInput().batteryLevel;
}
BatteryStatus batteryStatus() {
    return CurrentInput().batteryStatus;
}
bool keyboardSensors() {
    return CurrentInput().keyboardSensors;
}

}  // namespace Input

// ---------------------------------------------------------------------------------------------

namespace InputFeed {
namespace {
using K = InputEvent::Kind;
// The meaning of id depends on kind: a button, a finger or a key code. Likewise p is a place or,
// for Scroll, a movement.
void Push(K kind, int id = 0, Vector2 p = {}) {
    InputEvent e;
    e.kind = kind;
    e.id = id;
    e.position = p;
    CurrentInput().Enqueue(e);
}
void PushVector(K kind, Vector3 v) {
    InputEvent e;
    e.kind = kind;
    e.vector = v;
    CurrentInput().Enqueue(e);
}
}  // namespace

void PointerDown(float x, float y, int button) {
    Push(K::PointerDown, button, {x, y});
}
void PointerMove(float x, float y) {
    Push(K::PointerMove, 0, {x, y});
}
void PointerUp(float x, float y, int button) {
    Push(K::PointerUp, button, {x, y});
}
void Scroll(float dx, float dy) {
    Push(K::Scroll, 0, {dx, dy});
}
void TouchDown(int id, float x, float y) {
    Push(K::TouchDown, id, {x, y});
}
void TouchMove(int id, float x, float y) {
    Push(K::TouchMove, id, {x, y});
}
void TouchUp(int id, float x, float y) {
    Push(K::TouchUp, id, {x, y});
}
void TouchCancel(int id) {
    Push(K::TouchCancel, id);
}
void KeyDown(KeyCode key) {
    Push(K::KeyDown, static_cast<int>(key));
}
void KeyUp(KeyCode key) {
    Push(K::KeyUp, static_cast<int>(key));
}
void SetGyroAttitude(Quaternion q) {
    InputEvent e;
    e.kind = K::Attitude;
    e.rotation = q;
    CurrentInput().Enqueue(e);
}
void SetGyroRotationRate(Vector3 v) {
    PushVector(K::RotationRate, v);
}
void SetGravity(Vector3 g) {
    PushVector(K::Gravity, g);
}
void SetAcceleration(Vector3 g) {
    PushVector(K::Acceleration, g);
}
void SetBattery(float level, BatteryStatus status) {
    InputEvent e;
    e.kind = K::Battery;
    e.level = level;
    e.status = status;
    CurrentInput().Enqueue(e);
}
void ReleaseAll() {
    Push(K::ReleaseAll);
}
void SetKeyboardSensors(bool on) {
    CurrentInput().keyboardSensors = on;
}
void Text(const std::string& utf8) {
    if (utf8.empty()) return;
    InputEvent e;
    e.kind = K::Text;
    e.text = utf8;
    CurrentInput().Enqueue(e);
}
// Includes events held back by Apply: after a click fed within one frame, that frame applies the
// down and the count is still 1.
int pendingCount() {
    return CurrentInput().pending();
}

}  // namespace InputFeed
}  // namespace Engine
