#pragma once
// The game as a child process (the built executable), for the tests that play it end to end.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace AppTesting {

// The game as a child whose output (stdout and stderr) is read line by line.
class GameProcess {
  public:
    // `env`: variables set for the child only (name, value).
    explicit GameProcess(std::vector<std::string> args,
                         const std::vector<std::pair<std::string, std::string>>& env = {}) {
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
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
            if (n <= 0) {
                ended_ = true;
                return false;
            }
            pending_.append(buf, static_cast<size_t>(n));
        }
    }

    // Waits for the child to end on its own; its exit code, or -1 when it did not end within
    // `seconds` (it is killed then) or was ended by a signal.
    int WaitExit(int seconds) {
        if (pid_ <= 0) return -1;
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
        for (;;) {
            // The output is drained so a full pipe never holds the child up.
            WaitForLine("\x01never\x01", 1);
            int status = 0;
            pid_t done = waitpid(pid_, &status, WNOHANG);
            if (done == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
            }
            if (std::chrono::steady_clock::now() > deadline) {
                Kill();
                return -1;
            }
        }
    }

    void Kill() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
        pid_ = -1;
    }

    const std::string& log() const { return log_; }
    // The child closed its output (it ended, or is ending).
    bool ended() const { return ended_; }

  private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_, log_;
    bool ended_ = false;
};

}  // namespace AppTesting
