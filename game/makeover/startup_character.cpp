/*
 * Hands one character name from the command line to the makeover controller through a
 * function-local static, which a rejected name empties too.
 */
#include "game/makeover/startup_character.h"

#include "game/core/config_mgr.h"
#include "engine/core/log.h"

namespace Makeover {
namespace {
std::optional<std::string>& Requested() {
    static std::optional<std::string> name;
    return name;
}
}  // namespace

bool RequestStartupCharacter(const std::string& name) {
    if (!Core::Mgrs::ConfigMgr::IsPlainToken(name)) {
        Engine::Log::Error("CanvasController",
                           Engine::Log::Cat("--character: '", name, "' is not a character name"));
        Requested().reset();
        return false;
    }
    Requested() = name;
    return true;
}

std::optional<std::string> TakeStartupCharacter() {
    std::optional<std::string> name = std::move(Requested());
    // A moved-from optional still counts as holding a value; this reset makes a second take return
    // nothing.
    Requested().reset();
    return name;
}

}  // namespace Makeover
