/*
 * Runs coroutines step by step from the frame loop. Start takes over a coroutine's frame in a
 * RoutineEntry and Resume runs it to its first wait; later passes test that wait and resume what
 * is ready. Nested routines form a chain of promises linked by child and parent, and the innermost
 * one holds the wait that counts. Finish destroys the frames at once, but entries leave the list
 * in Compact, which Finish and the walks call when no walk is in progress.
 */
#include "engine/core/routine.h"

#include <algorithm>
#include <exception>
#include <unordered_map>

#include "engine/core/component.h"
#include "engine/core/lifecycle.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/time.h"

namespace Engine {

// One started routine. Once stopped is set it must not be resumed again; finished means its frame
// is already destroyed and the entry awaits Compact. While running is set a step is executing, and
// its frame must not be destroyed under it.
struct RoutineEntry {
    uint64_t id = 0;
    Routine::Handle root{};
    Ref<Behaviour> owner;
    const Behaviour* ownerKey = nullptr;  // for the per-owner count; never dereferenced
    bool hasOwner = false;
    bool atEndOfFrame = false;  // the innermost routine waits for the end of the frame
    bool stopped = false;
    bool running = false;
    bool finished = false;
};

Routine& Routine::operator=(Routine&& o) noexcept {
    if (this != &o) {
        if (h_) h_.destroy();
        h_ = o.h_;
        o.h_ = {};
    }
    return *this;
}

Routine::~Routine() {
    if (h_) h_.destroy();
}

// Links the nested promise below the parent and returns its handle, so the nested routine starts
// without going back through the scheduler. It shares the parent's entry, which lets a fault at
// any depth stop the whole routine.
std::coroutine_handle<> Routine::ChildAwaiter::await_suspend(Handle parent) noexcept {
    parentHandle = parent;
    promise_type& p = parent.promise();
    promise_type& c = child.h_.promise();
    c.parent = parent;
    c.entry = p.entry;
    p.child = &c;
    p.wait = RoutineWait{RoutineWait::Kind::Child};
    return child.h_;  // the nested routine runs at once, up to its first wait
}

// parentHandle is empty when the nested routine was already done and await_suspend never ran.
// Otherwise the link must go before the nested frame does, or the walk to the innermost routine
// would follow a dangling pointer.
void Routine::ChildAwaiter::await_resume() noexcept {
    if (parentHandle) parentHandle.promise().child = nullptr;
}

// A faulted routine does not return to its parent: it marks the shared entry stopped and drops
// back to Resume, which then calls Finish on the whole chain.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
    promise_type& p = h.promise();
    if (p.faulted) {
        if (p.entry) p.entry->stopped = true;
        return std::noop_coroutine();
    }
    if (p.parent) return p.parent;  // hand control back to the awaiting routine in the same pass
    return std::noop_coroutine();
}

void Routine::promise_type::unhandled_exception() {
    faulted = true;
    try {
        throw;
    } catch (const std::exception& e) {
        Log::Error("Routine", Log::Cat("a routine threw and was stopped: ", e.what()));
    } catch (...) {
        Log::Error("Routine", "a routine threw a non-standard exception and was stopped");
    }
}

namespace Wait {
namespace {
RoutineWait Make(RoutineWait::Kind k) {
    RoutineWait w;
    w.kind = k;
    if (Runtime* rt = Runtime::TryCurrent()) {
        w.frame = rt->time().frameCount;
        w.beganInEndOfFrame = rt->inEndOfFrame();
    }
    return w;
}
}  // namespace

RoutineWait Frame() {
    return Make(RoutineWait::Kind::Frame);
}
// Begun at time 2.5 on frame 10, Seconds(1) sets until to 3.5. Ready also asks for a frame after
// 10, so even a zero or negative duration waits for a later frame.
RoutineWait Seconds(double seconds) {
    RoutineWait w = Make(RoutineWait::Kind::Seconds);
    Runtime* rt = Runtime::TryCurrent();
    w.until = (rt ? rt->time().time : 0.0) + seconds;
    return w;
}
RoutineWait SecondsRealtime(double seconds) {
    RoutineWait w = Make(RoutineWait::Kind::SecondsRealtime);
    Runtime* rt = Runtime::TryCurrent();
    w.until = (rt ? rt->time().unscaledTime : 0.0) + seconds;
    return w;
}
RoutineWait Until(std::function<bool()> predicate) {
    RoutineWait w = Make(RoutineWait::Kind::Until);
    w.predicate = std::move(predicate);
    return w;
}
RoutineWait While(std::function<bool()> predicate) {
    return Until([p = std::move(predicate)] { return !p(); });
}
RoutineWait EndOfFrame() {
    return Make(RoutineWait::Kind::EndOfFrame);
}
}  // namespace Wait

// ---------------------------------------------------------------------------------------------

RoutineScheduler::RoutineScheduler() = default;

RoutineScheduler::~RoutineScheduler() {
    StopAll();
}

// An empty or completed routine gives a handle that names nothing. The entry joins the list before
// the first step, so code in that step can already start and stop routines.
RoutineHandle RoutineScheduler::Start(Routine routine, Behaviour* owner) {
    if (routine.Done()) return {};
    auto e = std::make_unique<RoutineEntry>();
    e->id = nextId_++;
    e->root = routine.Release();
    e->owner = owner;
    e->ownerKey = owner;
    e->hasOwner = owner != nullptr;
    e->root.promise().entry = e.get();
    if (owner) ++perOwner_[owner];
    RoutineEntry& ref = *e;
    entries_.push_back(std::move(e));
    // Made before Resume, because a routine that ends in its first step may have its entry freed
    // in there.
    RoutineHandle handle{ref.id};
    Resume(ref);  // run to the first wait now
    return handle;
}

void RoutineScheduler::Resume(RoutineEntry& e) {
    Routine::promise_type* leaf = &e.root.promise();
    while (leaf->child) leaf = leaf->child;
    leaf->wait = RoutineWait{};
    e.running = true;
    {
        Behaviour* owner = e.owner.Get();
        Runtime* rt = owner ? Runtime::TryCurrent() : nullptr;
        if (rt) {
            Lifecycle::ExecutingScope scope(rt->lifecycle(), owner);
            Routine::Handle::from_promise(*leaf).resume();
        } else {
            Routine::Handle::from_promise(*leaf).resume();
        }
    }
    e.running = false;
    if (e.root.done() || e.stopped) {
        Finish(e);
        return;
    }
    // The step may have ended or begun nested routines, so the innermost one is looked up again
    // from the root.
    Routine::promise_type* now = &e.root.promise();
    while (now->child) now = now->child;
    bool atEnd = now->wait.kind == RoutineWait::Kind::EndOfFrame;
    // Counted on changes alone: going from an EndOfFrame wait to a Frame wait subtracts 1, and one
    // EndOfFrame wait after another leaves the count as it is.
    if (atEnd != e.atEndOfFrame) endOfFrameWaiters_ += atEnd ? 1 : -1;
    e.atEndOfFrame = atEnd;
}

// Destroying the frame runs the destructors of the coroutine's locals, which may call back into
// the scheduler. So finished is set and root is emptied first, and a second call for the same
// entry returns at once.
void RoutineScheduler::Finish(RoutineEntry& e) {
    if (e.finished) return;
    e.finished = true;
    e.stopped = true;
    ++finishedPending_;
    if (e.atEndOfFrame) {
        e.atEndOfFrame = false;
        --endOfFrameWaiters_;
    }
    if (e.ownerKey) {
        auto it = perOwner_.find(e.ownerKey);
        if (it != perOwner_.end() && --it->second <= 0) perOwner_.erase(it);
    }
    if (e.root) {
        Routine::Handle h = e.root;
        e.root = {};
        h.destroy();  // destroys nested routines with it
    }
    if (walking_ == 0) Compact();
}

void RoutineScheduler::Compact() {
    if (finishedPending_ == 0) return;
    std::erase_if(entries_, [](const std::unique_ptr<RoutineEntry>& e) { return e->finished; });
    finishedPending_ = 0;
}

void RoutineScheduler::Stop(RoutineHandle handle) {
    if (!handle) return;
    for (auto& e : entries_) {
        if (e->id == handle.id && !e->finished) {
            e->stopped = true;
            // A running routine is only marked, and Resume finishes it after the step. Finish may
            // compact the list being walked, hence the return right after.
            if (!e->running) Finish(*e);
            return;
        }
    }
}

// Routines whose owner no longer exists are stopped along the way. The walk goes by index because
// code run by Finish may start routines and grow the list.
void RoutineScheduler::StopAllFor(const Behaviour* owner) {
    if (owner && !perOwner_.contains(owner)) return;  // the common case: nothing to stop
    ++walking_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.finished || !e.hasOwner) continue;
        Behaviour* o = e.owner.Get();
        if (o == owner || o == nullptr) {
            e.stopped = true;
            if (!e.running) Finish(e);
        }
    }
    --walking_;
    if (walking_ == 0) Compact();
}

void RoutineScheduler::StopAll() {
    ++walking_;
    for (size_t i = 0; i < entries_.size(); ++i) {
        RoutineEntry& e = *entries_[i];
        e.stopped = true;
        if (!e.running) Finish(e);
    }
    --walking_;
    if (walking_ == 0) Compact();
}

bool RoutineScheduler::IsRunning(RoutineHandle handle) const {
    for (auto& e : entries_)
        if (e->id == handle.id) return !e->finished && !e->stopped;
    return false;
}

size_t RoutineScheduler::Count() const {
    return static_cast<size_t>(
        std::count_if(entries_.begin(), entries_.end(), [](auto& e) { return !e->finished && !e->stopped; }));
}

// The 1e-9 slack keeps rounding in the summed clocks from costing an extra frame. An EndOfFrame
// wait begun during frame 10's update ends in frame 10's end pass; one begun inside that pass
// waits for frame 11.
static bool Ready(const RoutineWait& w, const TimeState& t, bool endOfFrame) {
    using K = RoutineWait::Kind;
    switch (w.kind) {
        case K::None:
            return !endOfFrame;
        case K::Child:
            return false;
        case K::Frame:
            return !endOfFrame && t.frameCount > w.frame;
        case K::Seconds:
            return !endOfFrame && t.frameCount > w.frame && t.time + 1e-9 >= w.until;
        case K::SecondsRealtime:
            return !endOfFrame && t.frameCount > w.frame && t.unscaledTime + 1e-9 >= w.until;
        case K::Until:
            return !endOfFrame && t.frameCount > w.frame && (!w.predicate || w.predicate());
        case K::EndOfFrame:
            return endOfFrame && (t.frameCount > w.frame || !w.beganInEndOfFrame);
    }
    return false;
}

// walking_ holds Compact back so that indexes stay valid while routines finish. Entries are held
// by pointer, so e survives the list growing.
void RoutineScheduler::Pass(bool endOfFrame) {
    if (endOfFrame && endOfFrameWaiters_ == 0) return;
    const TimeState& t = Runtime::Current().time();
    ++walking_;
    // Routines started during the pass are appended; they already ran to their first wait.
    size_t count = entries_.size();
    for (size_t i = 0; i < count; ++i) {
        RoutineEntry& e = *entries_[i];
        if (e.finished || (endOfFrame && !e.atEndOfFrame)) continue;
        if (e.stopped) {
            Finish(e);
            continue;
        }
        if (e.hasOwner) {
            Behaviour* o = e.owner.Get();
            if (!o || !o->sceneObject() || !o->sceneObject()->activeInHierarchy()) {
                Finish(e);
                continue;
            }
        }
        Routine::promise_type* leaf = &e.root.promise();
        while (leaf->child) leaf = leaf->child;
        bool ready = false;
        try {
            ready = Ready(leaf->wait, t, endOfFrame);
        } catch (const std::exception& ex) {
            Log::Error("Routine",
                       Log::Cat("a wait condition threw and its routine was stopped: ", ex.what()));
            Finish(e);
            continue;
        } catch (...) {
            Log::Error("Routine", "a wait condition threw and its routine was stopped");
            Finish(e);
            continue;
        }
        if (ready) Resume(e);
    }
    --walking_;
    if (walking_ == 0) Compact();
}

void RoutineScheduler::Tick() {
    Pass(false);
}

void RoutineScheduler::TickEndOfFrame() {
    Pass(true);
}

}  // namespace Engine
