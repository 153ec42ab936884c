#pragma once
// AutoplayDiy: the script of "--autoplay diy", a DIY makeover played as a player would, with
// taps on the screens:
//
//   home screen -> the DIY button (the rewarded video the desktop stands in for; a DIY game
//   already stored is restarted in the DIY window) -> the first DIY character on the stage (with
//   "--character NAME" of the DIY roster: her DIY game from where it stands, no home screen) ->
//   three steps picked on the DIY step strip in a shuffled order (the row dragged when a step's
//   icon is out of view), each played to its end, then one of them (a style step) picked and
//   played again -> the HUD's photo button -> the photo booth with a background of the DIY row
//   -> the shutter -> the result with its stored photo -> home.
//
// Screenshots: autoplay_diy_01_home, autoplay_diy_02_first_step, autoplay_diy_step<k>_<tool>
// (the face after the k-th played step), autoplay_diy_03_steps_done, autoplay_diy_04_booth,
// autoplay_diy_05_result, autoplay_diy_06_home_again. The script's last line says what they
// show. The steps are drawn from the plan's paint steps with the run's seed ("--seed").
namespace Engine {
class App;
class InputScript;
}  // namespace Engine

namespace AutoplayDiy {

void AppendDiyMakeover(Engine::InputScript& script, Engine::App& app);

}  // namespace AutoplayDiy
