#include "engine/platform/app.h"

#include <unistd.h>
#ifdef __GLIBC__
#include <malloc.h>
#endif

#include <chrono>
#include <filesystem>

#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/paths.h"
#include "engine/io/prefs.h"
#include "engine/io/resources.h"
#include "engine/io/web.h"
#include "engine/platform/asset_refs.h"
#include "engine/platform/platform_backend.h"
#include "engine/platform/screenshot.h"
#include "engine/render/texture2d.h"
#include "engine/ui/event_system.h"

namespace Engine {
namespace {
// Headless: the background reads begun so far post their results before the frame starts.
// A download that does not answer within the bound is left running (it lands later, as it
// would on a phone).
void SettleBackgroundWork() {
    Resources::WaitForAsyncLoads();
    AssetBundle::WaitForAsyncLoads();
    Web::WaitForRequests(30);
}

std::string ExecutableDir() {
    std::error_code ec;
    auto p = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string(".") : p.parent_path().string();
}
}  // namespace

App::App(AppConfig config) : config_(std::move(config)) {}

App::~App() {
    // The runtime's objects may still use the graphics context while they are torn down.
    runtime_.reset();
    backend_.reset();
    Texture2D::SetDecodeInPlace(false);
    Prefs::Close();
}

bool App::Init() {
#ifdef __GLIBC__
    // Decoded pages, screen read-backs and photos are large buffers that live for a few frames.
    // With a fixed mmap threshold each goes back to the system when it is freed; otherwise the
    // allocator raises the threshold to the size of the last one freed and keeps the next ones
    // in its heap, where the resident size stays at its highest.
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
    std::string data = config_.dataDir.empty() ? Paths::DefaultPersistentDir() : config_.dataDir;
    std::string cache = config_.dataDir.empty() ? Paths::DefaultCacheDir() : Paths::Join(data, "cache");
    std::string content =
        config_.contentDir.empty()
            ? (std::filesystem::path(ExecutableDir()) / ".." / "content").lexically_normal().string()
            : config_.contentDir;
    // A data folder that cannot be made or written (a read-only disk, a folder the player may
    // only read) does not stop the game: it reads what the folder holds, says once that
    // progress will not be kept, and plays.
    const bool writable = Paths::EnsureDirectory(data) && Paths::IsWritable(data);
    if (writable && !Paths::EnsureDirectory(cache))
        Log::Warning(
            "App", Log::Cat("cannot create the cache folder ", cache, "; downloads last for this run only"));
    Paths::SetPersistent(std::filesystem::absolute(data).string());
    Paths::SetCache(std::filesystem::absolute(cache).string());
    Paths::SetPackaged(std::filesystem::absolute(content).string());
    Log::Info("App", Log::Cat("data folder ", Paths::persistent(), ", content folder ", Paths::packaged()));
    if (!std::filesystem::is_directory(content))
        Log::Warning("App",
                     Log::Cat("the content folder ", content, " is missing; packaged files will not load"));

    const bool opened = Prefs::Open(Paths::Join(Paths::persistent(), "prefs.db"));
    if (!writable)
        Log::Warning("App", Log::Cat("the data folder ", Paths::persistent(),
                                     " cannot be written; progress will not be kept this run"));
    else if (!opened || !Prefs::IsKept())
        Log::Error("App", "preferences could not be opened; progress will not be kept this run");

    uint32_t seed = config_.seed;
    if (seed == 0)
        seed = static_cast<uint32_t>(std::chrono::steady_clock::now().time_since_epoch().count() ^ getpid());
    Random::InitState(seed);

    InstallDefaultAssetResolver();
    if (config_.headless && config_.fixedDt <= 0) config_.fixedDt = 1.0 / 60.0;
    // Held texture pages are there in the frame that asks for them (see texture2d.h).
    Texture2D::SetDecodeInPlace(config_.headless);
    runtime_ = std::make_unique<Runtime>();
    // Pointer events reach world colliders even in scenes without a canvas.
    EventSystem::current();
    backend_ = config_.headless ? MakeHeadlessBackend() : MakeWindowBackend();
    if (!backend_->Init(config_)) {
        Log::Error("App",
                   config_.headless ? "headless graphics could not start" : "the window could not open");
        return false;
    }
    return true;
}

std::string App::Screenshot(const std::string& name) {
    if (onScreenshot_) onScreenshot_(name);
    if (config_.screenshotDir.empty() || !backend_ || !backend_->hasGraphics()) return "";
    Paths::EnsureDirectory(config_.screenshotDir);
    std::string path = Paths::Join(config_.screenshotDir, name + ".png");
    return WriteScreenshot(path) ? path : "";
}

int App::Run() {
    double last = backend_->Now();
    while (!runtime_->quitRequested()) {
        if (config_.frames >= 0 && framesRun_ >= config_.frames) break;
        if (!backend_->PumpEvents()) break;
        if (beforeFrame_) beforeFrame_();
        using Clock = std::chrono::steady_clock;
        const Clock::time_point settleStart = Clock::now();
        if (config_.headless) SettleBackgroundWork();
        const Clock::time_point frameStart = Clock::now();
        double dt = config_.fixedDt;
        if (dt <= 0) {
            double now = backend_->Now();
            dt = now - last;
            last = now;
        }
        runtime_->RunFrame(dt);
        ++framesRun_;
        backend_->Present();
        if (afterFrame_)
            afterFrame_(std::chrono::duration<double>(Clock::now() - frameStart).count(),
                        std::chrono::duration<double>(frameStart - settleStart).count());
        if (config_.screenshotEvery > 0 && framesRun_ % config_.screenshotEvery == 0)
            Screenshot(Log::Cat("frame_", framesRun_));
        if (!config_.headless) backend_->CapFrameRate(Application::targetFrameRate());
    }
    if (!config_.screenshotDir.empty()) Screenshot("final");
    Log::Info("App", Log::Cat("stopped after ", framesRun_, " frames"));
    return runtime_->exitCode();
}

}  // namespace Engine
