#pragma once
// Recorder: a behaviour that writes every lifecycle call it gets into a Journal as "id.Hook",
// so a test can compare the whole order as one string. Per-frame hooks are written only when
// asked (recordFrames), to keep journals short. Each hook can also run a test's action.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/component.h"
#include "engine/core/scene.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

namespace CoreTest {

struct Journal {
    std::vector<std::string> lines;
    void Add(std::string line) { lines.push_back(std::move(line)); }
    // All lines so far joined by spaces, and forgotten.
    std::string Take() {
        std::string out;
        for (auto& l : lines) out += (out.empty() ? "" : " ") + l;
        lines.clear();
        return out;
    }
};

class Recorder : public Engine::Behaviour {
  public:
    using Action = std::function<void(Recorder&)>;
    Recorder(Journal* journal, std::string id, bool recordFrames = false)
        : journal_(journal), id_(std::move(id)), recordFrames_(recordFrames) {}

    Action onAwake, onEnable, onStart, onFixedUpdate, onUpdate, onLateUpdate, onDisable, onDestroy;
    int updates = 0;
    int fixedUpdates = 0;
    const std::string& id() const { return id_; }
    void ClearActions() {
        onAwake = onEnable = onStart = onFixedUpdate = onUpdate = onLateUpdate = onDisable = onDestroy =
            nullptr;
    }

    void Awake() override { Hook("Awake", onAwake); }
    void OnEnable() override { Hook("OnEnable", onEnable); }
    void Start() override { Hook("Start", onStart); }
    // Not journaled (the number of steps depends on the clock); count it or act on it instead.
    void FixedUpdate() override {
        ++fixedUpdates;
        if (onFixedUpdate) onFixedUpdate(*this);
    }
    void Update() override {
        ++updates;
        FrameHook("Update", onUpdate);
    }
    void LateUpdate() override { FrameHook("LateUpdate", onLateUpdate); }
    void OnDisable() override { Hook("OnDisable", onDisable); }
    void OnDestroy() override { Hook("OnDestroy", onDestroy); }

  private:
    void Hook(const char* name, const Action& action) {
        journal_->Add(id_ + "." + name);
        if (action) action(*this);
    }
    void FrameHook(const char* name, const Action& action) {
        if (recordFrames_) journal_->Add(id_ + "." + name);
        if (action) action(*this);
    }
    Journal* journal_;
    std::string id_;
    bool recordFrames_;
};

// An inactive-until-attached object carrying a recorder, so hooks can be set before Awake.
struct Staged {
    std::unique_ptr<Engine::SceneObject> object;
    Recorder* recorder;
};
inline Staged Stage(const std::string& name, Journal* journal, bool recordFrames = false) {
    Staged s{Engine::SceneObject::NewDetached(name), nullptr};
    s.recorder = s.object->Add<Recorder>(journal, name, recordFrames);
    return s;
}

// The usual fixture for recorder tests. At the end the recorders' actions are dropped (they
// may point at the test's locals) and the runtime goes first, so the OnDisable/OnDestroy of
// objects still alive have their journal to write to.
class RecorderTest : public TestSupport::EngineTest {
  protected:
    ~RecorderTest() override {
        if (!runtime_) return;
        for (auto& scene : runtime_->scenes().scenes())
            for (Engine::SceneObject* root : scene->GetRootObjects())
                for (Recorder* r : root->GetAllInChildren<Recorder>(true)) r->ClearActions();
        runtime_.reset();
    }
    Journal j;
};

}  // namespace CoreTest
