/*
 * Decides whether development messages are wanted and writes them to the engine log with the
 * context object's name appended. The filter sits in the callers, so Write itself outputs whatever
 * it receives.
 */
#include "game/core/fun.h"

#include "game/core/game_root.h"
#include "engine/core/application.h"
#include "engine/core/component.h"
#include "engine/core/object.h"

bool Fun::DevOutputEnabled() {
    if (Engine::Application::isEditor()) return true;
    GameRoot* root = GameRoot::Ins();
    // The root is tested first because messages can arrive when none exists.
    return root && root->environment == GameRoot::Environment::Dev;
}

void Fun::Write(bool error, const std::string& msg, const Engine::Object* context) {
    std::string line = msg;
    if (context) {
        // A component shares its object's name.
        auto* component = dynamic_cast<const Engine::Component*>(context);
        line += Engine::Log::Cat(" [", component ? component->objectName() : context->name(), "]");
    }
    if (error)
        Engine::Log::Error("Fun", line);
    else
        Engine::Log::Info("Fun", line);
}
