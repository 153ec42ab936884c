#pragma once
// App: the process around one Runtime — folders, preferences, the graphics context (a real
// window through SDL2, or headless through EGL), the main loop and its clock, screenshots.
//
// Clock: headless runs use a fixed step (default 1/60 s) so every run is repeatable; a window
// uses the real clock unless --fixed-dt is given. Game logic only ever sees Engine::Time.
// A headless run also lets the background reads (files, bundles, downloads) finish before each
// frame, so their results land on the same frame in every run: two runs with one seed replay
// frame for frame. Texture pages on request are decoded in place there (Texture2D::Hold).
#include <functional>
#include <memory>
#include <string>

#include "engine/core/runtime.h"

namespace Engine {

struct AppConfig {
    std::string title = "Glimmerdeck";
    bool headless = false;
    int frames = -1;         // stop after this many frames; -1 runs until the game quits
    double fixedDt = 0;      // > 0: every frame advances exactly this much (headless default 1/60)
    std::string dataDir;     // persistent folder; empty = XDG data folder
    std::string contentDir;  // packaged folder; empty = the build's content folder beside the executable
    std::string screenshotDir;
    int screenshotEvery = 0;  // > 0: a screenshot every N frames (and always one at the end)
    int width = 540;          // window size in pixels (portrait); headless renders at renderWidth/Height
    int height = 960;
    int renderWidth = 1080;
    int renderHeight = 1920;
    uint32_t seed = 0;  // 0: seeded from the clock
};

class PlatformBackend;

class App {
  public:
    explicit App(AppConfig config);
    ~App();
    App(const App&) = delete;
    App& operator=(const App&) = delete;

    // Folders, preferences, graphics. False (with a log line) when the game cannot start.
    bool Init();
    Runtime& runtime() { return *runtime_; }
    const AppConfig& config() const { return config_; }

    // Called at the start of every frame, before the frame runs (the autoplay driver uses it).
    void SetBeforeFrame(std::function<void()> fn) { beforeFrame_ = std::move(fn); }
    // Runs frames until the game quits, the window closes or the frame budget is spent.
    int Run();
    // Writes a PNG of the current screen into the screenshot folder; returns the path or "".
    std::string Screenshot(const std::string& name);
    // Runs before every screenshot is written, with its name (checks of what the picture shows).
    void SetOnScreenshot(std::function<void(const std::string&)> fn) { onScreenshot_ = std::move(fn); }
    // Runs after every frame with the seconds the frame took (its run and its present) and the
    // seconds a headless run waited before it for the background reads (benchmarks time frames).
    void SetAfterFrame(std::function<void(double frameSeconds, double settleSeconds)> fn) {
        afterFrame_ = std::move(fn);
    }
    int framesRun() const { return framesRun_; }

  private:
    AppConfig config_;
    std::unique_ptr<Runtime> runtime_;
    std::unique_ptr<PlatformBackend> backend_;
    std::function<void()> beforeFrame_;
    std::function<void(const std::string&)> onScreenshot_;
    std::function<void(double, double)> afterFrame_;
    int framesRun_ = 0;
};

}  // namespace Engine
