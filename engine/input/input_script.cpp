/*
 * Plays scripted pointer, key, touch and sensor input one frame at a time. Builder methods append
 * Step objects to an InputScript; the player takes the script over, and its Tick, hooked into the
 * Input phase, calls Run on the current step with the count of frames already spent in it. The
 * Result says whether that step runs again, the next one starts, or the script fails. Steps share
 * one Context recording what is held down, so that Finish can release it. Object names are
 * resolved through one process-wide list of locators.
 */
#include "engine/input/input_script.h"

#include <algorithm>
#include <map>

#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/input/input_feed.h"

namespace Engine {

// ---------------------------------------------------------------------------------------------
namespace ScreenLocators {
namespace {
struct Entry {
    std::string key;
    int order;
    Locator fn;
};
std::vector<Entry>& Registry() {
    static std::vector<Entry> r;
    return r;
}
}  // namespace

// A key is held once, so adding it again replaces the locator. The stable sort keeps equal orders
// in the order they were added: with orders 0 and 100 present, a new 0 lands between them.
void Add(std::string key, Locator locator, int order) {
    Remove(key);
    auto& r = Registry();
    r.push_back({std::move(key), order, std::move(locator)});
    std::stable_sort(r.begin(), r.end(), [](const Entry& a, const Entry& b) { return a.order < b.order; });
}

void Remove(const std::string& key) {
    std::erase_if(Registry(), [&](const Entry& e) { return e.key == key; });
}

std::optional<Vector2> Locate(std::string_view name) {
    // Loops over a copy, so a locator may call Add or Remove without invalidating the iteration.
    auto copy = Registry();
    for (auto& e : copy) {
        try {
            if (auto p = e.fn(name)) return p;
        } catch (const std::exception& ex) {
            // A locator that throws counts as having no answer, and the next one is asked.
            Log::Error("InputScript", Log::Cat("locator '", e.key, "' threw: ", ex.what()));
        }
    }
    return std::nullopt;
}
}  // namespace ScreenLocators

// ---------------------------------------------------------------------------------------------

struct InputScriptPlayer::Context {
    // Last point fed by a pointer step; Release and ReleaseHeld lift buttons here. Touch steps
    // leave it alone.
    Vector2 pointer;
    bool held[2] = {false, false};
    std::vector<KeyCode> keys;
    std::vector<std::pair<int, Vector2>> fingers;  // down now: id and where
};

namespace {
// Done uses up the frame, so the next step starts a frame later; DoneNoFrame lets Tick start it at
// once. Continue asks for another Run next frame with the frame number one higher.
enum class Outcome { Continue, Done, DoneNoFrame, Fail };
struct Result {
    Outcome outcome;
    std::string why;
};
Result Continue() {
    return {Outcome::Continue, {}};
}
Result Done() {
    return {Outcome::Done, {}};
}
Result Next() {
    return {Outcome::DoneNoFrame, {}};
}
Result Fail(std::string why) {
    return {Outcome::Fail, std::move(why)};
}
}  // namespace

struct InputScript::Step {
    virtual ~Step() = default;
    virtual std::string Describe() const = 0;
    // `frame` is 0 in the first call and grows by one per Continue, so a step can set up its state
    // at 0 and rely on it later.
    virtual Result Run(int frame, InputScriptPlayer::Context& c) = 0;
};

namespace {
using Ctx = InputScriptPlayer::Context;

std::string P(Vector2 v) {
    return Log::Cat("(", v.x, ", ", v.y, ")");
}

// Records the press so that ReleaseHeld can undo it. The range check guards the two-element array;
// other button numbers are fed but not recorded.
void Down(Ctx& c, Vector2 at, int b) {
    c.pointer = at;
    InputFeed::PointerDown(at.x, at.y, b);
    if (b >= 0 && b < 2) c.held[b] = true;
}
void Up(Ctx& c, Vector2 at, int b) {
    c.pointer = at;
    InputFeed::PointerUp(at.x, at.y, b);
    if (b >= 0 && b < 2) c.held[b] = false;
}

// A point that is either given or found by name when the step starts.
struct Target {
    std::optional<Vector2> fixed;
    std::string name;
    std::optional<Vector2> Resolve() const { return fixed ? fixed : ScreenLocators::Locate(name); }
    std::string Describe() const { return fixed ? P(*fixed) : "'" + name + "'"; }
};

// Leaves the button down for the steps after it, until a release or the end of the script, where
// Finish lifts it.
struct PressStep : InputScript::Step {
    Target at;
    int button;
    PressStep(Target t, int b) : at(std::move(t)), button(b) {}
    std::string Describe() const override { return "Press " + at.Describe(); }
    Result Run(int, Ctx& c) override {
        auto p = at.Resolve();
        if (!p) return Fail("object not found");
        Down(c, *p, button);
        return Done();
    }
};

struct MoveStep : InputScript::Step {
    Vector2 at;
    explicit MoveStep(Vector2 p) : at(p) {}
    std::string Describe() const override { return "MoveTo " + P(at); }
    Result Run(int, Ctx& c) override {
        c.pointer = at;
        InputFeed::PointerMove(at.x, at.y);
        return Done();
    }
};

struct ReleaseStep : InputScript::Step {
    int button;
    explicit ReleaseStep(int b) : button(b) {}
    std::string Describe() const override { return Log::Cat("Release ", button); }
    Result Run(int, Ctx& c) override {
        Up(c, c.pointer, button);
        return Done();
    }
};

struct TapStep : InputScript::Step {
    Target at;
    int hold, button;
    // Kept from the first frame so the release hits the same point as the press, even if the
    // object has moved since.
    Vector2 where;
    // At least 1, so press and release fall in different frames. With hold 3 the press is at frame
    // 0, nothing is fed at 1 and 2, and the release is at 3.
    TapStep(Target t, int h, int b) : at(std::move(t)), hold(std::max(1, h)), button(b) {}
    std::string Describe() const override { return "Tap " + at.Describe(); }
    Result Run(int frame, Ctx& c) override {
        if (frame == 0) {
            auto p = at.Resolve();
            if (!p) return Fail("object not found");
            where = *p;
            Down(c, where, button);
            return Continue();
        }
        if (frame < hold) return Continue();
        Up(c, where, button);
        return Done();
    }
};

// Turns start and path into the absolute points `abs` at frame 0, then walks along them. With
// frames 4 the moves are at 1 to 4 and the release at 5.
struct DragStep : InputScript::Step {
    Target start;
    std::vector<Vector2> path;  // relative to the start when `relative`
    bool relative;
    int frames, button;
    std::vector<Vector2> abs;
    DragStep(Target s, std::vector<Vector2> p, bool rel, int n, int b)
        : start(std::move(s)), path(std::move(p)), relative(rel), frames(std::max(1, n)), button(b) {}
    std::string Describe() const override {
        return Log::Cat("Drag from ", start.Describe(), " over ", frames, " frames");
    }
    // Takes t as a share of the total length, then uses up whole segments until the rest fits in
    // one. For (0,0), (30,0), (30,10) and t 0.875, `want` is 35 of 40; the first segment takes 30,
    // and 5 of the second's 10 gives (30,5).
    Vector2 At(float t) const {
        // Even spacing along the path's length.
        float total = 0;
        for (size_t i = 1; i < abs.size(); ++i) total += Vector2::Distance(abs[i - 1], abs[i]);
        // Without any length the end stands for every t. Run has already put the start into `abs`,
        // so back() exists.
        if (abs.size() < 2 || total <= 0) return abs.back();
        float want = t * total;
        for (size_t i = 1; i < abs.size(); ++i) {
            float seg = Vector2::Distance(abs[i - 1], abs[i]);
            // The last segment takes whatever is left, since rounding can leave `want` slightly
            // over its length. A repeated point gives a segment of length 0, which must not be
            // divided by.
            if (want <= seg || i + 1 == abs.size())
                return Vector2::LerpUnclamped(abs[i - 1], abs[i],
                                              seg > 0 ? std::min(want / seg, 1.0f) : 1.0f);
            want -= seg;
        }
        return abs.back();
    }
    Result Run(int frame, Ctx& c) override {
        if (frame == 0) {
            auto p = start.Resolve();
            if (!p) return Fail("object not found");
            abs.clear();
            abs.push_back(*p);
            // An absolute path already begins with the start, so its point 0 is skipped. A
            // relative one holds offsets: from (100,200), offset (0,-50) leads to (100,150).
            for (size_t i = relative ? 0 : 1; i < path.size(); ++i)
                abs.push_back(relative ? *p + path[i] : path[i]);
            Down(c, abs.front(), button);
            return Continue();
        }
        if (frame <= frames) {
            Vector2 q = frame == frames ? abs.back() : At(static_cast<float>(frame) / frames);
            c.pointer = q;
            InputFeed::PointerMove(q.x, q.y);
            return Continue();
        }
        Up(c, abs.back(), button);
        return Done();
    }
};

struct KeyStep : InputScript::Step {
    KeyCode key;
    int hold;
    KeyStep(KeyCode k, int h) : key(k), hold(std::max(1, h)) {}
    std::string Describe() const override { return "PressKey " + std::string(KeyCodeName(key)); }
    Result Run(int frame, Ctx& c) override {
        if (frame == 0) {
            InputFeed::KeyDown(key);
            // Recorded so that a script ended in mid-hold still sends the key up; the step removes
            // it again once it has done so itself.
            c.keys.push_back(key);
            return Continue();
        }
        if (frame < hold) return Continue();
        InputFeed::KeyUp(key);
        std::erase(c.keys, key);
        return Done();
    }
};

// WaitFrames(3) returns Continue at frames 0, 1 and 2, then passes frame 3 on to the next step.
// Zero or less takes no frame.
struct WaitFramesStep : InputScript::Step {
    int frames;
    explicit WaitFramesStep(int n) : frames(std::max(0, n)) {}
    std::string Describe() const override { return Log::Cat("WaitFrames ", frames); }
    Result Run(int frame, Ctx&) override { return frame >= frames ? Next() : Continue(); }
};

struct WaitUntilStep : InputScript::Step {
    std::string what;
    std::function<bool()> cond;
    int max;
    WaitUntilStep(std::string w, std::function<bool()> f, int m)
        : what(std::move(w)), cond(std::move(f)), max(std::max(0, m)) {}
    std::string Describe() const override { return "WaitUntil " + what; }
    Result Run(int frame, Ctx&) override {
        // Tested before the limit, so turning true in the last permitted frame still passes, and
        // max 0 allows one try. Without a function the step can only time out.
        if (cond && cond()) return Next();
        if (frame >= max) return Fail(Log::Cat("still false after ", max, " frames"));
        return Continue();
    }
};

// Evenly along a polyline's length, t in 0..1.
Vector2 AlongPath(const std::vector<Vector2>& path, float t) {
    // Same walk as DragStep::At, on a path the caller must keep non-empty; TouchesStep drops empty
    // ones in its constructor.
    float total = 0;
    for (size_t i = 1; i < path.size(); ++i) total += Vector2::Distance(path[i - 1], path[i]);
    if (path.size() < 2 || total <= 0) return path.back();
    float want = t * total;
    for (size_t i = 1; i < path.size(); ++i) {
        float seg = Vector2::Distance(path[i - 1], path[i]);
        if (want <= seg || i + 1 == path.size())
            return Vector2::LerpUnclamped(path[i - 1], path[i], seg > 0 ? std::min(want / seg, 1.0f) : 1.0f);
        want -= seg;
    }
    return path.back();
}

// Removes the old entry before adding the new one, so a finger appears once, and ReleaseHeld lifts
// it where it last was.
void SetFinger(Ctx& c, int id, Vector2 at, bool down) {
    std::erase_if(c.fingers, [&](const auto& f) { return f.first == id; });
    if (down) c.fingers.emplace_back(id, at);
}

struct TouchesStep : InputScript::Step {
    std::vector<std::vector<Vector2>> paths;
    int frames, first;
    TouchesStep(std::vector<std::vector<Vector2>> p, int n, int f)
        : paths(std::move(p)), frames(std::max(1, n)), first(f) {
        // front() and back() need a point. Ids are given after this and close up: with `first` 0
        // and the second of three paths empty, the third becomes finger 1.
        std::erase_if(paths, [](const auto& path) { return path.empty(); });
    }
    std::string Describe() const override {
        return Log::Cat("Touches of ", paths.size(), " fingers over ", frames, " frames");
    }
    Result Run(int frame, Ctx& c) override {
        for (size_t i = 0; i < paths.size(); ++i) {
            const int id = first + static_cast<int>(i);
            const auto& path = paths[i];
            if (frame == 0) {
                InputFeed::TouchDown(id, path.front().x, path.front().y);
                SetFinger(c, id, path.front(), true);
            } else if (frame <= frames) {
                Vector2 q =
                    frame == frames ? path.back() : AlongPath(path, static_cast<float>(frame) / frames);
                InputFeed::TouchMove(id, q.x, q.y);
                SetFinger(c, id, q, true);
            } else {
                InputFeed::TouchUp(id, path.back().x, path.back().y);
                SetFinger(c, id, path.back(), false);
            }
        }
        return frame > frames ? Done() : Continue();
    }
};

struct DoStep : InputScript::Step {
    std::string what;
    std::function<void()> fn;
    DoStep(std::string w, std::function<void()> f) : what(std::move(w)), fn(std::move(f)) {}
    std::string Describe() const override { return "Do " + what; }
    Result Run(int, Ctx&) override {
        if (fn) fn();
        return Next();
    }
};
}  // namespace

// ---------------------------------------------------------------------------------------------

InputScript::InputScript() = default;
// Defined here because destroying or moving the unique_ptrs needs Step as a complete type, which
// the header only declares.
InputScript::~InputScript() = default;
InputScript::InputScript(InputScript&&) noexcept = default;
InputScript& InputScript::operator=(InputScript&&) noexcept = default;
size_t InputScript::size() const {
    return steps_.size();
}

InputScript& InputScript::Add(std::unique_ptr<Step> step) {
    steps_.push_back(std::move(step));
    return *this;
}

InputScript& InputScript::Press(Vector2 at, int button) {
    return Add(std::make_unique<PressStep>(Target{at, {}}, button));
}
InputScript& InputScript::PressObject(std::string name, int button) {
    return Add(std::make_unique<PressStep>(Target{std::nullopt, std::move(name)}, button));
}
InputScript& InputScript::MoveTo(Vector2 at) {
    return Add(std::make_unique<MoveStep>(at));
}
InputScript& InputScript::Release(int button) {
    return Add(std::make_unique<ReleaseStep>(button));
}
InputScript& InputScript::Tap(Vector2 at, int hold, int button) {
    return Add(std::make_unique<TapStep>(Target{at, {}}, hold, button));
}
InputScript& InputScript::TapObject(std::string name, int hold) {
    return Add(std::make_unique<TapStep>(Target{std::nullopt, std::move(name)}, hold, 0));
}
InputScript& InputScript::TapWhenReady(std::string name, int maxFrames) {
    // Adds two steps, counted separately in stepIndex() and failure texts. A successful wait takes
    // no frame, so the tap presses in the frame the object is found.
    WaitForObject(name, maxFrames);
    return TapObject(std::move(name));
}
InputScript& InputScript::Drag(std::vector<Vector2> path, int frames, int button) {
    if (path.empty()) {
        Log::Error("InputScript", "Drag needs at least one point; step ignored");
        return *this;
    }
    Vector2 first = path.front();
    return Add(std::make_unique<DragStep>(Target{first, {}}, std::move(path), false, frames, button));
}
InputScript& InputScript::DragObject(std::string name, Vector2 offset, int frames) {
    return Add(std::make_unique<DragStep>(Target{std::nullopt, std::move(name)}, std::vector<Vector2>{offset},
                                          true, frames, 0));
}
InputScript& InputScript::PressKey(KeyCode key, int hold) {
    return Add(std::make_unique<KeyStep>(key, hold));
}
InputScript& InputScript::WaitFrames(int frames) {
    return Add(std::make_unique<WaitFramesStep>(frames));
}
InputScript& InputScript::WaitUntil(std::string what, std::function<bool()> cond, int maxFrames) {
    return Add(std::make_unique<WaitUntilStep>(std::move(what), std::move(cond), maxFrames));
}
InputScript& InputScript::WaitForObject(std::string name, int maxFrames) {
    std::string what = "'" + name + "' is on screen";
    return WaitUntil(
        std::move(what), [name] { return ScreenLocators::Locate(name).has_value(); }, maxFrames);
}
InputScript& InputScript::Do(std::string what, std::function<void()> action) {
    return Add(std::make_unique<DoStep>(std::move(what), std::move(action)));
}

InputScript& InputScript::Touches(std::vector<std::vector<Vector2>> paths, int frames, int firstFinger) {
    return Add(std::make_unique<TouchesStep>(std::move(paths), frames, firstFinger));
}
InputScript& InputScript::Pinch(Vector2 centre, float from, float to, int frames) {
    // Half the distance goes to each side: from 200 to 100 moves the left finger from centre - 100
    // to centre - 50, and the right one mirrors it.
    Vector2 a{from / 2, 0}, b{to / 2, 0};
    return Touches({{centre - a, centre - b}, {centre + a, centre + b}}, frames);
}
InputScript& InputScript::SetAttitude(Quaternion q) {
    // Goes through Do, so it takes no frame; the value is captured when the script is built.
    return Do(Log::Cat("attitude (", q.x, ", ", q.y, ", ", q.z, ", ", q.w, ")"),
              [q] { InputFeed::SetGyroAttitude(q); });
}
InputScript& InputScript::SetAcceleration(Vector3 g) {
    return Do(Log::Cat("acceleration (", g.x, ", ", g.y, ", ", g.z, ")"),
              [g] { InputFeed::SetAcceleration(g); });
}
InputScript& InputScript::SetBattery(float level, BatteryStatus status) {
    return Do(Log::Cat("battery ", level, " status ", static_cast<int>(status)),
              [level, status] { InputFeed::SetBattery(level, status); });
}

// ---------------------------------------------------------------------------------------------

InputScriptPlayer::InputScriptPlayer() : ctx_(std::make_unique<Context>()) {
    // The hook captures `this`, so the destructor has to remove it under the same key.
    Runtime::Current().AddFrameHook(
        FramePhase::Input, "input.script", [this] { Tick(); }, Input::kInputScriptOrder);
}

InputScriptPlayer::~InputScriptPlayer() {
    if (Runtime* rt = Runtime::TryCurrent()) rt->RemoveFrameHook("input.script");
}

InputScriptPlayer& InputScriptPlayer::Current() {
    return Runtime::Current().Service<InputScriptPlayer>();
}

void InputScriptPlayer::Play(InputScript script) {
    // Has to come before anything is overwritten: Finish needs the old context to release what is
    // held, and the old script's callback runs here.
    if (running()) Finish(false, "replaced");
    script_ = std::move(script);
    index_ = 0;
    frameInStep_ = 0;
    failure_.clear();
    *ctx_ = Context{};
    ctx_->pointer = Input::mousePosition().xy();
    status_ = ScriptStatus::Running;
}

void InputScriptPlayer::Stop() {
    if (running()) Finish(false, "stopped");
}

void InputScriptPlayer::ReleaseHeld() {
    for (int b = 0; b < 2; ++b)
        if (ctx_->held[b]) Up(*ctx_, ctx_->pointer, b);
    for (KeyCode k : ctx_->keys) InputFeed::KeyUp(k);
    ctx_->keys.clear();
    for (auto& [id, at] : ctx_->fingers) InputFeed::TouchUp(id, at.x, at.y);
    ctx_->fingers.clear();
}

void InputScriptPlayer::Finish(bool ok, std::string failure) {
    ReleaseHeld();
    status_ = ok ? ScriptStatus::Succeeded : ScriptStatus::Failed;
    failure_ = std::move(failure);
    if (!ok)
        Log::Error("InputScript", failure_);
    else
        Log::Info("InputScript", Log::Cat("script finished after ", script_.size(), " steps"));
    // Run from a copy, so the callback may call SetOnFinished without destroying the function it
    // is running in.
    auto cb = onFinished_;
    if (cb) {
        try {
            cb(ok, failure_);
        } catch (const std::exception& e) {
            Log::Error("InputScript", Log::Cat("finish callback threw: ", e.what()));
        }
    }
}

void InputScriptPlayer::Tick() {
    // Steps that take no frame of their own (waits that are already true, actions) run on into
    // the next step in the same frame; a step that feeds input ends this frame's work.
    while (running()) {
        // Reached by an empty script, or after a last step that took no frame. Both succeed.
        if (index_ >= script_.steps_.size()) {
            Finish(true, "");
            return;
        }
        auto& step = *script_.steps_[index_];
        Result r{Outcome::Fail, {}};
        try {
            r = step.Run(frameInStep_, *ctx_);
        } catch (const std::exception& e) {
            r = Fail(Log::Cat("threw: ", e.what()));
        }
        switch (r.outcome) {
            case Outcome::Continue:
                ++frameInStep_;
                return;
            case Outcome::Done:
                ++index_;
                frameInStep_ = 0;
                // Checked at once so the script succeeds in the frame of its last input rather
                // than one later.
                if (index_ >= script_.steps_.size()) Finish(true, "");
                return;
            case Outcome::DoneNoFrame:
                ++index_;
                frameInStep_ = 0;
                // Back to the running() test, which also ends the loop when an action has just
                // called Stop().
                continue;
            case Outcome::Fail:
                // Counts from 1, unlike stepIndex(): a failed TapObject("Play") at index_ 2 reads:
                // step 3 (Tap 'Play'): object not found.
                Finish(false, Log::Cat("step ", index_ + 1, " (", step.Describe(), "): ", r.why));
                return;
        }
    }
}

}  // namespace Engine
