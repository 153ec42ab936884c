#pragma once
// The first scene, "Splash": the application starts here. It holds the ads bridge's object
// (kept across scene changes) and the splash page — the title picture with a skip arrow in
// the top right corner — whose SplashADSample initialises the ad SDK and hands over to the
// game scene "Game" by its rules (game/services/splash_ad_sample.h). The page carries no words:
// the language table is loaded only by the game scene.
namespace App {

inline constexpr const char* SplashSceneName = "Splash";

// Registers "Splash" with the running engine's scene manager (the game scene is registered
// separately). `fallbackSeconds`: the splash's longest wait for the SDK.
void RegisterSplashScene(float fallbackSeconds = 8.0f);

}  // namespace App
