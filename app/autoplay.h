#pragma once
// The autoplay demo: the game plays itself through the engine's input scripting, as a player
// would, and takes screenshots at the moments worth looking at. Headless runs end when the
// script ends (exit code 0) or when a step cannot be done (exit code 3).
#include <string>

namespace Engine {
class App;
}

namespace Autoplay {
// Starts the script in the app's runtime. Screenshots go to the app's screenshot folder.
void Start(Engine::App& app);
}  // namespace Autoplay
