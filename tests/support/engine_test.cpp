/*
 * Gives a test a private folder, a log recorder and a runtime with an active scene. The fixture's
 * members are built in the order temp, log, runtime, so the sink already listens while the runtime
 * starts; the destructor drops the runtime first, while sink and folder still exist.
 */
#include "tests/support/engine_test.h"

#include <unistd.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <random>

#include "engine/core/random.h"

namespace TestSupport {

TempDir::TempDir() {
    static std::atomic<int> counter{0};
    std::random_device rd;
    auto base = std::filesystem::temp_directory_path();
    for (;;) {
        std::string name = "gdtest-" + std::to_string(getpid()) + "-" + std::to_string(counter++) + "-" +
                           std::to_string(rd() % 100000);
        auto p = base / name;
        // False means the folder already exists, so the loop tries the next counter value; other
        // failures throw.
        if (std::filesystem::create_directory(p)) {
            path_ = p.string();
            break;
        }
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

LogCapture::LogCapture() {
    sink_ = Engine::Log::AddSink([this](Engine::Log::Level, const std::string& line) {
        std::lock_guard lock(mutex_);
        lines_.push_back(line);
    });
}

LogCapture::~LogCapture() {
    Engine::Log::RemoveSink(sink_);
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
}

bool LogCapture::Contains(const std::string& text) const {
    // Takes no lock here: Count locks the same non-recursive mutex.
    return Count(text) > 0;
}

int LogCapture::Count(const std::string& text) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (auto& l : lines_)
        if (l.find(text) != std::string::npos) ++n;
    return n;
}

void LogCapture::Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
}

EngineTest::EngineTest() : runtime_(std::make_unique<Engine::Runtime>()) {
    Engine::Random::InitState(12345);
    // Start like the app: with a loaded, active scene for objects made without a parent.
    runtime_->scenes().Register("Test", [](Engine::Scene&) { return true; });
    runtime_->scenes().LoadScene("Test");
}

EngineTest::~EngineTest() {
    runtime_.reset();
}

void EngineTest::Frames(int n, double dt) {
    runtime_->RunFrames(n, dt);
}

void EngineTest::FramesFor(double seconds, double dt) {
    // A part frame counts as a whole one: 0.25 s at 0.1 s gives 3 frames. The small subtraction
    // keeps a quotient like 3.0000000000000004 at 3, not 4.
    int n = static_cast<int>(std::ceil(seconds / dt - 1e-9));
    Frames(n, dt);
}

}  // namespace TestSupport
