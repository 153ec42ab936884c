#include "game/story/input_sensors.h"

#include <algorithm>

#include "game/core/fun.h"
#include "game/core/jqv_base.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(GyroControl, "GyroControl")
ENGINE_COMPONENT(JQV__Componnet_OnGyro, "JQV__Componnet_OnGyro")
ENGINE_COMPONENT(JQV__Componnet_OnGyroLoop, "JQV__Componnet_OnGyroLoop")
ENGINE_COMPONENT(JQV__Componnet_MobileShake, "JQV__Componnet_MobileShake")
ENGINE_COMPONENT(JQV__Componnet_BatteryState, "JQV__Componnet_BatteryState")

void GyroControl::Describe(Engine::TypeBuilder<GyroControl>& t) {
    t.Base<Engine::Behaviour>()
        .Field("gyroEnabled", &GyroControl::gyroEnabled)
        .Field("cameraContainer", &GyroControl::cameraContainer)
        .Field("accelerometerUpdateInterval", &GyroControl::accelerometerUpdateInterval)
        .Field("lowPassKernelWidthInSeconds", &GyroControl::lowPassKernelWidthInSeconds)
        .Field("shakeDetectionThreshold", &GyroControl::shakeDetectionThreshold)
        .Field("lowPassFilterFactor", &GyroControl::lowPassFilterFactor)
        .Field("lowPassValue", &GyroControl::lowPassValue)
        .Field("shaked", &GyroControl::shaked)
        .Field("lastShakeTime", &GyroControl::lastShakeTime);
}
void JQV__Componnet_OnGyro::Describe(Engine::TypeBuilder<JQV__Componnet_OnGyro>& t) {
    t.Base<JQV__Componnet>()
        .Field("gyroType", &JQV__Componnet_OnGyro::gyroType)
        .Enum<GyroType>({{"Normal", GyroType::Normal},
                         {"Up2Down", GyroType::Up2Down},
                         {"Left2Down", GyroType::Left2Down},
                         {"Right2Down", GyroType::Right2Down}});
}
void JQV__Componnet_OnGyroLoop::Describe(Engine::TypeBuilder<JQV__Componnet_OnGyroLoop>& t) {
    t.Base<JQV__Componnet_OnGyro>();
}
void JQV__Componnet_MobileShake::Describe(Engine::TypeBuilder<JQV__Componnet_MobileShake>& t) {
    t.Base<JQV__Componnet>()
        .Field("lastCharging", &JQV__Componnet_MobileShake::lastCharging)
        .Field("perShake", &JQV__Componnet_MobileShake::perShake)
        .Field("corotine", &JQV__Componnet_MobileShake::corotine);
}
void JQV__Componnet_BatteryState::Describe(Engine::TypeBuilder<JQV__Componnet_BatteryState>& t) {
    t.Base<JQV__Componnet>();
}

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ChekShakeSetup", &GyroControl::ChekShakeSetup);
}

namespace {
Engine::Quaternion ContainerRotation() {
    return Engine::Quaternion::Euler(90, 90, 0);
}
}  // namespace

// The engine's attitude maps device coordinates (x: right edge, y: top edge, z: out of the
// screen) into a right-handed reference frame whose z points up, away from the ground. The
// scene is left-handed with y up: a reference vector (x, y, z) is the scene vector (x, z, y),
// and the controller's forward axis is the device's -z (into the screen). So the controller's
// world rotation is W = S * R(attitude) * T with S swapping y and z and T flipping z; written
// as a proper rotation that is the mirrored attitude (-x, -z, -y, w) times a quarter turn about
// x (S * T). Under the container and before `rot` it is C^-1 * W * rot^-1.
Engine::Quaternion GyroControl::SceneAttitude(Engine::Quaternion q) {
    Engine::Quaternion mirrored(-q.x, -q.z, -q.y, q.w);
    Engine::Quaternion world = mirrored * Engine::Quaternion::AngleAxis(90, {1, 0, 0});
    Engine::Quaternion rotInverse = Engine::Quaternion(0, 0, 1, 0).Inverse();
    return ContainerRotation().Inverse() * world * rotInverse;
}

void GyroControl::Start() {
    Engine::Transform* me = transform();
    Engine::SceneObject* container = Engine::SceneObject::Create("Gyro Container", me->parent());
    container->transform()->SetPosition(me->position());
    me->SetParent(container->transform(), true);
    cameraContainer = container;
    EnableGyro();
    container->transform()->SetRotation(ContainerRotation());
    rot = Engine::Quaternion(0, 0, 1, 0);
    gyroEnabled = true;
}

void GyroControl::Update() {
    if (gyroEnabled) transform()->SetLocalRotation(SceneAttitude(Engine::Input::gyro().attitude) * rot);
    ChekShake();
}

bool GyroControl::EnableGyro() {
    Engine::Input::SetGyroEnabled(true);
    return true;
}

bool GyroControl::ChekShake() {
    Engine::Vector3 a = Engine::Input::acceleration();
    float f = std::clamp(lowPassFilterFactor, 0.0f, 1.0f);
    lowPassValue = lowPassValue + (a - lowPassValue) * f;
    Engine::Vector3 delta = a - lowPassValue;
    if (delta.SqrMagnitude() < shakeDetectionThreshold) {
        shakeArmed_ = true;
        return false;
    }
    // A reading that stays over the threshold is one shake, and one that is over it from the
    // start (a pinned or stuck sensor) is none: a shake is the move from calm to a jolt.
    if (!shakeArmed_) return false;
    shakeArmed_ = false;
    lastShakeTime = static_cast<float>(Engine::Time::time());
    Fun::Log(Engine::Log::Cat("Shake event detected at time ", lastShakeTime));
    shaked = true;
    return true;
}

void GyroControl::ChekShakeSetup() {
    shakeDetectionThreshold *= shakeDetectionThreshold;
    lowPassFilterFactor =
        lowPassKernelWidthInSeconds > 0 ? accelerometerUpdateInterval / lowPassKernelWidthInSeconds : 1.0f;
    lowPassValue = Engine::Input::acceleration();
}

Engine::Vector3 GyroControl::up() const {
    return transform()->rotation() * Engine::Vector3{0, 1, 0};
}

Engine::Vector3 GyroControl::right() const {
    return transform()->rotation() * Engine::Vector3{1, 0, 0};
}

// ---------------------------------------------------------------------------------------------

bool JQV__Componnet_OnGyro::Holds(GyroType type) {
    GyroControl* gyro = GyroControl::Ins();
    if (!gyro) return false;
    switch (type) {
        case GyroType::Normal:
            return gyro->up().y > 0.8f;
        case GyroType::Up2Down:
            return gyro->up().y < -0.8f;
        case GyroType::Left2Down:
            return gyro->right().y > 0.8f;
        case GyroType::Right2Down:
            return gyro->right().y < -0.8f;
    }
    return false;
}

void JQV__Componnet_OnGyro::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Watching());
}

Engine::Routine JQV__Componnet_OnGyro::Watching() {
    Engine::Input::SetGyroEnabled(true);
    // The phone must be seen out of the pose once before the pose counts: a phone already held
    // so (or a pose pinned on a desktop) does not pass the step before the player moves it.
    bool armed = false;
    for (;;) {
        if (!Holds(gyroType)) {
            armed = true;
        } else if (armed) {
            if (JQV_Base* step = ownStep()) step->OnCall(sceneObject());
            if (Once()) co_return;
        }
        co_await Engine::Wait::Frame();
    }
}

void JQV__Componnet_MobileShake::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (GyroControl* gyro = GyroControl::Ins()) gyro->shaked = false;
}

void JQV__Componnet_MobileShake::Update() {
    GyroControl* gyro = GyroControl::Ins();
    if (!gyro || !gyro->shaked) return;
    gyro->shaked = false;
    if (JQV_Base* step = ownStep()) step->OnRight();
}

void JQV__Componnet_BatteryState::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    StartRoutine(Watching());
}

bool JQV__Componnet_BatteryState::PluggedIn(Engine::BatteryStatus status) {
    return status == Engine::BatteryStatus::Charging || status == Engine::BatteryStatus::Full ||
           status == Engine::BatteryStatus::NotCharging;
}

Engine::Routine JQV__Componnet_BatteryState::Watching() {
    co_await Engine::Wait::Seconds(0.9);
    for (;;) {
        const bool charging = PluggedIn(Engine::Input::batteryStatus());
        if (!lastCharging || *lastCharging != charging) {
            // The first reading only says where the player starts from: a phone that is
            // already charging passes the step when it is plugged in again, not by itself,
            // and hears OnCall so that the step can ask for the unplugging first.
            const bool first = !lastCharging;
            lastCharging = charging;
            if (JQV_Base* step = ownStep()) {
                if (first && charging)
                    step->OnCall(nullptr);
                else if (charging)
                    step->OnRight();
                else
                    step->OnWrong();
            }
        }
        co_await Engine::Wait::Frame();
    }
}
