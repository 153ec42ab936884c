#pragma once
// The per-runtime input service behind Input:: and InputFeed::. Engine-internal.
#include <array>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/runtime.h"
#include "engine/input/input.h"

namespace Engine {

struct InputEvent {
    enum class Kind {
        PointerDown,
        PointerMove,
        PointerUp,
        Scroll,
        TouchDown,
        TouchMove,
        TouchUp,
        TouchCancel,
        KeyDown,
        KeyUp,
        Attitude,
        RotationRate,
        Gravity,
        Acceleration,
        Battery,
        ReleaseAll,
        Text
    };
    Kind kind = Kind::PointerMove;
    int id = 0;  // button, finger id or key
    Vector2 position;
    Vector3 vector;
    Quaternion rotation;
    float level = 0;
    BatteryStatus status = BatteryStatus::Unknown;
    std::string text;  // Text: UTF-8
};

class InputState final : public RuntimeService {
  public:
    static constexpr int kButtons = 2;

    InputState();
    ~InputState() override;

    void Enqueue(const InputEvent& e);
    int pending() const;
    // Start of frame: age last frame's edges, then apply what the queue allows.
    void BeginFrame();

    struct Button {
        bool held = false, down = false, up = false;
    };
    std::array<Button, kButtons> buttons{};
    Vector2 pointer;
    Vector2 scroll;
    bool mouseSeen = false;
    std::vector<Touch> touches;
    std::array<Button, static_cast<int>(KeyCode::Count)> keys{};
    GyroscopeState gyro;
    Vector3 acceleration{0, 0, -1};
    std::string inputString;  // the text typed this frame, UTF-8
    float batteryLevel = -1;
    BatteryStatus batteryStatus = BatteryStatus::Unknown;
    bool keyboardSensors = false;

  private:
    // What one frame has already changed, so a second change of the same thing waits.
    struct FrameMarks {
        std::array<bool, kButtons> button{};
        std::array<bool, static_cast<int>(KeyCode::Count)> key{};
        std::vector<int> fingers;
    };
    bool Apply(const InputEvent& e, FrameMarks& marks);  // false: must wait for the next frame
    bool PressButton(int b, Vector2 at, FrameMarks& marks);
    bool ReleaseButton(int b, Vector2 at, FrameMarks& marks);
    Touch* FindTouch(int fingerId);

    mutable std::mutex mutex_;
    std::deque<InputEvent> queue_;
    int primaryFinger_ = -1;  // finger that drives button 0, or -1
    int nextTapSerial_ = 0;
};

InputState& CurrentInput();

}  // namespace Engine
