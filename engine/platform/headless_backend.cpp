/*
 * Runs the app without a window: no events, no frame cap, and a clock counted from Init. Init
 * decides once whether graphics are available, and Present follows that result.
 */
#include <chrono>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/graphics_bridge.h"
#include "engine/platform/platform_backend.h"

namespace Engine {
namespace {

class HeadlessBackend final : public PlatformBackend {
  public:
    bool Init(const AppConfig& config) override {
        start_ = std::chrono::steady_clock::now();
        graphics_ = StartHeadlessGraphics(config.renderWidth, config.renderHeight);
        if (!graphics_) Log::Warning("App", "headless run without graphics: nothing will be drawn");
        // Missing graphics is only a warning, so the run goes on. That is why Present checks
        // graphics_ before it touches the device.
        return true;
    }
    bool PumpEvents() override { return true; }
    void Present() override {
        if (graphics_) PresentHeadlessGraphics();
    }
    // The steady clock does not jump when the system time is changed.
    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    bool hasGraphics() const override { return graphics_; }
    void CapFrameRate(int) override {}

  private:
    std::chrono::steady_clock::time_point start_;
    bool graphics_ = false;
};

}  // namespace

std::unique_ptr<PlatformBackend> MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

}  // namespace Engine
