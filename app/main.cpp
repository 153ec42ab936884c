// glimmerdeck: the game's executable. Parses the command line, starts the engine's app and
// loads the game scene.
#include <cstdio>
#include <string>

#include "game/core/asset_server_option.h"
#include "app/autoplay.h"
#include "app/desktop_panels.h"
#include "app/desktop_folders.h"
#include "app/game_scene.h"
#include "app/splash_scene.h"
#include "engine/audio/audio_backend.h"
#include "engine/core/application.h"
#include "engine/core/log.h"
#include "engine/core/time.h"
#include "engine/host/desktop_host.h"
#include "engine/io/paths.h"
#include "engine/platform/app.h"
#include "engine/platform/command_line.h"
#include "engine/platform/sensor_options.h"
#include "game/core/game_clock.h"
#include "game/makeover/startup_character.h"

namespace {

// The text after an option's help is its default, and main relies on it: --host-param,
// --rewarded-video, --network, --channel and --splash-timeout are read without asking Has first. A
// changed default must still pass main's checks, as "complete", "machine" and "8" do.
void DeclareOptions(Engine::CommandLine& cl) {
    cl.AddFlag("help", "show this help and exit");
    cl.AddFlag("headless", "run without a window (offscreen rendering)");
    cl.AddOption("frames", "N", "stop after N frames");
    cl.AddOption("fixed-dt", "S", "advance every frame by exactly S seconds (headless default 1/60)");
    cl.AddOption("data-dir", "DIR", "where preferences, caches and photos go (default: the XDG data folder)");
    cl.AddOption("content-dir", "DIR", "the packaged content folder (default: beside the executable)");
    cl.AddOption("host-param", "TEXT", "the host's app-parameter string: flavour,environment,id,id",
                 "Android,Production,,");
    cl.AddOption("character", "NAME", "load this character at start-up (behind the loading overlay)");
    cl.AddOption("asset-server", "URL",
                 "the asset server (https; plain http only on this machine); none by default");
    cl.AddOption("pictures-dir", "DIR",
                 "the album 'Save to album' copies photos into (default: the XDG Pictures folder, or "
                 "Pictures inside --data-dir)");
    cl.AddOption("screenshot-dir", "DIR", "write screenshots (PNG) into DIR");
    cl.AddOption("screenshot-every", "N", "a screenshot every N frames (needs --screenshot-dir)");
    cl.AddOption("seed", "N", "seed for the random source (default: from the clock)");
    cl.AddFlagWithOptionalValue(
        "autoplay", "MODE",
        "the game plays itself: a makeover (with --character NAME hers, from where her saved "
        "progress stands), 'diy' a DIY makeover, 'story' every story level from the story tab, or 'leave' a "
        "makeover left from its first level through the home button and back (exits when the script "
        "ends: 0 played to its end, 3 stopped)");
    cl.AddOption("rewarded-video", "MODE",
                 "how the desktop's stand-in rewarded video ends: complete, fail, interrupt or unavailable",
                 "complete");
    cl.AddOption("network", "STATE",
                 "the device's internet reachability: machine (this machine's), online or offline",
                 "machine");
    cl.AddOption("channel", "NAME",
                 "the distribution channel the SDK reports (its record in MainConfig.json; 'cn' asks for "
                 "the real-name identity check)",
                 "");
    cl.AddOption("splash-timeout", "S", "longest wait of the splash for the ad SDK, in seconds (0: none)",
                 "8");
    Engine::SensorOptions::Declare(cl);
}

}  // namespace

// Works in three stages. The command line is parsed and checked first, so a bad value ends the run
// with 2 before the engine's app exists. A failed Init ends it with 1. After that the host, audio,
// clock and scenes are put in place, and the code of app.Run() becomes the exit code. The check of
// a new option belongs in the first stage, above the construction of the app.
int main(int argc, char** argv) {
    Engine::CommandLine cl;
    DeclareOptions(cl);
    std::string error;
    if (!cl.Parse(argc, argv, error)) {
        std::fprintf(stderr, "glimmerdeck: %s\n\n%s", error.c_str(), cl.HelpText("glimmerdeck").c_str());
        return 2;
    }
    // Asked only once Parse has succeeded: a command line with a parse error ends with 2 even when
    // it also holds --help. Requested help goes to stdout, the copy after an error to stderr.
    if (cl.Has("help")) {
        std::printf("%s", cl.HelpText("glimmerdeck").c_str());
        return 0;
    }

    // The numeric fields are written only when their option was given; otherwise they keep
    // AppConfig's own defaults.
    Engine::AppConfig config;
    config.headless = cl.Has("headless");
    if (cl.Has("frames")) {
        auto n = cl.GetInt("frames");
        // An empty result means the text gave no whole number. 0 passes here, while
        // --screenshot-every below starts at 1.
        if (!n || *n < 0) {
            std::fprintf(stderr, "glimmerdeck: --frames needs a whole number >= 0\n");
            return 2;
        }
        config.frames = *n;
    }
    if (cl.Has("fixed-dt")) {
        // The frame time is a float: a step much shorter than this stops the clock (it rounds
        // to 0, or adds nothing to the time played).
        constexpr double kShortestFrame = 1e-4;
        auto s = cl.GetDouble("fixed-dt");
        // The negated >= also refuses NaN, for which both comparisons are false. The ends are
        // included: 0.0001 and 1 pass, 0.00005 and 1.5 do not.
        if (!s || !(*s >= kShortestFrame) || *s > 1) {
            std::fprintf(stderr, "glimmerdeck: --fixed-dt needs seconds from %g to 1\n", kShortestFrame);
            return 2;
        }
        config.fixedDt = *s;
    }
    if (cl.Has("screenshot-every")) {
        auto n = cl.GetInt("screenshot-every");
        if (!n || *n <= 0) {
            std::fprintf(stderr, "glimmerdeck: --screenshot-every needs a whole number > 0\n");
            return 2;
        }
        // The folder is demanded only together with an interval; --screenshot-dir alone is
        // accepted. An empty folder name counts as none.
        if (!cl.Has("screenshot-dir") || cl.Get("screenshot-dir").empty()) {
            std::fprintf(stderr,
                         "glimmerdeck: --screenshot-every needs --screenshot-dir DIR to write into\n");
            return 2;
        }
        config.screenshotEvery = *n;
    }
    if (cl.Has("seed")) {
        auto n = cl.GetInt("seed");
        if (!n) {
            std::fprintf(stderr, "glimmerdeck: --seed needs a whole number\n");
            return 2;
        }
        // The conversion wraps modulo 2^32, so negative seeds are accepted too: -1 becomes
        // 4294967295.
        config.seed = static_cast<uint32_t>(*n);
    }
    config.dataDir = cl.Get("data-dir");
    config.contentDir = cl.Get("content-dir");
    config.screenshotDir = cl.Get("screenshot-dir");
    // Neither this option nor --character has a default, so Has guards both calls. Each call
    // applies or records its value at once and a false result ends the run with 2; no message is
    // printed here.
    if (cl.Has("asset-server") && !Core::ApplyAssetServerOption(cl.Get("asset-server"))) return 2;
    if (cl.Has("character") && !Makeover::RequestStartupCharacter(cl.Get("character"))) return 2;
    // Checked this early because Autoplay::Start runs only after the app and the scenes are set
    // up.
    if (cl.Has("autoplay") && !Autoplay::IsMode(cl.Get("autoplay"))) {
        std::fprintf(stderr, "glimmerdeck: --autoplay takes no mode, 'diy', 'story' or 'leave'\n");
        return 2;
    }

    Engine::DesktopHostSettings host;
    host.appParameter = cl.Get("host-param");
    host.channelName = cl.Get("channel");
    // The data folder is passed along because the album's default place depends on it when
    // --pictures-dir is not given.
    host.picturesDir = App::AlbumFolder(cl.Get("pictures-dir"), config.dataDir);
    std::string reward = cl.Get("rewarded-video");
    using Reward = Engine::DesktopHostSettings::RewardMode;
    // Without the option the default "complete" takes this first branch. Any other unlisted word
    // is refused rather than replaced by the default, and the comparison is case-sensitive: "Fail"
    // ends with 2.
    if (reward == "complete")
        host.rewardMode = Reward::Complete;
    else if (reward == "fail")
        host.rewardMode = Reward::Fail;
    else if (reward == "interrupt")
        host.rewardMode = Reward::Interrupt;
    else if (reward == "unavailable")
        host.rewardMode = Reward::Unavailable;
    else {
        std::fprintf(stderr,
                     "glimmerdeck: --rewarded-video takes complete, fail, interrupt or unavailable\n");
        return 2;
    }

    std::string network = cl.Get("network");
    using Network = Engine::DesktopHostSettings::Network;
    if (network == "machine")
        host.network = Network::Machine;
    else if (network == "online")
        host.network = Network::Online;
    else if (network == "offline")
        host.network = Network::Offline;
    else {
        std::fprintf(stderr, "glimmerdeck: --network takes machine, online or offline\n");
        return 2;
    }
    auto splashTimeout = cl.GetDouble("splash-timeout");
    if (!splashTimeout || *splashTimeout < 0 || *splashTimeout > 600) {
        std::fprintf(stderr, "glimmerdeck: --splash-timeout needs seconds from 0 to 600\n");
        return 2;
    }

    Engine::SensorOptions::Values sensors;
    // Only parsed here, so a bad value still ends with 2 before the app is built. The values wait
    // in sensors until Feed hands them over after Init.
    if (!Engine::SensorOptions::Parse(cl, sensors, error)) {
        std::fprintf(stderr, "glimmerdeck: %s\n", error.c_str());
        return 2;
    }

    Engine::App app(config);
    if (!app.Init()) return 1;
    Engine::SensorOptions::Feed(sensors);
    // The last fields of host are filled in after Init and must be set before the DesktopHost is
    // constructed from it below.
    host.versionName = Engine::Application::version();
    // Only the game's own photos go to the album.
    host.albumSourceDir = Engine::Paths::Join(Engine::Paths::persistent(), "gallery");
    // The desktop stands in for the phone's host activity and SDK.
    Engine::InstallHost(std::make_unique<Engine::DesktopHost>(host));
    // Has to follow InstallHost, since Engine::Host() is what the panels are installed on.
    App::DesktopPanels::Install(Engine::Host());  // the host's own dialogs, drawn as overlay panels
    if (!config.headless) {
        // When no mixer can be made, no backend is installed and the start-up simply goes on.
        if (auto mixer = Engine::MakeMixerAudioBackend()) Engine::InstallAudioBackend(std::move(mixer));
    } else {
        // The calendar clock of a headless run moves with the frames too: from the launch on,
        // one step a frame, like every other clock the game reads.
        const int64_t launch = Core::GameClock::Now().TotalSeconds();
        // launch is captured by value because this block ends long before the clock is last read.
        // The cast drops the fraction: with launch at 1000 and 2.75 s of unscaled time, the clock
        // says 1002.
        Core::GameClock::SetSource([launch] {
            return Core::DateTime::FromTotalSeconds(launch +
                                                    static_cast<int64_t>(Engine::Time::unscaledTime()));
        });
    }

    // Both scenes are registered before the first load: LoadScene finds the splash by its name,
    // and the splash later moves on to the game scene by name as well.
    Core::RegisterGameScene();
    App::RegisterSplashScene(static_cast<float>(*splashTimeout));
    app.runtime().scenes().LoadScene(App::SplashSceneName);
    // Started after the splash has been requested and before Run, so the script is in place for
    // the first frame.
    if (cl.Has("autoplay")) Autoplay::Start(app, cl.Get("autoplay"));
    int code = app.Run();
    // Logged before the return, while app is still alive; its destructor runs as main leaves.
    Engine::Log::Info("App", Engine::Log::Cat("exit code ", code));
    return code;
}
