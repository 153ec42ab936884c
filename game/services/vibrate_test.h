#pragma once
// VibrateTest: the haptics service the makeup tools call for short vibrations, through the
// host's utility class (ZorbSDK::CommonUtils::Vibrator).
//
//   VibrateOn          the switch, true when made; OnInit reads the stored "VibrateOn" (1 on,
//                      0 off, missing = on) once at start-up; the settings window sets it.
//   VibrateOnce()      one 50 ms vibration when on (a tool attaches to or finishes on its target).
//   VibrateOnDrag()    one 30 ms vibration when on (every frame of a drag).
//   VibrateAuto(d)     a routine the caller starts: the switch is read once at its first step
//                      (off: it ends at once); then while t < d: vibrate 30 ms, wait 0.02 s of
//                      game time, t += 0.02 (a fixed step). d <= 0 vibrates never.
//   StartVibrateAuto(d) runs VibrateAuto(d) on the application root (GameRoot), ending with it.
// Main thread only.
#include "game/core/singleton.h"
#include "engine/core/routine.h"

class VibrateTest : public QN::Singleton<VibrateTest> {
  public:
    static constexpr const char* kVibrateOnKey = "VibrateOn";
    static constexpr int kOnceMs = 50;
    static constexpr int kDragMs = 30;
    static constexpr float kAutoStep = 0.02f;

    bool VibrateOn = true;

    void OnInit();
    void VibrateOnce();
    void VibrateOnDrag();
    Engine::Routine VibrateAuto(float duration);
    void StartVibrateAuto(float duration);
    void SetVibrationOnOff(bool vibrateOn) { VibrateOn = vibrateOn; }

  private:
    friend class QN::Singleton<VibrateTest>;
    VibrateTest() = default;
};
