#pragma once
// ScriptedTestTool: a tool for the controller's tests. It does what its template says: reports
// `steps` from GetStepCount and calls CanvasController::OnFinishTool once, `finishAfterFrames`
// updates after it started (-1: never; the test finishes it). With `doneAtStart` it behaves as a
// decoration step: it counts itself done as it starts (the controller's tool index moves on and
// the next-tool button shows) and never reports a finish. Every call lands in the journal.
// Registered as the component "ScriptedTestTool" by canvas_controller_test.cpp.
#include <string>
#include <vector>

#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"
#include "game/makeover/canvas_controller.h"
#include "game/makeover/target_layer.h"
#include "game/makeover/tool_base.h"

class ScriptedTestTool : public ToolBase {
  public:
    int steps = 1;
    int finishAfterFrames = -1;
    bool doneAtStart = false;

    static std::vector<std::string>& Journal() {
        static std::vector<std::string> journal;
        return journal;
    }

    void InitTool(const ToolInfo* info) override {
        ToolBase::InitTool(info);
        Journal().push_back("InitTool " + objectName() + (layer ? " layer" : " no-layer"));
        framesLeft_ = finishAfterFrames;
        if (doneAtStart) {
            if (CanvasController* c = CanvasController::Ins()) c->curToolIndex += 1;
            MakeoverLinks::SetHudControlShown(MakeoverLinks::HudControl::NextToolBtn, true);
            framesLeft_ = -1;
        }
    }
    int GetStepCount() override { return steps; }
    void Update() override {
        if (framesLeft_ < 0 || finished_) return;
        if (framesLeft_-- == 0) Finish();
    }
    void Finish() {
        if (finished_) return;
        finished_ = true;
        Journal().push_back("finish " + objectName());
        if (CanvasController* c = CanvasController::Ins()) c->OnFinishTool();
    }

    static void Describe(Engine::TypeBuilder<ScriptedTestTool>& t) {
        t.Base<ToolBase>()
            .Field("steps", &ScriptedTestTool::steps)
            .Field("finishAfterFrames", &ScriptedTestTool::finishAfterFrames)
            .Field("doneAtStart", &ScriptedTestTool::doneAtStart);
    }

  private:
    int framesLeft_ = -1;
    bool finished_ = false;
};
