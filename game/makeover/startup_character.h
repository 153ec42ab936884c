#pragma once
// The start-up character (the command line's "--character NAME"): the makeover controller
// loads that character as soon as its start-up step has run, behind the loading overlay, as
// if she had been picked on the home screen: a makeover of hers under way resumes at the level
// (or, for a DIY character, the DIY steps) her saved progress holds. The name must be a plain token (letters,
// digits, '_', at most 64); it is looked up in the roster, never used as a path. Main thread.
#include <optional>
#include <string>

namespace Makeover {

// False (with a log line) for a name that is not a plain token; nothing is kept then.
bool RequestStartupCharacter(const std::string& name);
// The requested name, once: the request is forgotten by taking it.
std::optional<std::string> TakeStartupCharacter();

}  // namespace Makeover
