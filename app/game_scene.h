#pragma once
// The game scene, "Game": every object of the game lives in it. Built in code; the app
// registers it at start-up and loads it.
namespace Core {

inline constexpr const char* GameSceneName = "Game";

// Registers "Game" with the running engine's scene manager.
void RegisterGameScene();

}  // namespace Core
