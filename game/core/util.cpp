/*
 * Backs the shared helpers: random draws, colour parsing, toasts, number tweens, the input
 * blocker, day counts, child clearing and the network check. Three hooks that other code installs
 * sit in one Seams object, and each helper looks its hook up at the moment of the call, so a newly
 * installed hook counts from the next call on. TweenNumber is the one helper that outlives its
 * call: a repeating timer drives it through state shared with the callback.
 */
#include "game/core/util.h"

#include <cctype>
#include <cmath>
#include <exception>
#include <memory>

#include "game/core/timer_mgr.h"
#include "engine/core/random.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/host/host_bridge.h"

namespace {
// An empty function means that nobody has installed the hook: toasts and the ray mask then do
// nothing, and reachability falls back to the host.
struct Seams {
    Util::TipsPresenter tips;
    Util::RayMaskProvider rayMask;
    Util::ReachabilityProbe reachability;
};
// Built on first use, so a setter called during another file's static initialisation still finds
// it ready.
Seams& S() {
    static Seams seams;
    return seams;
}

void SetRayMaskActive(bool active) {
    if (!S().rayMask) return;
    if (Engine::SceneObject* mask = S().rayMask()) mask->SetActive(active);
}
}  // namespace

int Util::Random(int min, int max) {
    return Engine::Random::Range(min, max);
}
float Util::Random(float min, float max) {
    return Engine::Random::Range(min, max);
}

// Trims blanks at both ends, then gathers four bits per digit. "dad098" becomes 0xDAD098, so the
// channels are 218, 208 and 152, each divided by 255.
Engine::Color Util::ToColor(const std::string& colorStr) {
    size_t begin = 0;
    size_t end = colorStr.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(colorStr[begin]))) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(colorStr[end - 1]))) --end;
    if (begin == end) {
        // Blank text is logged as a mistake, while a truly empty string gives black silently.
        if (!colorStr.empty())
            Engine::Log::Error("Util", Engine::Log::Cat("ToColor: '", colorStr, "' is not a colour"));
        return Engine::Color::black();
    }
    uint32_t value = 0;
    for (size_t i = begin; i < end; ++i) {
        int c = std::tolower(static_cast<unsigned char>(colorStr[i]));
        int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (digit < 0) {
            Engine::Log::Error("Util", Engine::Log::Cat("ToColor: '", colorStr, "' is not hexadecimal"));
            return Engine::Color::black();
        }
        // Keeping only 24 bits as we go drops the leading digits beyond six without overflow.
        value = ((value << 4) | static_cast<uint32_t>(digit)) & 0xFFFFFFu;
    }
    return {((value >> 16) & 0xFF) / 255.0f, ((value >> 8) & 0xFF) / 255.0f, (value & 0xFF) / 255.0f, 1.0f};
}

std::string Util::ToAdaptPlatform(const std::string& path) {
    if (path.find("file://") != std::string::npos) return path;
    return "file://" + path;
}

void Util::ShowTips(const std::string& msgInfo) {
    if (!S().tips) return;
    // A toast that throws a standard exception is logged here, so it does not interrupt the
    // caller's own work.
    try {
        S().tips(msgInfo);
    } catch (const std::exception& e) {
        Engine::Log::Error("Util", Engine::Log::Cat("showing a toast threw: ", e.what()));
    }
}

void Util::SetTipsPresenter(TipsPresenter presenter) {
    S().tips = std::move(presenter);
}

int Util::TweenNumber(float originNum, float targetNum, float duration, std::function<void(float)> updateCb,
                      std::function<void()> finishCb, Engine::Component* bindObj) {
    struct State {
        float value = 0;
        float step = 0;
        float target = 0;
        bool finishAtOnce = false;
        int id = -1;  // unknown until the timer has started
        std::function<void(float)> update;
        std::function<void()> finish;
    };
    auto state = std::make_shared<State>();
    state->value = originNum;
    state->target = targetNum;
    // A duration of zero or less has no steps to spread over: finish on the first one (and
    // never divide by zero, nor walk away from the target with a negative step).
    state->finishAtOnce = !(duration > 0);
    state->step = state->finishAtOnce ? 0.0f : (targetNum - originNum) / (duration * 10.0f);
    state->update = std::move(updateCb);
    state->finish = std::move(finishCb);

    // The callback shares ownership of the state, which therefore lives on after TweenNumber
    // returns. From 0 to 10 with a duration of 2 the step is 0.5, and the twentieth tick reaches
    // the target.
    auto onStep = [state] {
        State& s = *state;
        s.value += s.step;
        // Ending the timer needs its id, which is known once StartTimer has returned; a step run
        // before that just reports its value and leaves the finish to a later one.
        if ((s.value >= s.target || s.finishAtOnce) && s.id != -1) {
            s.value = s.target;
            Core::Mgrs::TimerMgr::Ins().EndTimer(s.id);
            if (s.finish) s.finish();
        }
        if (s.update) s.update(s.value);
    };
    state->id = Core::Mgrs::TimerMgr::Ins().StartTimer(onStep, 0.0f, -1, 0.05f, bindObj);
    return state->id;
}

void Util::OpenRayMask() {
    SetRayMaskActive(true);
}
void Util::CloseRayMask() {
    SetRayMaskActive(false);
}
void Util::SetRayMaskProvider(RayMaskProvider provider) {
    S().rayMask = std::move(provider);
}

// Noon on 2000-01-02 is 129600 seconds after the base and gives 1; noon on 1999-12-31 gives 0, not
// -1.
int Util::DaysFrom2000(const Core::DateTime& date) {
    const int64_t base = Core::DateTime{2000, 1, 1, 0, 0, 0}.TotalSeconds();
    // Integer division cuts toward zero, as the day count asks.
    return static_cast<int>((date.TotalSeconds() - base) / 86400);
}

void Util::ClearChild(Engine::Transform* parent) {
    if (!parent) return;
    // Counting down keeps the indexes still to visit valid even if a destroyed child leaves the
    // list at once.
    for (int i = parent->childCount() - 1; i >= 0; --i)
        if (Engine::Transform* child = parent->GetChild(i))
            Engine::SceneObject::Destroy(child->sceneObject());
}

bool Util::NetAvailable() {
    return S().reachability ? S().reachability() : Engine::Host().InternetReachable();
}
void Util::SetReachabilityProbe(ReachabilityProbe probe) {
    S().reachability = std::move(probe);
}
