/*
 * Turns each message into a single line, prints it unless the console is muted, and hands it to
 * the registered sinks. Mutex guards the sink map and the console flag, while DispatchMutex is
 * held as sinks run. Where both are held, DispatchMutex is taken first; reversing that order in
 * one place could deadlock two threads. Excerpt stands apart: it makes outside text fit to go into
 * a line.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <map>
#include <mutex>

namespace Engine::Log {
namespace {
std::mutex& Mutex() {
    static std::mutex m;
    return m;
}
// Held while sinks run, so RemoveSink returns only once no other thread is inside the sink.
// Recursive: a sink may log (or remove itself) on its own thread.
std::recursive_mutex& DispatchMutex() {
    static std::recursive_mutex m;
    return m;
}
std::map<int, Sink>& Sinks() {
    static std::map<int, Sink> sinks;
    return sinks;
}
int nextSink = 1;
bool console = true;
}  // namespace

void Write(Level level, std::string_view module, std::string_view message) {
    std::string line;
    line.reserve(module.size() + message.size() + 2);
    line.append(module);
    line.append(": ");
    for (char c : message) {
        // A carriage return is dropped, so a CR LF pair yields one " | " and not two.
        if (c == '\n')
            line.append(" | ");
        else if (c != '\r')
            line.push_back(c);
    }
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(Mutex());
        if (console) {
            FILE* out = level == Level::Info ? stdout : stderr;
            std::fprintf(out, "%s\n", line.c_str());
            std::fflush(out);
        }
        // Sinks run from a copy because Mutex is not recursive: a sink that logs or adds a sink
        // would otherwise lock it twice on one thread.
        sinks = Sinks();
    }
    std::lock_guard dispatch(DispatchMutex());
    for (auto& [id, sink] : sinks) {
        bool stillThere;
        {
            // An earlier sink or another thread may have removed this one since the copy was made.
            std::lock_guard lock(Mutex());
            stillThere = Sinks().count(id) != 0;
        }
        if (stillThere) sink(level, line);
    }
}

int AddSink(Sink sink) {
    std::lock_guard lock(Mutex());
    // Ids are not reused, so an old id in a copy cannot match a newer sink.
    int id = nextSink++;
    Sinks()[id] = std::move(sink);
    return id;
}

void RemoveSink(int id) {
    std::lock_guard dispatch(DispatchMutex());
    std::lock_guard lock(Mutex());
    Sinks().erase(id);
}

void SetConsoleEnabled(bool enabled) {
    std::lock_guard lock(Mutex());
    console = enabled;
}

namespace {

// Length of the well-formed UTF-8 sequence at text[i] (2 to 4), or 0.
size_t Utf8Length(std::string_view text, size_t i) {
    const auto b = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = b(i);
    // Bytes 0x80 to 0xC1 and those above 0xF4 cannot begin a sequence, so they give 0.
    size_t n = c >= 0xC2 && c <= 0xDF ? 2 : c >= 0xE0 && c <= 0xEF ? 3 : c >= 0xF0 && c <= 0xF4 ? 4 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    for (size_t k = 1; k < n; ++k)
        if ((b(i + k) & 0xC0) != 0x80) return 0;
    // No overlong forms, surrogates or code points past U+10FFFF.
    if (c == 0xE0 && b(i + 1) < 0xA0) return 0;
    if (c == 0xED && b(i + 1) > 0x9F) return 0;
    if (c == 0xF0 && b(i + 1) < 0x90) return 0;
    if (c == 0xF4 && b(i + 1) > 0x8F) return 0;
    return n;
}

}  // namespace

std::string Excerpt(std::string_view text, size_t maxBytes) {
    static const char* kHex = "0123456789ABCDEF";
    std::string out;
    size_t i = 0;
    // maxBytes counts input bytes, so the result can be longer: the single byte 0x0A becomes the
    // four characters "\x0A".
    for (; i < text.size() && i < maxBytes;) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7F && c != '\\') {
            out += static_cast<char>(c);
            ++i;
        } else if (c == '\\') {
            // Doubled so that a literal backslash cannot be mistaken for the start of an escape.
            out += "\\\\";
            ++i;
        } else if (size_t n = c >= 0x80 ? Utf8Length(text, i) : 0; n > 0 && i + n <= maxBytes) {
            out.append(text.substr(i, n));
            i += n;
        } else if (n > 0) {
            break;  // a character that does not fit whole is left out
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
            ++i;
        }
    }
    if (i < text.size()) out += "...";
    return out;
}

}  // namespace Engine::Log
