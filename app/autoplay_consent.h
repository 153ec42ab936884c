#pragma once
// AutoplayConsent: the autoplay answers the privacy agreement as a player would. When the
// agreement is up (a first start), it takes the screenshot "autoplay_00_privacy" and taps
// Agree until the panel has gone; on a later start (agreed before) the step passes at once.
namespace Engine {
class App;
class InputScript;
}  // namespace Engine

namespace AutoplayConsent {

inline constexpr const char* kAgreeButton = "PravicyPanelCanvas/PravicyPanel/Body/BtnAgree";

void AppendAgree(Engine::InputScript& script, Engine::App& app);

}  // namespace AutoplayConsent
