#pragma once
// AutoplayDiy: the script of "--autoplay diy", a DIY makeover played as a player would, with
// taps on the screens:
//
//   home screen -> the DIY button (the rewarded video the desktop stands in for; a DIY game
//   already stored is restarted in the DIY window) -> the first DIY character on the stage ->
//   three steps picked on the DIY step strip in a shuffled order (the row dragged when a step's
//   icon is out of view), each played to its end, then one of them (a style step) picked and
//   played again -> the HUD's photo button -> the booth -> its return -> another step picked on
//   the strip and played -> the photo button -> the booth with a background of the DIY row ->
//   the shutter -> the result with its stored photo -> home.
//
// With "--character NAME" of the DIY roster (also "--autoplay --character NAME"): her DIY game
// from where it stands, no home screen, and every step of her plan in plan order (paint,
// contact, hold, mask and decoration steps alike), then the booth as above.
//
// Screenshots: autoplay_diy_01_home, autoplay_diy_02_first_step, autoplay_diy_step<k>_<tool>
// (the face after the k-th played step), autoplay_diy_03_steps_done, autoplay_diy_04_booth_first,
// autoplay_diy_04b_back_at_the_steps (the strip after the booth's return),
// autoplay_diy_step_after_booth_<tool>, autoplay_diy_04_booth, autoplay_diy_05_result,
// autoplay_diy_06_home_again. The script's last line says what they show. The steps from home
// are drawn from the plan's paint steps with the run's seed ("--seed").
namespace Engine {
class App;
class InputScript;
}  // namespace Engine

namespace AutoplayDiy {

void AppendDiyMakeover(Engine::InputScript& script, Engine::App& app);

}  // namespace AutoplayDiy
