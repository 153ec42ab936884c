/*
 * Passes questions from the models to functions that other modules install in one process-wide
 * table, and turns a missing or throwing function into a fixed answer. The plain queries go
 * through Ask, which tests the entry and then runs it inside Guard. LoadCharTaskMatch answers
 * through a callback, so it deals with the missing entry itself and wraps the callback before
 * handing it on.
 */
#include "game/core/links/model_links.h"

#include <exception>
#include <memory>

#include "engine/core/log.h"

namespace {

template <class R, class F>
R Guard(const char* name, R fallback, F&& call) {
    try {
        return call();
    } catch (const std::exception& e) {
        Engine::Log::Error("Screens", Engine::Log::Cat(name, " threw: ", e.what()));
    } catch (...) {
        Engine::Log::Error("Screens", Engine::Log::Cat(name, " threw"));
    }
    return fallback;
}

// R is given explicitly at each call, so the fallback fixes the answer for both an empty entry and
// one that throws.
template <class R>
R Ask(const char* name, const std::function<R()>& fn, R fallback) {
    if (!fn) return fallback;
    return Guard(name, fallback, [&] { return fn(); });
}

}  // namespace

ModelLinks::Hooks& ModelLinks::hooks() {
    static Hooks installed;
    return installed;
}

void ModelLinks::ResetForTests() {
    hooks() = Hooks{};
}

bool ModelLinks::IsDIY() {
    return Ask<bool>("isDIY", hooks().isDIY, false);
}
std::string ModelLinks::CurCharacterName() {
    return Ask<std::string>("curCharacterName", hooks().curCharacterName, std::string());
}
int ModelLinks::CurLevelIndex() {
    return Ask<int>("curLevelIndex", hooks().curLevelIndex, 0);
}
std::string ModelLinks::CurToolName() {
    return Ask<std::string>("curToolName", hooks().curToolName, std::string());
}
std::string ModelLinks::LastToolName() {
    return Ask<std::string>("lastToolName", hooks().lastToolName, std::string());
}
bool ModelLinks::IsDecorationStrip() {
    return Ask<bool>("isDecorationStrip", hooks().isDecorationStrip, false);
}

void ModelLinks::LoadCharTaskMatch(const std::string& name, MatchListCallback done) {
    const auto& fn = hooks().loadCharTaskMatch;
    if (!fn) {
        Engine::Log::Error("Screens", "loadCharTaskMatch is not available; no match lists for " + name);
        done({});
        return;
    }
    // The caller gets exactly one answer: a second call from the loader is ignored, and a
    // loader that throws before answering counts as "no match lists".
    auto answered = std::make_shared<bool>(false);
    // The flag is set before done runs, so if done itself throws, the once({}) at the end finds
    // the question answered and does not call done again.
    auto once = [answered, done](const MatchList& list) {
        if (*answered) return;
        *answered = true;
        done(list);
    };
    bool ok = Guard("loadCharTaskMatch", false, [&] {
        fn(name, once);
        return true;
    });
    if (!ok) once({});
}
