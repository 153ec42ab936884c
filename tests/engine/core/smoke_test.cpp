/*
 * Checks that a frame calls Update once and resumes a started routine once, and that deactivating
 * the object stops its routine.
 */
#include <gtest/gtest.h>

#include "engine/core/component.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {
struct Counter : Behaviour {
    int updates = 0;
    int routineSteps = 0;
    void Update() override { ++updates; }
    Routine Count() {
        for (;;) {
            ++routineSteps;
            co_await Wait::Frame();
        }
    }
};
}  // namespace

class CoreSmokeTest : public TestSupport::EngineTest {};

TEST_F(CoreSmokeTest, UpdatesAndRoutinesRunEachFrame) {
    auto* o = SceneObject::Create("A");
    auto* c = o->Add<Counter>();
    c->StartRoutine(c->Count());
    // StartRoutine runs the body up to its first co_await at once, so one step is counted before
    // any frame. Three frames then give 1 + 3 = 4.
    EXPECT_EQ(c->routineSteps, 1);
    Frames(3);
    EXPECT_EQ(c->updates, 3);
    EXPECT_EQ(c->routineSteps, 4);
    o->SetActive(false);
    Frames(2);
    EXPECT_EQ(c->routineSteps, 4);
}
