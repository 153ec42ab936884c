#pragma once
// Shared pieces of the UI tests: a canvas on a known screen, rect helpers and a handler that
// writes down every pointer event it gets.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/input/input_feed.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/event_system.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_test.h"

namespace UITest {

using namespace Engine;

inline RectTransform* RT(SceneObject* o) {
    return static_cast<RectTransform*>(o->transform());
}

// A child with the given anchors, pivot, position and size.
inline SceneObject* MakeRect(const std::string& name, Transform* parent, Vector2 anchorMin, Vector2 anchorMax,
                             Vector2 pivot, Vector2 pos, Vector2 size) {
    auto* o = SceneObject::CreateWith<RectTransform>(name, parent);
    auto* rt = RT(o);
    rt->SetAnchors(anchorMin, anchorMax);
    rt->SetPivot(pivot);
    rt->SetSizeDelta(size);
    rt->SetAnchoredPosition(pos);
    return o;
}

// A box `size` big whose bottom-left corner is at `pos` (canvas units from the parent's bottom-left).
inline SceneObject* Box(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
    return MakeRect(name, parent, {0, 0}, {0, 0}, {0, 0}, pos, size);
}

struct Journal {
    std::vector<std::string> lines;
    std::string Take() {
        std::string s;
        for (auto& l : lines) s += (s.empty() ? "" : " ") + l;
        lines.clear();
        return s;
    }
};

// Takes every pointer event and writes "<object>.<event>".
class EventLog : public Behaviour,
                 public IPointerEnterHandler,
                 public IPointerExitHandler,
                 public IPointerDownHandler,
                 public IPointerUpHandler,
                 public IPointerClickHandler,
                 public IBeginDragHandler,
                 public IDragHandler,
                 public IEndDragHandler {
  public:
    Journal* j = nullptr;
    bool logEnterExit = false;
    void Note(const char* what) { j->lines.push_back(objectName() + "." + what); }
    void OnPointerEnter(PointerEventData&) override {
        if (logEnterExit) Note("enter");
    }
    void OnPointerExit(PointerEventData&) override {
        if (logEnterExit) Note("exit");
    }
    void OnPointerDown(PointerEventData&) override { Note("down"); }
    void OnPointerUp(PointerEventData&) override { Note("up"); }
    void OnPointerClick(PointerEventData&) override { Note("click"); }
    void OnBeginDrag(PointerEventData&) override { Note("begin"); }
    void OnDrag(PointerEventData&) override { Note("drag"); }
    void OnEndDrag(PointerEventData&) override { Note("end"); }
};

// Only clicks.
class ClickLog : public Behaviour, public IPointerClickHandler {
  public:
    Journal* j = nullptr;
    void OnPointerClick(PointerEventData&) override { j->lines.push_back(objectName() + ".click"); }
};

class UIFixture : public TestSupport::EngineTest {
  protected:
    Canvas* canvas = nullptr;
    SceneObject* root = nullptr;
    Journal j;

    // A 1080 x 1920 overlay canvas with scale 1 (canvas units = screen pixels).
    void SetUp() override {
        UISystem::Current().SetScreenSizeOverride({1080, 1920});
        root = SceneObject::CreateWith<RectTransform>("Canvas");
        canvas = root->Add<Canvas>();
        canvas->UpdateRoot();
    }
    Transform* top() { return root->transform(); }
    EventLog* Log(SceneObject* o, bool enterExit = false) {
        auto* l = o->Add<EventLog>();
        l->j = &j;
        l->logEnterExit = enterExit;
        return l;
    }
    // An object that takes hits: a box with an invisible graphic.
    SceneObject* HitBox(const std::string& name, Transform* parent, Vector2 pos, Vector2 size) {
        auto* o = Box(name, parent, pos, size);
        o->Add<EmptyRaycast>();
        return o;
    }
    std::vector<std::string> HitNames(Vector2 p) {
        std::vector<std::string> out;
        for (auto& r : EventSystem::current().RaycastAll(p)) out.push_back(r.gameObject->name());
        return out;
    }
    void Click(Vector2 p) {
        InputFeed::PointerDown(p.x, p.y);
        Frames(1);
        InputFeed::PointerUp(p.x, p.y);
        Frames(1);
    }
};

}  // namespace UITest
