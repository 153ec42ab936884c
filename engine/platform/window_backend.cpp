/*
 * Runs the app in an SDL window with an OpenGL ES context. Init opens video, window, context,
 * renderer and sensors in that order, since each step builds on the ones before. Each frame
 * PumpEvents drains SDL's queue: resizes go to the graphics bridge, accelerometer readings to the
 * input, and the rest is offered to DesktopSensors before the ordinary window input. It then polls
 * the battery and advances DesktopSensors. Present draws the frame and swaps the buffers, and
 * CapFrameRate spaces frames by time.
 */
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <chrono>
#include <thread>

#include "engine/core/log.h"
#include "engine/platform/app.h"
#include "engine/platform/desktop_sensors.h"
#include "engine/platform/graphics_bridge.h"
#include "engine/platform/platform_backend.h"
#include "engine/platform/sensor_options.h"
#include "engine/input/input_feed.h"
#include "engine/platform/window_input.h"

namespace Engine {
namespace {

class WindowBackend final : public PlatformBackend {
  public:
    // Releases in the reverse order of setup: graphics stop while their context still exists, and
    // the context goes before its window. The checks allow for an Init that stopped halfway.
    ~WindowBackend() override {
        StopGraphics();
        if (context_) SDL_GL_DeleteContext(context_);
        if (window_) SDL_DestroyWindow(window_);
        if (accelerometer_) SDL_SensorClose(accelerometer_);
        if (sensorsStarted_) SDL_QuitSubSystem(SDL_INIT_SENSOR);
        if (started_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    bool Init(const AppConfig& config) override {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            Log::Error("Window", Log::Cat("SDL could not start video: ", SDL_GetError()));
            return false;
        }
        started_ = true;
        // Without a display SDL falls back to a driver that draws nowhere: the game would run
        // unseen and never say so. Only when that driver is asked for by name is it taken.
        const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
        const char* asked = std::getenv("SDL_VIDEODRIVER");
        if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
            Log::Error("Window",
                       "there is no display to open the window on; start with --headless to run "
                       "without a window (or start a display, e.g. xvfb-run)");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
        // Fingers arrive as finger events; SDL's copies of them as mouse events would double every tap.
        SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
        // SDL reads these attributes when it creates the window and context, so they must be set
        // before both.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window_ = SDL_CreateWindow(config.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                   config.width, config.height,
                                   SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
        if (!window_) {
            Log::Error("Window", Log::Cat("SDL could not open a window: ", SDL_GetError()));
            return false;
        }
        context_ = SDL_GL_CreateContext(window_);
        if (!context_) {
            Log::Error("Window", Log::Cat("no OpenGL ES 3.0 context: ", SDL_GetError()));
            return false;
        }
        SDL_GL_MakeCurrent(window_, context_);
        if (SDL_GL_SetSwapInterval(1) != 0)
            Log::Info("Window", "vsync is not available; frames are capped by time");
        // On a high-DPI display the drawable has more pixels than the window has units, and the
        // renderer needs the pixels.
        int w = 0, h = 0;
        SDL_GL_GetDrawableSize(window_, &w, &h);
        if (!StartWindowGraphics(w, h)) return false;
        // Time zero is set after the slow window and context setup, so Now does not include it.
        start_ = std::chrono::steady_clock::now();
        lastFrame_ = start_;
        OpenSensors();
        sensors_.Start(SensorOptions::AttitudePinned(), SensorOptions::AccelerationPinned());
        return true;
    }

    bool PumpEvents() override {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            switch (e.type) {
                case SDL_QUIT:
                    // Closing returns at once: the events still queued, the battery and the sensor
                    // update are skipped.
                    return false;
                case SDL_WINDOWEVENT:
                    if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
                        e.window.event == SDL_WINDOWEVENT_RESIZED) {
                        int w = 0, h = 0;
                        SDL_GL_GetDrawableSize(window_, &w, &h);
                        ResizeWindowGraphics(w, h);
                    }
                    break;
                case SDL_SENSORUPDATE:
                    FeedSensor(e.sensor);
                    break;
                default:
                    // DesktopSensors gets the first look. A wheel turn it takes as a pinch stops
                    // here and does not also scroll, while keys and mouse moves go on to the game.
                    if (!PlaySensor(e)) FeedWindowEvent(window_, e);
                    break;
            }
        }
        PollBattery();
        // Runs after the queue is empty, so this frame's keys and wheel notches are already
        // recorded when it advances.
        sensors_.Update(Now());
        return true;
    }

    void Present() override {
        PresentWindowGraphics();
        SDL_GL_SwapWindow(window_);
    }

    double Now() const override {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }
    bool hasGraphics() const override { return true; }

    void CapFrameRate(int fps) override {
        // Zero or a negative rate means no cap, and also keeps the division below from failing.
        if (fps <= 0) return;
        auto frame = std::chrono::duration<double>(1.0 / fps);
        // The next frame is due one interval after the last one was due: at 60 fps, about 16.7 ms
        // later.
        auto next = lastFrame_ + std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame);
        auto now = std::chrono::steady_clock::now();
        if (next > now) std::this_thread::sleep_until(next);
        // A frame on time keeps the planned moment, so small oversleeps do not add up. A late
        // frame restarts from now, so the following frames do not rush to catch up.
        lastFrame_ = std::max(next, now);
    }

  private:
    // The keyboard and mouse forms of the phone's sensors; true when the event was used up.
    bool PlaySensor(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                // A held key sends repeats; without this check, holding C would plug and unplug
                // the charger over and over.
                if (!e.key.repeat)
                    if (KeyCode k = WindowKey(e.key.keysym.sym); k != KeyCode::None)
                        sensors_.Key(k, e.type == SDL_KEYDOWN);
                return false;  // the game still sees the key
            case SDL_MOUSEWHEEL: {
                int x = 0, y = 0;
                // The position is asked for separately, in window units with the origin at the top
                // left, as WindowPointToScreen expects.
                SDL_GetMouseState(&x, &y);
                // With flipped (natural) scrolling SDL reports the opposite sign; negating it
                // keeps "away from the player" positive.
                float notches =
                    static_cast<float>(e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y);
                return sensors_.Wheel(notches, WindowPointToScreen(window_, x, y),
                                      (SDL_GetModState() & KMOD_CTRL) != 0);
            }
            case SDL_MOUSEMOTION:
                // Mouse events that SDL makes from touches must not drag the first finger along.
                if (e.motion.which != SDL_TOUCH_MOUSEID)
                    sensors_.PointerMoved(WindowPointToScreen(window_, e.motion.x, e.motion.y));
                return false;
            default:
                return false;
        }
    }

    // The desktop's own sensors, where it has them: an accelerometer (tablets, some laptops) and
    // the battery. A value pinned on the command line is left alone.
    void OpenSensors() {
        // A desktop without sensor support is no error: accelerometer_ stays null and FeedSensor
        // ignores what comes.
        if (SDL_InitSubSystem(SDL_INIT_SENSOR) != 0) return;
        sensorsStarted_ = true;
        for (int i = 0; i < SDL_NumSensors(); ++i)
            if (SDL_SensorGetDeviceType(i) == SDL_SENSOR_ACCEL) {
                // The search ends at the first accelerometer, whether or not it opens.
                accelerometer_ = SDL_SensorOpen(i);
                if (accelerometer_) Log::Info("Window", "reading the accelerometer");
                break;
            }
    }
    void FeedSensor(const SDL_SensorEvent& e) {
        // Events carry the sensor's instance id, which is not the device index it was opened with.
        if (!accelerometer_ || e.which != SDL_SensorGetInstanceID(accelerometer_)) return;
        if (SensorOptions::AccelerationPinned()) return;
        // SDL reports m/s^2 with gravity pointing away from the ground (+y when upright); the
        // engine reads g the other way (a phone lying flat: (0, 0, -1)).
        const float g = SDL_STANDARD_GRAVITY;
        // Upright and at rest, SDL's (0, 9.81, 0) becomes about (0, -1, 0), the same as
        // kRestingAcceleration.
        InputFeed::SetAcceleration({-e.data[0] / g, -e.data[1] / g, -e.data[2] / g});
    }
    void PollBattery() {
        double now = Now();
        // Nothing is read while the command line or the charger key decides the battery, or before
        // the next poll is due. Polls are at least two seconds apart, so the system is not asked
        // every frame.
        if (SensorOptions::BatteryPinned() || sensors_.chargerTaken() || now < nextBatteryPoll_) return;
        nextBatteryPoll_ = now + 2.0;
        int percent = -1;
        BatteryStatus status = BatteryStatus::Unknown;
        // A machine with no battery, or one SDL cannot read, stays Unknown. The percentage stays
        // negative when SDL has none.
        switch (SDL_GetPowerInfo(nullptr, &percent)) {
            case SDL_POWERSTATE_ON_BATTERY:
                status = BatteryStatus::Discharging;
                break;
            case SDL_POWERSTATE_CHARGING:
                status = BatteryStatus::Charging;
                break;
            case SDL_POWERSTATE_CHARGED:
                status = BatteryStatus::Full;
                break;
            default:
                break;
        }
        // Only a change is passed on.
        if (status == lastBattery_ && percent == lastPercent_) return;
        lastBattery_ = status;
        lastPercent_ = percent;
        // SDL's 57 percent becomes 0.57; a missing percentage becomes -1, which DesktopSensors
        // takes as no level.
        sensors_.DesktopBattery(percent < 0 ? -1.0f : static_cast<float>(percent) / 100.0f, status);
    }

    DesktopSensors sensors_;
    bool sensorsStarted_ = false;
    SDL_Sensor* accelerometer_ = nullptr;
    double nextBatteryPoll_ = 0;
    BatteryStatus lastBattery_ = BatteryStatus::Unknown;
    // Neither a percentage nor SDL's -1 for unknown, so the first poll differs from it and is
    // passed on.
    int lastPercent_ = -2;
    bool started_ = false;
    SDL_Window* window_ = nullptr;
    SDL_GLContext context_ = nullptr;
    // start_ is the zero of Now and stays fixed after Init; lastFrame_ moves with each capped
    // frame.
    std::chrono::steady_clock::time_point start_, lastFrame_;
};

}  // namespace

std::unique_ptr<PlatformBackend> MakeWindowBackend() {
    return std::make_unique<WindowBackend>();
}

}  // namespace Engine
