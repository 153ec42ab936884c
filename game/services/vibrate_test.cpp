/*
 * Gates vibration requests on one switch loaded from preferences, and offers a repeating routine
 * for longer effects.
 */
#include "game/services/vibrate_test.h"

#include "game/core/common_utils.h"
#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/io/prefs.h"

void VibrateTest::OnInit() {
    VibrateOn = Engine::Prefs::GetInt(kVibrateOnKey, 1) == 1;
}

void VibrateTest::VibrateOnce() {
    if (VibrateOn) ZorbSDK::CommonUtils::Vibrator(kOnceMs);
}

void VibrateTest::VibrateOnDrag() {
    if (VibrateOn) ZorbSDK::CommonUtils::Vibrator(kDragMs);
}

Engine::Routine VibrateTest::VibrateAuto(float duration) {
    if (!VibrateOn) co_return;
    // With duration 0.05, t takes 0, 0.02 and 0.04, so three pulses are requested; each lasts 30
    // ms, longer than the 20 ms wait between them.
    for (float t = 0; t < duration; t += kAutoStep) {
        ZorbSDK::CommonUtils::Vibrator(kDragMs);
        co_await Engine::Wait::Seconds(kAutoStep);
    }
}

void VibrateTest::StartVibrateAuto(float duration) {
    GameRoot* root = GameRoot::Ins();
    if (!root) {
        Engine::Log::Warning("VibrateTest", "no application root to run the vibration on");
        return;
    }
    root->StartRoutine(VibrateAuto(duration));
}
