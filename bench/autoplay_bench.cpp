// The game as a player runs it: the autoplays played headless (1080 x 1920, llvmpipe), each once
// in a child process of its own (so each has its own peak memory and starts from a fresh game):
//   Autoplay/<phase>  the makeover autoplay: start, home, the character's load, the chat, each
//                     tool, the booth, the result, the gallery
//   Story/<phase>     the story autoplay: start, home, the letter, the story menu, each level
//                     (level<k>: from its icon's tap until the menu covers it again)
//   DIY/<phase>       the DIY autoplay: as the makeover's, its styling is "diy_styling"
//   Leave/<phase>     only with --run leave: the makeover autoplay's first level left through the
//                     HUD's home button and the host's "Leave" dialog (the home it opens has no
//                     loading overlay), then her makeover started again
// Every frame is timed and sorted into the phase it belongs to. After every frame a bare
// full-screen fill (a clear and one textured quad) is timed too, so the anchor sees the same
// machine load as the frames. It draws into a target of its own, of the screen's size and
// formats (colour, depth and stencil): the screen keeps its pixels from one frame to the next, and
// a frame draws again only what changed (engine/render/screen_damage.h). The fill target's
// images are left out of peak_MB: they are the bench's, not the game's.
//
// One benchmark a phase, reported as its median frame; counters:
//   frames, p50_ms, p90_ms, p99_ms, max_ms  frame times (the frame's run, drawing finished)
//   fill_ms                                 the median bare fill of the phase
//   fill_ratio                              p50_ms / fill_ms
//   draw_calls, draw_calls_max              median and largest draw calls of a frame
//   redrawn_pct                             the median share of the screen a frame drew again
//   wait_ms                                 the headless run's waits for background reads
//   wall_ms                                 the phase's frames and waits together
//   peak_MB                                 the process's peak resident memory in the phase
// plus "<run>/all" over the whole run (its peak_MB is the process's peak).
// Goals: no frame over 50 ms, draw_calls_max <= 12, fill_ratio <= 2 in the makeover, peak
// under 300 MB. Options: --seed N (default 7), --frames N (stop each run after N frames, to
// profile a part), --run makeover|story|diy|leave (only that one), --batches (print, per phase, the draw
// calls of its busiest frame and what ended each one's run), BENCH_LOG=1 for the game's log,
// --textures (print, per phase, what textures and render targets held at the frame of its highest
// resident memory, biggest first: engine/render/texture_inventory.h), BENCH_SLOW_MS=N to list every frame
// longer than N ms on stderr: its number, phase, wall time, CPU time of the main thread and of all threads
// (the software renderer draws on its own), and its span on the monotonic clock (for `perf report --time` on
// a recording made with `perf record -k CLOCK_MONOTONIC`), so a long frame's own work can be told from the
// machine's load, and its texture uploads made after its first draw call (each waits for that drawing).
// BENCH_DRAW_TIMES=1 prints, per phase, what each draw call and clear of a frame costs alone (by its place
// in the frame: each waits for the GPU before and after itself, so the frames are slower than the
// player's; engine/render/render_stats.h; every frame is then drawn whole). BENCH_FULL_REDRAW=1 draws every
// frame whole (to compare). The autoplay's layout check is left out: it reads pictures back at every
// screenshot.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "app/autoplay.h"
#include "app/autoplay_common.h"
#include "app/desktop_panels.h"
#include "app/game_scene.h"
#include "app/splash_scene.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/host/desktop_host.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/platform/app.h"
#include "engine/render/graphics.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_stats.h"
#include "engine/render/render_texture.h"
#include "engine/render/screen_damage.h"
#include "engine/render/texture2d.h"
#include "engine/render/texture_inventory.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/rect_transform.h"
#include "game/core/game_clock.h"
#include "game/makeover/canvas_controller.h"
#include "game/screens/capture_ui.h"
#include "game/screens/gallery_ui.h"
#include "game/screens/home_page_ui.h"
#include "game/screens/loading_ui.h"
#include "game/screens/role_finish_ui.h"
#include "game/screens/task_ui.h"
#include "game/story/menu_controller.h"
#include "game/story/story_level_stuff.h"

namespace {

using AutoplayCommon::Shown;
namespace fs = std::filesystem;

struct Phase {
    std::string name;
    // --batches: the busiest frame's draw calls, and the draw calls of all frames by what
    // ended their run.
    std::vector<std::string> busiestTrace;
    long breaks[Engine::kBatchBreakKinds] = {};
    // --draw-times: per draw of a frame (its place in the frame, textures and material), the
    // frames it was seen in, its summed time and cover.
    struct DrawCost {
        long frames = 0;
        double ms = 0, cover = 0;
    };
    std::map<std::string, DrawCost> drawCosts;
    long timedFrames = 0;
    int firstSeen = 0;  // order of first appearance
    std::vector<double> frameMs, fillMs, redrawn;
    std::vector<int> drawCalls;
    double waitMs = 0;
    double wallMs = 0;
    long peakKb = 0;
    // --textures: the textures held at the frame of the phase's highest resident memory.
    long inventoryRssKb = 0;
    std::string inventory;
};

double Now() {
    static const auto start = std::chrono::steady_clock::now();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The bare fill's target, once made (kB): not the game's memory.
long gFillTargetKb = 0;

// The process's peak resident set since the last ResetPeak, in kB, the fill's target left out.
long PeakKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10) - gFillTargetKb;
    return 0;
}
void ResetPeak() {
    std::ofstream("/proc/self/clear_refs") << "5";
}
long ResidentKb() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
    return 0;
}

// The story phase the player is in, or "" outside the story mode.
std::string StoryPhase() {
    StoryLevelStuff* level = StoryLevelStuff::Instance();
    MenuController* menu = MenuController::Ins();
    if (level && level->sceneObject()->activeInHierarchy())
        return "level" + std::to_string(level->levelIndex);
    Engine::SceneObject* letter = Engine::SceneObject::Find("StoryCanvas/Letter");
    if (letter && letter->activeInHierarchy()) return "letter";
    if (menu && menu->canvasGroup && menu->canvasGroup->alpha() > 0) return "menu";
    return "";
}

// The phase the player is in, read from what the screen shows.
std::string CurrentPhase(bool story) {
    if (story)
        if (std::string phase = StoryPhase(); !phase.empty()) return phase;
    CanvasController* c = CanvasController::Ins();
    if (Shown<LoadingUI>()) return "load";
    if (Shown<VivoZa::Scripts::UI::RoleFinishUI>()) return "result";
    if (Shown<CaptureUI>()) return "booth";
    if (Shown<GalleryUI>()) return "gallery";
    if (Shown<VivoZa::Scripts::UI::TaskUI::TaskUI>()) return "chat";
    if (c && c->curDIYLevel && c->curDIYLevel->activeInHierarchy()) return "diy_styling";
    if (c && c->curLevel && c->curLevelBase && c->curLevelBase->sceneObject()->activeInHierarchy()) {
        std::string tool = c->CurToolName();
        return "tool_" + (tool.empty() ? std::string("none") : tool);
    }
    if (Shown<HomePageUI>()) return "home";
    return "start";
}

double ClockSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// Waits for the GPU: a one-pixel read-back cannot finish before the drawing does.
void Sync() {
    static Engine::Texture2D pixel(1, 1);
    pixel.ReadPixels(Engine::Rect(0, 0, 1, 1), 0, 0);
    benchmark::DoNotOptimize(pixel.rawData().data());
}

// The anchor: a clear and one full-screen textured quad into the screen, after its frame.
class BareFill {
  public:
    BareFill(int width, int height) : width_(width), height_(height) {
        target_ = std::make_shared<Engine::RenderTexture>(width, height, 24);
        target_->SetName("BareFill");
        page_ = std::make_shared<Engine::Texture2D>(512, 512);
        std::vector<Engine::Color32> px(512 * 512);
        for (int y = 0; y < 512; ++y)
            for (int x = 0; x < 512; ++x)
                px[static_cast<size_t>(y) * 512 + x] = {uint8_t(x & 255), uint8_t((y * 3) & 255), 90,
                                                        uint8_t(((x / 16 + y / 16) & 1) ? 255 : 160)};
        page_->SetPixels32(px);
        page_->Apply(false, true);
    }
    double Milliseconds() {
        auto previous = Engine::RenderTexture::active();
        Engine::RenderStats saved = Engine::RenderStats::current();
        double start = Now();
        Engine::RenderTexture::SetActive(target_);
        Engine::Graphics::Clear(true, true, Engine::Color::black());
        Engine::Graphics::DrawTexture(
            Engine::Rect(0, 0, static_cast<float>(width_), static_cast<float>(height_)), page_);
        Sync();
        double ms = (Now() - start) * 1000.0;
        Engine::RenderTexture::SetActive(previous);
        Engine::RenderStats::current() = saved;
        return ms;
    }

    // What its target's images hold: a colour and a depth-stencil image, 4 bytes a pixel each.
    long TargetKb() const { return static_cast<long>(width_) * height_ * 8 / 1024; }

  private:
    int width_, height_;
    std::shared_ptr<Engine::RenderTexture> target_;
    std::shared_ptr<Engine::Texture2D> page_;
};

struct Run {
    std::string name;  // the benchmarks' prefix
    std::map<std::string, Phase> phases;
    Phase all{"all"};
    int exitCode = -1;
    int frames = 0;
};

// One line a phase: name, order, counts and sums, then its frames (ms, fill ms, draw calls).
std::string Serialise(const Run& run) {
    std::ostringstream out;
    out.precision(17);
    out << run.exitCode << ' ' << run.frames << '\n';
    auto phase = [&out](const Phase& p) {
        out << p.name << ' ' << p.firstSeen << ' ' << p.waitMs << ' ' << p.wallMs << ' ' << p.peakKb << ' '
            << p.frameMs.size() << ' ' << p.fillMs.size();
        for (size_t i = 0; i < p.frameMs.size(); ++i)
            out << ' ' << p.frameMs[i] << ' ' << p.drawCalls[i] << ' ' << p.redrawn[i];
        for (double f : p.fillMs) out << ' ' << f;
        out << '\n';
    };
    phase(run.all);
    for (const auto& [name, p] : run.phases) phase(p);
    return out.str();
}

bool Deserialise(const std::string& text, Run& run) {
    std::istringstream in(text);
    if (!(in >> run.exitCode >> run.frames)) return false;
    bool first = true;
    Phase p;
    size_t frames = 0, fills = 0;
    while (in >> p.name >> p.firstSeen >> p.waitMs >> p.wallMs >> p.peakKb >> frames >> fills) {
        p.frameMs.assign(frames, 0);
        p.drawCalls.assign(frames, 0);
        p.redrawn.assign(frames, 0);
        p.fillMs.assign(fills, 0);
        for (size_t i = 0; i < frames; ++i) in >> p.frameMs[i] >> p.drawCalls[i] >> p.redrawn[i];
        for (double& f : p.fillMs) in >> f;
        if (!in) return false;
        if (first)
            run.all = p;
        else
            run.phases[p.name] = p;
        first = false;
    }
    return !first;
}

double Percentile(std::vector<double> v, double p) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(p * static_cast<double>(v.size() - 1) + 0.5);
    return v[std::min(i, v.size() - 1)];
}

int MedianInt(std::vector<int> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// --batches: per phase, what ended the draw calls' runs and its busiest frame's draw calls.
void PrintBatches(const Run& run) {
    std::vector<const Phase*> order;
    for (auto& [name, p] : run.phases) order.push_back(&p);
    std::sort(order.begin(), order.end(),
              [](const Phase* a, const Phase* b) { return a->firstSeen < b->firstSeen; });
    for (const Phase* p : order) {
        std::printf("== %s: %zu frames, runs ended by", p->name.c_str(), p->frameMs.size());
        for (int k = 0; k < Engine::kBatchBreakKinds; ++k)
            std::printf(" %s %ld", Engine::BatchBreakName(static_cast<Engine::BatchBreak>(k)), p->breaks[k]);
        std::printf("\n   busiest frame (%zu draw calls):\n", p->busiestTrace.size());
        for (const std::string& line : p->busiestTrace) std::printf("     %s\n", line.c_str());
    }
    std::fflush(stdout);
}

// --draw-times: a frame's timed trace lines ("<reason> <textures> <material> <vertices> cover <N>%
// <ms> ms", or "clear <w>x<h> <ms> ms") summed into its phase by their place in the frame.
void AddDrawTimes(Phase& p, const std::vector<std::string>& trace) {
    ++p.timedFrames;
    int draw = 0;
    for (const std::string& line : trace) {
        std::istringstream in(line);
        std::vector<std::string> words;
        for (std::string w; in >> w;) words.push_back(w);
        if (words.size() < 4 || words.back() != "ms") continue;
        const double ms = std::atof(words[words.size() - 2].c_str());
        std::string key;
        double cover = 0;
        if (words[0] == "clear") {
            key = "clear " + words[1];
        } else if (words.size() >= 8) {
            // A texture's name may hold spaces: the textures are the words between the reason
            // and the material.
            const size_t n = words.size();
            char place[16];
            std::snprintf(place, sizeof place, "%02d", draw++);
            key = place;
            for (size_t w = 1; w + 6 < n; ++w) key += (w == 1 ? " " : "_") + words[w];
            key += ' ' + words[n - 6];
            cover = std::atof(words[n - 3].c_str());
        } else {
            continue;
        }
        Phase::DrawCost& c = p.drawCosts[key];
        ++c.frames;
        c.ms += ms;
        c.cover += cover;
    }
}

void PrintDrawTimes(const Run& run) {
    std::vector<const Phase*> order;
    for (auto& [name, p] : run.phases) order.push_back(&p);
    std::sort(order.begin(), order.end(),
              [](const Phase* a, const Phase* b) { return a->firstSeen < b->firstSeen; });
    for (const Phase* p : order) {
        std::printf("== %s: mean time of each draw alone, over %ld frames (seen in, mean cover, mean ms):\n",
                    p->name.c_str(), p->timedFrames);
        for (const auto& [key, c] : p->drawCosts)
            std::printf("     %-70s %5ld %5.0f%% %7.3f\n", key.c_str(), c.frames,
                        c.cover / static_cast<double>(c.frames), c.ms / static_cast<double>(c.frames));
    }
    std::fflush(stdout);
}

// --textures: per phase, the textures held at its fullest frame.
void PrintInventories(const Run& run) {
    std::vector<const Phase*> order;
    for (auto& [name, p] : run.phases) order.push_back(&p);
    std::sort(order.begin(), order.end(),
              [](const Phase* a, const Phase* b) { return a->firstSeen < b->firstSeen; });
    for (const Phase* p : order)
        std::printf("== %s: peak %.0f MB, %.0f MB resident at its fullest frame; %s", p->name.c_str(),
                    static_cast<double>(p->peakKb) / 1024.0, static_cast<double>(p->inventoryRssKb) / 1024.0,
                    p->inventory.c_str());
    std::fflush(stdout);
}

// Plays the autoplay of `mode` once, as `glimmerdeck --headless --autoplay [story] --seed N` does.
void PlayAutoplay(Run& run, const std::string& mode, uint32_t seed, int frames, bool batches, bool textures) {
    const bool story = mode == Autoplay::kStoryMode;
    const bool drawTimes = getenv("BENCH_DRAW_TIMES") != nullptr;
    Engine::Log::SetConsoleEnabled(getenv("BENCH_LOG") != nullptr);
    Engine::RenderStats::SetTracing(batches || drawTimes);
    Engine::RenderStats::SetTimingDraws(drawTimes);
    Engine::ScreenDamage::SetEnabled(getenv("BENCH_FULL_REDRAW") == nullptr);
    std::string pattern = (fs::temp_directory_path() / "gdbench-autoplay-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return;

    Engine::AppConfig config;
    config.headless = true;
    config.seed = seed;
    config.frames = frames;
    config.dataDir = pattern;
    Engine::App app(config);
    if (!app.Init()) return;
    Engine::DesktopHostSettings host;
    host.versionName = "bench";
    host.albumSourceDir = Engine::Paths::Join(Engine::Paths::persistent(), "gallery");
    Engine::InstallHost(std::make_unique<Engine::DesktopHost>(host));
    App::DesktopPanels::Install(Engine::Host());
    const int64_t launch = Core::GameClock::Now().TotalSeconds();
    Core::GameClock::SetSource([launch] {
        return Core::DateTime::FromTotalSeconds(launch + static_cast<int64_t>(Engine::Time::unscaledTime()));
    });
    Core::RegisterGameScene();
    App::RegisterSplashScene(8.0f);
    app.runtime().scenes().LoadScene(App::SplashSceneName);
    Autoplay::Start(app, mode);
    // The autoplay's layout check reads its screens' pictures back from the GPU at every
    // screenshot: a test's probe, not the game, so its frames are not the player's.
    app.SetOnScreenshot(nullptr);

    // The frame's drawing is finished inside the frame, so its time includes the rendering.
    app.runtime().AddFrameHook(
        Engine::FramePhase::Render, "bench.sync",
        [] {
            if (Engine::GraphicsDevice::Instance().isInitialised()) Sync();
        },
        1 << 30);
    auto& device = Engine::GraphicsDevice::Instance();
    std::unique_ptr<BareFill> fill;
    std::string current;
    const char* slowOption = getenv("BENCH_SLOW_MS");
    const double slowMs = slowOption ? std::atof(slowOption) : -1;
    double cpuBefore = 0, processCpuBefore = 0;
    if (slowMs >= 0)
        app.SetBeforeFrame([&] {
            cpuBefore = ClockSeconds(CLOCK_THREAD_CPUTIME_ID);
            processCpuBefore = ClockSeconds(CLOCK_PROCESS_CPUTIME_ID);
        });
    app.SetAfterFrame([&](double frameSeconds, double settleSeconds) {
        if (slowMs >= 0 && frameSeconds * 1000.0 > slowMs) {
            const double end = ClockSeconds(CLOCK_MONOTONIC);
            std::fprintf(stderr,
                         "slow frame %d %s: %.1f ms, cpu %.1f ms, all threads %.1f ms, time %.6f,%.6f, "
                         "uploads after draws %d\n",
                         app.framesRun(), CurrentPhase(story).c_str(), frameSeconds * 1000.0,
                         (ClockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuBefore) * 1000.0,
                         (ClockSeconds(CLOCK_PROCESS_CPUTIME_ID) - processCpuBefore) * 1000.0,
                         end - frameSeconds, end, Engine::RenderStats::current().uploadsAfterDraws);
        }
        if (!fill && device.isInitialised()) {
            fill = std::make_unique<BareFill>(device.width(), device.height());
            gFillTargetKb = fill->TargetKb();
        }
        std::string name = CurrentPhase(story);
        if (name != current) {
            // The start-up before the first frame (the device, the first scenes) is the first
            // phase's: its peak counts there, not only in the whole run's.
            const std::string& ending = current.empty() ? name : current;
            run.phases[ending].peakKb = std::max(run.phases[ending].peakKb, PeakKb());
            run.all.peakKb = std::max(run.all.peakKb, PeakKb());
            ResetPeak();
            current = name;
        }
        Phase& p = run.phases[name];
        if (p.name.empty()) {
            p.name = name;
            p.firstSeen = static_cast<int>(run.phases.size());
        }
        const Engine::RenderStats& stats = Engine::RenderStats::current();
        int draws = stats.drawCalls;
        if (batches) {
            for (int k = 0; k < Engine::kBatchBreakKinds; ++k) p.breaks[k] += stats.breaks[k];
            if (stats.trace.size() > p.busiestTrace.size()) p.busiestTrace = stats.trace;
        }
        if (drawTimes) AddDrawTimes(p, stats.trace);
        if (textures) {
            if (long rss = ResidentKb(); rss > p.inventoryRssKb) {
                // The background loads land first, so no other thread changes a texture meanwhile.
                Engine::Resources::WaitForAsyncLoads();
                Engine::AssetBundle::WaitForAsyncLoads();
                p.inventoryRssKb = rss;
                p.inventory = Engine::TextureInventory::Describe(Engine::TextureInventory::Snapshot(), 16);
            }
        }
        double fillMs = fill ? fill->Milliseconds() : 0;
        for (Phase* q : {&p, &run.all}) {
            q->frameMs.push_back(frameSeconds * 1000.0);
            q->redrawn.push_back(stats.redrawnShare);
            q->drawCalls.push_back(draws);
            q->waitMs += settleSeconds * 1000.0;
            q->wallMs += (frameSeconds + settleSeconds) * 1000.0;
            if (fill) q->fillMs.push_back(fillMs);
        }
    });
    run.exitCode = app.Run();
    run.frames = app.framesRun();
    if (!current.empty()) run.phases[current].peakKb = std::max(run.phases[current].peakKb, PeakKb());
    run.all.peakKb = std::max(run.all.peakKb, PeakKb());
    fill.reset();
    if (batches) PrintBatches(run);
    if (drawTimes) PrintDrawTimes(run);
    if (textures) PrintInventories(run);
    std::error_code ec;
    fs::remove_all(pattern, ec);
}

// Plays the autoplay of `mode` in a child process and reads its figures back through a pipe;
// false when the child did not hand them over (it crashed).
bool PlayInChild(Run& run, const std::string& mode, uint32_t seed, int frames, bool batches, bool textures) {
    int fds[2];
    if (pipe(fds) != 0) return false;
    std::fflush(nullptr);
    pid_t child = fork();
    if (child < 0) return false;
    if (child == 0) {
        close(fds[0]);
        Run played;
        PlayAutoplay(played, mode, seed, frames, batches, textures);
        std::string text = Serialise(played);
        for (size_t sent = 0; sent < text.size();) {
            ssize_t n = write(fds[1], text.data() + sent, text.size() - sent);
            if (n <= 0) break;
            sent += static_cast<size_t>(n);
        }
        close(fds[1]);
        _exit(0);  // the parent reports; the child's own teardown is not measured
    }
    close(fds[1]);
    std::string text;
    char buffer[1 << 16];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return Deserialise(text, run);
}

void Report(benchmark::State& state, const Run& run, const Phase& p) {
    if (run.exitCode != 0) {
        state.SkipWithError("the autoplay did not play to its end (BENCH_LOG=1 shows why)");
        return;
    }
    double p50 = Percentile(p.frameMs, 0.5), fill = Percentile(p.fillMs, 0.5);
    for (auto _ : state) state.SetIterationTime(p50 / 1000.0);
    state.counters["frames"] = static_cast<double>(p.frameMs.size());
    state.counters["p50_ms"] = p50;
    state.counters["p90_ms"] = Percentile(p.frameMs, 0.9);
    state.counters["p99_ms"] = Percentile(p.frameMs, 0.99);
    state.counters["max_ms"] = p.frameMs.empty() ? 0 : *std::max_element(p.frameMs.begin(), p.frameMs.end());
    state.counters["fill_ms"] = fill;
    state.counters["fill_ratio"] = fill > 0 ? p50 / fill : 0;
    state.counters["draw_calls"] = MedianInt(p.drawCalls);
    state.counters["redrawn_pct"] = Percentile(p.redrawn, 0.5) * 100.0;
    state.counters["draw_calls_max"] =
        p.drawCalls.empty() ? 0 : *std::max_element(p.drawCalls.begin(), p.drawCalls.end());
    state.counters["wait_ms"] = p.waitMs;
    state.counters["wall_ms"] = p.wallMs;
    state.counters["peak_MB"] = static_cast<double>(p.peakKb) / 1024.0;
}

}  // namespace

int main(int argc, char** argv) {
    uint32_t seed = 7;
    int frames = -1;
    std::string only;
    bool batches = false;
    bool textures = false;
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--seed") == 0 && i + 1 < argc) {
            seed = static_cast<uint32_t>(std::strtoul(argv[++i], nullptr, 10));
            continue;
        }
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
            continue;
        }
        if (std::strcmp(argv[i], "--batches") == 0) {
            batches = true;
            continue;
        }
        if (std::strcmp(argv[i], "--textures") == 0) {
            textures = true;
            continue;
        }
        if (std::strcmp(argv[i], "--run") == 0 && i + 1 < argc) {
            only = argv[++i];
            continue;
        }
        rest.push_back(argv[i]);
    }
    int restCount = static_cast<int>(rest.size());
    benchmark::Initialize(&restCount, rest.data());

    struct Mode {
        const char* option;
        const char* mode;
        const char* prefix;
        bool onlyWhenNamed;  // played only with --run naming it
    };
    static const Mode kModes[] = {{"makeover", "", "Autoplay", false},
                                  {"story", Autoplay::kStoryMode, "Story", false},
                                  {"diy", Autoplay::kDiyMode, "DIY", false},
                                  {"leave", Autoplay::kLeaveMode, "Leave", true}};
    static std::vector<Run> runs;
    runs.reserve(std::size(kModes));
    bool allPlayed = true;
    for (const Mode& m : kModes) {
        if (only.empty() ? m.onlyWhenNamed : only != m.option) continue;
        Run& run = runs.emplace_back();
        run.name = m.prefix;
        if (!PlayInChild(run, m.mode, seed, frames, batches, textures)) run.exitCode = -1;
        std::printf("%s: %d frames, exit code %d, seed %u\n", m.option, run.frames, run.exitCode, seed);
        allPlayed = allPlayed && run.exitCode == 0;
    }

    for (const Run& run : runs) {
        std::vector<const Phase*> order;
        for (auto& [name, p] : run.phases) order.push_back(&p);
        std::sort(order.begin(), order.end(),
                  [](const Phase* a, const Phase* b) { return a->firstSeen < b->firstSeen; });
        order.push_back(&run.all);
        for (const Phase* p : order)
            benchmark::RegisterBenchmark((run.name + "/" + p->name).c_str(),
                                         [&run, p](benchmark::State& state) { Report(state, run, *p); })
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return allPlayed ? 0 : 1;
}
