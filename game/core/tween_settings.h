#pragma once
// Core::TweenSettings: game-wide switches for the tweens the game starts. The start-up sets
// them from the device class (GameRoot::QualityAdapt); whatever starts the game's tweens reads
// them there.
namespace Core {

struct TweenSettings {
    // Safe mode: a tween whose target object is gone is killed quietly instead of faulting.
    // On for capable devices, off on low-memory phones to save the per-step checks.
    static bool safeMode() { return safeMode_; }
    static void SetSafeMode(bool on) { safeMode_ = on; }

  private:
    static inline bool safeMode_ = true;
};

}  // namespace Core
