#pragma once
// Shared by the puzzle-step tests: a recording step component, objects built whole before they
// wake (as a scene file builds them), a 1080 x 1920 overlay canvas whose units are screen
// pixels, and scripted presses through the real event system.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/jqv_base.h"
#include "game/core/jqv_componnet.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_script.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/ui_system.h"
#include "tests/support/engine_test.h"

namespace JqvTesting {

struct Journal {
    std::vector<std::string> lines;
    // Everything written since the last Take, space-separated.
    std::string Take() {
        std::string s;
        for (auto& l : lines) s += (s.empty() ? "" : " ") + l;
        lines.clear();
        return s;
    }
};

// A step component that writes its label (and "(<argument's name>)" when it gets one) each
// time it is fired, then runs `then`.
class Rec : public JQV__Componnet {
  public:
    Rec(Journal* j, std::string label, GameState state) : journal(j), label(std::move(label)) {
        activeState = state;
    }
    Journal* journal;
    std::string label;
    std::function<void(Rec&)> then;
    void ActiveStuff(Engine::SceneObject* obj) override {
        JQV__Componnet::ActiveStuff(obj);
        journal->lines.push_back(obj ? label + "(" + obj->name() + ")" : label);
        if (then) then(*this);
    }
};

class StepTest : public TestSupport::EngineTest {
  protected:
    StepTest() {
        Engine::UISystem::Current().SetScreenSizeOverride({1080, 1920});
        canvasObject = Engine::SceneObject::CreateWith<Engine::RectTransform>("Canvas");
        canvasObject->Add<Engine::Canvas>()->UpdateRoot();
    }

    // An object filled by `fill` while detached, then attached under `parent` (or as a root),
    // so every component exists before the first one wakes.
    Engine::SceneObject* Build(const std::string& name, Engine::Transform* parent,
                               const std::function<void(Engine::SceneObject&)>& fill) {
        auto o = Engine::SceneObject::NewDetached(name);
        fill(*o);
        return Engine::SceneObject::Attach(std::move(o), parent);
    }

    // A UI box under `parent` (the canvas when null) that takes hits over x, y .. x + w, y + h
    // (screen pixels from the bottom-left corner of its parent box).
    Engine::SceneObject* Box(const std::string& name, Engine::Transform* parent, Engine::Rect r,
                             const std::function<void(Engine::SceneObject&)>& fill) {
        auto o = Engine::SceneObject::NewDetached(name, std::make_unique<Engine::RectTransform>());
        auto* rt = static_cast<Engine::RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({r.width, r.height});
        rt->SetAnchoredPosition({r.x, r.y});
        o->Add<Engine::EmptyRaycast>();
        fill(*o);
        return Engine::SceneObject::Attach(std::move(o), parent ? parent : canvasObject->transform());
    }

    Rec* AddRec(Engine::SceneObject& o, const std::string& label, GameState state) {
        return o.Add<Rec>(&journal, label, state);
    }

    // Presses at `at` with `button` in the next frame and releases there in the frame after.
    void PressFrame(Engine::Vector2 at, int button = 0) {
        Engine::InputScript script;
        script.Press(at, button).Release(button);
        Engine::InputScriptPlayer::Current().Play(std::move(script));
        Frames(1);
    }
    void ReleaseFrame() { Frames(1); }

    Engine::SceneObject* canvasObject = nullptr;
    Journal journal;
};

}  // namespace JqvTesting
