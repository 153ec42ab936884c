/*
 * Keeps the application's facts and targets in one process-wide State behind plain getters and
 * setters. Setting a value here only stores it; other code has to read it and act. Quit and
 * OpenURL are the exceptions, passing the request to the current runtime and the installed
 * handler.
 */
#include "engine/core/application.h"

#include <unistd.h>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace Engine::Application {
namespace {
struct State {
    Platform platform = Platform::LinuxPlayer;
    // Negative means no override, so the OS is asked; 0 counts as an override.
    int memory = -1;
    std::string graphics = "Null";
    int targetFrameRate = -1;
    int quality = 5;
    std::string version = "1.0.0";
    UrlHandler urlHandler;
};
State& S() {
    // Built on first use, so static initialisers elsewhere can call these functions in any order.
    static State s;
    return s;
}
int OsMemoryMB() {
    long pages = sysconf(_SC_PHYS_PAGES);
    long size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || size <= 0) return 0;
    // Widened before multiplying, so a 32-bit long cannot overflow: 2097152 pages of 4096 bytes
    // give 8192 MB.
    return static_cast<int>(static_cast<long long>(pages) * size / (1024 * 1024));
}
}  // namespace

Platform platform() {
    return S().platform;
}
void SetPlatform(Platform p) {
    S().platform = p;
}
bool isEditor() {
    return S().platform == Platform::WindowsEditor;
}
int systemMemorySize() {
    return S().memory >= 0 ? S().memory : OsMemoryMB();
}
void SetSystemMemorySize(int mb) {
    S().memory = mb;
}
const std::string& graphicsDeviceType() {
    return S().graphics;
}
void SetGraphicsDeviceType(std::string name) {
    S().graphics = std::move(name);
}
int targetFrameRate() {
    return S().targetFrameRate;
}
void SetTargetFrameRate(int fps) {
    S().targetFrameRate = fps;
}
int qualityLevel() {
    return S().quality;
}
void SetQualityLevel(int level, bool) {
    S().quality = level;
}
const std::string& version() {
    return S().version;
}
void SetVersion(std::string v) {
    S().version = std::move(v);
}
void Quit(int exitCode) {
    // Without a current runtime there is no loop to end, and the call does nothing.
    if (Runtime* rt = Runtime::TryCurrent()) rt->RequestQuit(exitCode);
}
void OpenURL(const std::string& url) {
    if (S().urlHandler) {
        S().urlHandler(url);
        return;
    }
    Log::Info("Application", Log::Cat("OpenURL '", url, "': no link handler on this platform"));
}
void SetUrlHandler(UrlHandler handler) {
    S().urlHandler = std::move(handler);
}
void ResetForTests() {
    // This drops the link handler too, so OpenURL only logs until one is set again.
    S() = State{};
}

}  // namespace Engine::Application
