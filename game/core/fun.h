#pragma once
// Fun: the development log.
// - Log writes its message (and the context object's name, when given) to the engine log, but
//   only while GameRoot::Ins()->environment is Dev or the game runs in the engine's editor;
//   otherwise — no GameRoot included — nothing at all.
// - LogError always writes to the engine's error log.
// Messages are anything that can be written to a std::ostream.
#include <string>

#include "engine/core/log.h"

namespace Engine {
class Object;
}

class Fun {
  public:
    template <class T>
    static void Log(const T& msg, const Engine::Object* context = nullptr) {
        if (DevOutputEnabled()) Write(false, Engine::Log::Cat(msg), context);
    }
    template <class T>
    static void LogError(const T& msg, const Engine::Object* context = nullptr) {
        Write(true, Engine::Log::Cat(msg), context);
    }
    // Whether development output is on right now (see above).
    static bool DevOutputEnabled();

  private:
    static void Write(bool error, const std::string& msg, const Engine::Object* context);
};
