// A player's progress survives the process being killed in the middle of a level: the game
// runs as a child process playing itself, is killed with SIGKILL while the second level is
// under way, and a new run of the same data folder picks the makeover up at that level.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

namespace fs = std::filesystem;

// The game as a child whose output (stdout and stderr) is read line by line.
class GameProcess {
  public:
    explicit GameProcess(std::vector<std::string> args) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(fds[1], STDOUT_FILENO);
            dup2(fds[1], STDERR_FILENO);
            close(fds[0]);
            close(fds[1]);
            std::vector<char*> argv;
            std::string exe = GD_GAME_EXE;
            argv.push_back(exe.data());
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execv(exe.c_str(), argv.data());
            _exit(127);
        }
        close(fds[1]);
        out_ = fds[0];
    }
    ~GameProcess() {
        Kill();
        if (out_ >= 0) close(out_);
    }

    bool started() const { return pid_ > 0 && out_ >= 0; }

    // Reads until a line containing `text` arrives; false at the end of the output or after
    // `seconds`. Every line read is kept in log().
    bool WaitForLine(const std::string& text, int seconds) {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            size_t nl;
            while ((nl = pending_.find('\n')) != std::string::npos) {
                std::string line = pending_.substr(0, nl);
                pending_.erase(0, nl + 1);
                log_ += line + "\n";
                if (line.find(text) != std::string::npos) return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{out_, POLLIN, 0};
            if (poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char buf[4096];
            ssize_t n = read(out_, buf, sizeof buf);
            if (n <= 0) return false;
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& log() const { return log_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_, log_;
};

// Generous: the child renders in software, and CI machines are shared.
constexpr int kSecondsToLevelTwo = 900;

TEST(KillResumeTest, AKilledGameResumesAtTheLevelItHadReached) {
    fs::path data = fs::temp_directory_path() / ("gd_kill_resume_" + std::to_string(getpid()));
    fs::remove_all(data);
    std::vector<std::string> args = {"--headless", "--autoplay", "--seed", "7", "--data-dir", data.string()};

    {
        GameProcess first(args);
        ASSERT_TRUE(first.started());
        // Level 1 is done and its progress saved once level 2 starts; the second tool of level 2
        // means the player is in the middle of it.
        ASSERT_TRUE(first.WaitForLine("'Ava' level 2, tool 2:", kSecondsToLevelTwo)) << first.log();
        first.Kill();
    }

    GameProcess second(args);
    ASSERT_TRUE(second.started());
    ASSERT_TRUE(second.WaitForLine("CanvasController: 'Ava' level ", kSecondsToLevelTwo)) << second.log();
    EXPECT_NE(second.log().find("'Ava' level 2, tool 1:"), std::string::npos)
        << "the new run did not start at level 2:\n"
        << second.log();
    EXPECT_EQ(second.log().find("'Ava' level 1,"), std::string::npos) << second.log();
    second.Kill();
    fs::remove_all(data);
}

}  // namespace
