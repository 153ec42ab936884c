#pragma once
// The engine log. Every call writes exactly one line that starts with its module:
//   "Config: MainConfig.json served from the cache"
// Info goes to the engine log (stdout), Warning and Error to the error log (stderr).
// Line breaks inside a message are folded so one call never spans two lines.
// Thread-safe; sinks let tests and the game's own log files see every line.
#include <functional>
#include <sstream>
#include <string>
#include <string_view>

namespace Engine::Log {

enum class Level { Info, Warning, Error };

void Write(Level level, std::string_view module, std::string_view message);
inline void Info(std::string_view module, std::string_view message) {
    Write(Level::Info, module, message);
}
inline void Warning(std::string_view module, std::string_view message) {
    Write(Level::Warning, module, message);
}
inline void Error(std::string_view module, std::string_view message) {
    Write(Level::Error, module, message);
}

// A sink receives the finished line (module prefix included, no newline).
using Sink = std::function<void(Level, const std::string& line)>;
int AddSink(Sink sink);
void RemoveSink(int id);
// Mute the console copy (tests keep their output readable); sinks still receive every line.
void SetConsoleEnabled(bool enabled);

// Concatenates its arguments with operator<<: Log::Info("Timer", Cat("id ", id, " ended")).
template <class... A>
std::string Cat(const A&... parts) {
    std::ostringstream s;
    (s << ... << parts);
    return s.str();
}

// Text from outside (a file, a reply) as it may go into a line: at most `maxBytes` of it, with
// control characters and bytes that are not UTF-8 written as "\xNN" and "..." where it was cut.
std::string Excerpt(std::string_view text, size_t maxBytes = 80);

// Fills "{0}", "{1}", ... with the arguments (the game's own log texts use that form). A
// format spec after a colon ("{0:F2}") is ignored; an index with no argument becomes empty;
// anything else in braces is kept as written.
template <class... A>
std::string Format(std::string_view pattern, const A&... args) {
    std::string values[] = {Cat(args)..., std::string()};
    std::string out;
    for (size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{') {
            size_t close = pattern.find('}', i);
            if (close != std::string_view::npos && close > i + 1) {
                std::string_view inner = pattern.substr(i + 1, close - i - 1);
                size_t colon = inner.find(':');
                std::string_view digits = inner.substr(0, colon);
                bool numeric = !digits.empty() && digits.size() <= 6 &&
                               digits.find_first_not_of("0123456789") == std::string_view::npos;
                if (numeric) {
                    size_t index = std::stoul(std::string(digits));
                    if (index < sizeof...(A)) out += values[index];
                    i = close;
                    continue;
                }
            }
        }
        out += pattern[i];
    }
    return out;
}

}  // namespace Engine::Log
