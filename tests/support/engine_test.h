#pragma once
// Shared test fixture: a fresh runtime per test, a private temporary folder, captured log
// lines, and frame stepping on a fixed clock (never the wall clock).
#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"

namespace TestSupport {

// A folder of its own under the system temp dir, removed when the test ends.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

// Collects every log line written while it lives.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> Lines() const;
    bool Contains(const std::string& text) const;
    int Count(const std::string& text) const;
    void Clear();

  private:
    int sink_;
    mutable std::mutex mutex_;
    std::vector<std::string> lines_;
};

class EngineTest : public ::testing::Test {
  protected:
    EngineTest();
    ~EngineTest() override;
    // Runs n frames of dt seconds each (default 1/60 s).
    void Frames(int n, double dt = 1.0 / 60.0);
    void FramesFor(double seconds, double dt = 1.0 / 60.0);
    Engine::Runtime& runtime() { return *runtime_; }

    TempDir temp;
    LogCapture log;
    std::unique_ptr<Engine::Runtime> runtime_;
};

}  // namespace TestSupport
