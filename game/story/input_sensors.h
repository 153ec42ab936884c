#pragma once
// The phone's sensors in story scenes: tilt, shake and the charging state.
//
// GyroControl (scene singleton): turns the gyroscope's attitude into the rotation of its own
// object, so that the object's up and right axes are the phone's top and right edges in the
// scene's gravity-up frame (y up against gravity, x to the right of a player facing the screen,
// z into the screen). When it starts it puts itself under a new "Gyro Container" (at its own
// world position, under its former parent) turned to the Euler angles (90, 90, 0); every frame
// its local rotation becomes SceneAttitude(attitude) * rot, rot = (0, 0, 1, 0), where
// SceneAttitude carries the engine's attitude (device frame -> reference frame, see
// engine/input/input.h) over into the container's frame. Then ChekShake():
//   a = the accelerometer (g); f = lowPassFilterFactor in [0, 1];
//   lowPassValue += (a - lowPassValue) * f; a shake is |a - lowPassValue|^2 >= threshold.
// Until ChekShakeSetup() runs, f is 0 and a shake is any reading of squared length >= 1.5 (a
// phone lying still reads about 1). A shake is counted when the reading goes over the threshold
// after it was under it: a reading that stays over counts once, one that is over from the start
// never.
//
//   JQV__Componnet_OnGyro       OnCall once, at the first frame the tilt test holds
//   JQV__Componnet_OnGyroLoop   OnCall on every frame the tilt test holds
//     both answer only once they have seen the test fail since they were fired, so a phone
//     that is already in the pose has to be moved into it
//     tilt tests: Normal up.y > 0.8, Up2Down up.y < -0.8, Left2Down right.y > 0.8,
//                 Right2Down right.y < -0.8 (the controller's axes in the world)
//   JQV__Componnet_MobileShake  firing clears the shake flag; every frame while enabled a set
//                               flag is cleared and answered with OnRight
//   JQV__Componnet_BatteryState 0.9 s after firing, then every frame: OnRight when plugged in
//                               (charging, full or not charging), OnWrong when not (discharging
//                               or unknown: a desktop without a battery), once per change; the
//                               first reading answers only OnWrong, so plugged in from the start
//                               passes nothing until the charger goes out and in again; that
//                               first reading answers OnCall instead, for the step to say so
#include <optional>

#include "game/core/jqv_componnet.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/quaternion.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"
#include "engine/input/input.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

enum class GyroType { Normal = 0, Up2Down = 1, Left2Down = 2, Right2Down = 3 };

class GyroControl : public ZuSingleMono<GyroControl> {
  public:
    bool gyroEnabled = false;
    Engine::Ref<Engine::SceneObject> cameraContainer;
    Engine::Quaternion rot;
    float accelerometerUpdateInterval = 1.0f / 60.0f;
    float lowPassKernelWidthInSeconds = 1;
    float shakeDetectionThreshold = 1.5f;
    float lowPassFilterFactor = 0;
    Engine::Vector3 lowPassValue;
    bool shaked = false;
    float lastShakeTime = 0;

    void Start() override;
    void Update() override;

    bool EnableGyro();
    bool ChekShake();
    void ChekShakeSetup();

    // The controller's axes in the world.
    Engine::Vector3 up() const;
    Engine::Vector3 right() const;

    // The engine's attitude as the local rotation's left factor under the container.
    static Engine::Quaternion SceneAttitude(Engine::Quaternion attitude);

    static void Describe(Engine::TypeBuilder<GyroControl>& t);

  private:
    bool shakeArmed_ = false;
};

class JQV__Componnet_OnGyro : public JQV__Componnet {
  public:
    GyroType gyroType = GyroType::Normal;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnGyro>& t);
    // Whether the phone is tilted as `type` says (false without a GyroControl).
    static bool Holds(GyroType type);

  protected:
    virtual bool Once() const { return true; }

  private:
    Engine::Routine Watching();
};

class JQV__Componnet_OnGyroLoop : public JQV__Componnet_OnGyro {
  public:
    static void Describe(Engine::TypeBuilder<JQV__Componnet_OnGyroLoop>& t);

  protected:
    bool Once() const override { return false; }
};

class JQV__Componnet_MobileShake : public JQV__Componnet {
  public:
    bool lastCharging = false;  // not used
    float perShake = 0.6f;
    bool corotine = false;  // not used
    void ActiveStuff(Engine::SceneObject* obj) override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_MobileShake>& t);
};

class JQV__Componnet_BatteryState : public JQV__Componnet {
  public:
    std::optional<bool> lastCharging;
    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_BatteryState>& t);
    static bool PluggedIn(Engine::BatteryStatus status);

  private:
    Engine::Routine Watching();
};
