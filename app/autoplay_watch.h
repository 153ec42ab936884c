#pragma once
// AutoplayWatch: stops an autoplay that cannot go on. Checked before every frame while the
// script plays: once the makeover has failed and gone home (CanvasController::NoteFailure — a
// tool without a template, a character that does not load, a DIY plan without steps), the
// script stops at once, the fault is logged as its reason ("Autoplay: the script cannot go
// on: ...") and the run quits with exit code 3. The waits of the scripts bound the rest
// (a screen that never opens fails its wait within AutoplaySteps::kScreenFrames).
namespace Engine {
class App;
}

namespace AutoplayWatch {

void Install(Engine::App& app);

}  // namespace AutoplayWatch
