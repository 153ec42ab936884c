#pragma once
// AutoplayAds: the autoplay's rewarded unlock. The first time a paint tool's style strip shows
// a locked style, the autoplay taps it, watches the desktop host's placeholder video to its
// end (a screenshot "autoplay_ads_video" while it plays), presses its Close button, and the
// unlocked style is the tool's pick. Once done (or when no video came within a few seconds),
// strips are picked as usual.
#include <functional>

namespace Engine {
class App;
}

namespace AutoplayAds {

// For AutoplayTools::Options::beforePick; one state shared by every tool of the run.
std::function<bool()> RewardedUnlock(Engine::App& app);

}  // namespace AutoplayAds
