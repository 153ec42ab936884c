#pragma once
// The two ways the app meets the machine: a window (SDL2 + GL ES context) or headless (EGL
// surfaceless). Engine-internal.
#include <memory>
#include <string>

namespace Engine {

struct AppConfig;

class PlatformBackend {
  public:
    virtual ~PlatformBackend() = default;
    virtual bool Init(const AppConfig& config) = 0;
    // Feeds this frame's platform events into the input queue; false when the user closed the window.
    virtual bool PumpEvents() = 0;
    virtual void Present() = 0;
    // Seconds since the backend started (the real clock; only windows use it).
    virtual double Now() const = 0;
    virtual bool hasGraphics() const = 0;
    // Sleep so frames do not run faster than `fps` (window only; headless never waits).
    virtual void CapFrameRate(int fps) = 0;
};

std::unique_ptr<PlatformBackend> MakeHeadlessBackend();
std::unique_ptr<PlatformBackend> MakeWindowBackend();

}  // namespace Engine
