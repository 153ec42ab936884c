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
        if (c == '\n') line.append(" | ");
        else if (c != '\r') line.push_back(c);
    }
    std::map<int, Sink> sinks;
    {
        std::lock_guard lock(Mutex());
        if (console) {
            FILE* out = level == Level::Info ? stdout : stderr;
            std::fprintf(out, "%s\n", line.c_str());
            std::fflush(out);
        }
        sinks = Sinks();
    }
    std::lock_guard dispatch(DispatchMutex());
    for (auto& [id, sink] : sinks) {
        bool stillThere;
        {
            std::lock_guard lock(Mutex());
            stillThere = Sinks().count(id) != 0;
        }
        if (stillThere) sink(level, line);
    }
}

int AddSink(Sink sink) {
    std::lock_guard lock(Mutex());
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

}  // namespace Engine::Log
