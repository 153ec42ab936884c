// A machine without a sound device (a server, a virtual display): opening the mixer gives no
// backend and exactly one log line, and the sound library's own probe lines stay off stderr.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "engine/audio/audio_backend.h"
#include "tests/support/engine_test.h"

namespace {

// Sends fd 2 to a file while it lives.
class StderrToFile {
  public:
    explicit StderrToFile(const std::string& path) : path_(path) {
        std::fflush(stderr);
        saved_ = dup(2);
        FILE* f = std::fopen(path.c_str(), "w");
        if (f) {
            dup2(fileno(f), 2);
            std::fclose(f);
        }
    }
    ~StderrToFile() { Restore(); }
    std::string Restore() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
        std::ifstream in(path_);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

  private:
    std::string path_;
    int saved_ = -1;
};

class MixerFallbackTest : public TestSupport::EngineTest {};

TEST_F(MixerFallbackTest, NoSoundDeviceGivesTheSilentBackendWithOneLine) {
    // The desktop sound library pointed at a card that no machine has.
    setenv("SDL_AUDIODRIVER", "alsa", 1);
    setenv("AUDIODEV", "hw:97", 1);
    StderrToFile err(temp.File("stderr.txt"));
    auto backend = Engine::MakeMixerAudioBackend();
    const std::string printed = err.Restore();
    unsetenv("SDL_AUDIODRIVER");
    unsetenv("AUDIODEV");

    EXPECT_EQ(backend, nullptr);
    int audioLines = 0;
    for (const std::string& line : log.Lines())
        if (line.find("Audio") != std::string::npos) ++audioLines;
    EXPECT_EQ(audioLines, 1);
    EXPECT_TRUE(log.Contains("the game plays silent"));
    EXPECT_EQ(printed.find("ALSA lib"), std::string::npos) << printed;
}

}  // namespace
