#pragma once
// AutoplayIdentity: the autoplay passes the real-name identity check as a player would, on a
// channel that asks for it (--channel cn). When the check's form is up it takes the screenshot
// "autoplay_00_identity", types a name and an ID number of the right length, taps Verify and
// waits for the identity service's answer (the service named in services.json):
//   - an adult passes: the panel goes and the run plays on;
//   - a minor is told so: the screenshot "autoplay_00_identity_minor", then the notice's Quit
//     button, which ends the game;
//   - anything else (a failed try; no usable service in services.json, which the step checks
//     before it types) stops the script with the reason.
// Without the form (another channel, or a player who passed before) the step passes at once.
namespace Engine {
class App;
class InputScript;
}  // namespace Engine

namespace AutoplayIdentity {

inline constexpr const char* kName = "\xE6\xB5\x8B\xE8\xAF\x95";  // 测试
inline constexpr const char* kCardNo = "110101200001010018";

void AppendPass(Engine::InputScript& script, Engine::App& app);

}  // namespace AutoplayIdentity
