#pragma once
// What the game may ask of the device and the application: platform, memory, graphics API,
// frame-rate target and quality level. The platform layer fills the facts at start-up
// (tests and the command line may override them); the game only reads facts and sets targets.
#include <functional>
#include <string>

namespace Engine::Application {

enum class Platform { LinuxPlayer, Android, WindowsEditor };

Platform platform();
void SetPlatform(Platform p);
bool isEditor();

// Physical memory in megabytes (from the OS unless overridden).
int systemMemorySize();
void SetSystemMemorySize(int megabytes);

// e.g. "OpenGLES3", "Null" when nothing renders.
const std::string& graphicsDeviceType();
void SetGraphicsDeviceType(std::string name);

// -1 means "as fast as the display allows"; the main loop caps frames to this when > 0.
int targetFrameRate();
void SetTargetFrameRate(int fps);

int qualityLevel();
void SetQualityLevel(int level, bool applyExpensiveChanges = true);

// The app's version name, as the host reports it.
const std::string& version();
void SetVersion(std::string v);

// Asks the main loop to end after the current frame with this exit code.
void Quit(int exitCode = 0);

// Hands `url` to the system's link handler (a browser, a store, another app). Nothing here
// checks the address: callers decide which addresses they open. A platform that can open
// links installs its handler; without one (the desktop, tests) the address is only logged.
// Never runs a shell.
using UrlHandler = std::function<void(const std::string& url)>;
void OpenURL(const std::string& url);
void SetUrlHandler(UrlHandler handler);

// Resets every value to its default (tests).
void ResetForTests();

}  // namespace Engine::Application
