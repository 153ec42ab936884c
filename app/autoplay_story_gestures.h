#pragma once
// Gestures the story plays of the judge, skeletal and combine levels make on the level's own
// objects (not only on the item bar): a tap on an object chosen when the play reaches it, a
// drag from one object onto another, a stroke through points around an object, and a press
// that rests on a few objects in turn. Each is one step of the play: it waits until its
// objects can be seen, plans the finger's path then, and feeds one pointer event a frame
// through Engine::InputFeed (down, moves, up), as a finger would.
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay_story.h"
#include "engine/core/vector.h"
#include "engine/input/input_feed.h"
#include "engine/ui/ui_system.h"

namespace StoryGestures {

using Events = std::deque<std::function<void()>>;

// Screen pixels per canvas unit of the 1080-wide reference.
inline float PixelsPerUnit() {
    return Engine::UISystem::Current().screenSize().x / 1080.0f;
}

// Down at the first point, `frames` moves spread evenly along the path, `hold` frames at its
// end, up there.
inline void AddPath(Events& q, const std::vector<Engine::Vector2>& pts, int frames, int hold) {
    const Engine::Vector2 first = pts.front();
    q.push_back([first] { Engine::InputFeed::PointerDown(first.x, first.y); });
    float total = 0;
    for (size_t i = 1; i < pts.size(); ++i) total += Engine::Vector2::Distance(pts[i - 1], pts[i]);
    for (int f = 1; f <= frames; ++f) {
        float d = total * static_cast<float>(f) / static_cast<float>(frames);
        Engine::Vector2 p = pts.back();
        for (size_t i = 1; i < pts.size(); ++i) {
            const float seg = Engine::Vector2::Distance(pts[i - 1], pts[i]);
            if (d <= seg || i + 1 == pts.size()) {
                const float t = seg > 0 ? std::min(1.0f, d / seg) : 1.0f;
                p = pts[i - 1] + (pts[i] - pts[i - 1]) * t;
                break;
            }
            d -= seg;
        }
        q.push_back([p] { Engine::InputFeed::PointerMove(p.x, p.y); });
    }
    const Engine::Vector2 last = pts.back();
    for (int i = 0; i < hold; ++i) q.push_back([last] { Engine::InputFeed::PointerMove(last.x, last.y); });
    q.push_back([last] { Engine::InputFeed::PointerUp(last.x, last.y); });
    q.push_back([] {});  // the frame after the release: the step's reactions settle
}

// A step that plans its events once `plan` can (it answers false while its objects cannot be
// seen) and then feeds them one a frame.
inline void Gesture(AutoplayStory::StoryPlay& play, std::string what, std::function<bool(Events&)> plan) {
    auto q = std::make_shared<Events>();
    auto planned = std::make_shared<bool>(false);
    play.Step(std::move(what), [q, planned, plan] {
        if (!*planned) {
            q->clear();
            if (!plan(*q)) return false;
            *planned = true;
        }
        if (q->empty()) return true;
        auto next = std::move(q->front());
        q->pop_front();
        next();
        return false;
    });
}

// A tap on the object whose path `pick` names when the play reaches it.
inline void TapPicked(AutoplayStory::StoryPlay& play, std::string what, std::function<std::string()> pick) {
    Gesture(play, std::move(what), [pick](Events& q) {
        std::optional<Engine::Vector2> at = AutoplayStory::ScreenCentre(pick());
        if (!at) return false;
        const Engine::Vector2 p = *at;
        q.push_back([p] { Engine::InputFeed::PointerDown(p.x, p.y); });
        q.push_back([p] { Engine::InputFeed::PointerUp(p.x, p.y); });
        q.push_back([] {});
        return true;
    });
}

// Presses the object at `from`, moves onto the centre of `to` and releases there.
inline void DragOnto(AutoplayStory::StoryPlay& play, std::string what, std::string from, std::string to,
                     int frames = 16) {
    Gesture(play, std::move(what), [from, to, frames](Events& q) {
        std::optional<Engine::Vector2> a = AutoplayStory::ScreenCentre(from);
        std::optional<Engine::Vector2> b = AutoplayStory::ScreenCentre(to);
        if (!a || !b) return false;
        AddPath(q, {*a, *b}, frames, 3);
        return true;
    });
}

// Presses the object at `from` and moves through `offsets` (canvas units from its centre).
inline void Stroke(AutoplayStory::StoryPlay& play, std::string what, std::string from,
                   std::vector<Engine::Vector2> offsets, int frames) {
    Gesture(play, std::move(what), [from, offsets, frames](Events& q) {
        std::optional<Engine::Vector2> a = AutoplayStory::ScreenCentre(from);
        if (!a) return false;
        std::vector<Engine::Vector2> pts{*a};
        for (Engine::Vector2 o : offsets) pts.push_back(*a + o * PixelsPerUnit());
        AddPath(q, pts, frames, 2);
        return true;
    });
}

// Presses the object at `from` and rests the finger `frames` frames on each of `stops`.
inline void HoldOn(AutoplayStory::StoryPlay& play, std::string what, std::string from,
                   std::vector<std::string> stops, int frames) {
    Gesture(play, std::move(what), [from, stops, frames](Events& q) {
        std::optional<Engine::Vector2> a = AutoplayStory::ScreenCentre(from);
        if (!a) return false;
        std::vector<Engine::Vector2> at;
        for (const std::string& s : stops) {
            std::optional<Engine::Vector2> p = AutoplayStory::ScreenCentre(s);
            if (!p) return false;
            at.push_back(*p);
        }
        const Engine::Vector2 start = *a;
        q.push_back([start] { Engine::InputFeed::PointerDown(start.x, start.y); });
        for (Engine::Vector2 p : at)
            for (int i = 0; i < frames; ++i) q.push_back([p] { Engine::InputFeed::PointerMove(p.x, p.y); });
        const Engine::Vector2 last = at.empty() ? start : at.back();
        q.push_back([last] { Engine::InputFeed::PointerUp(last.x, last.y); });
        q.push_back([] {});
        return true;
    });
}

}  // namespace StoryGestures
