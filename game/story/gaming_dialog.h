#pragma once
// Story dialogues: a box in which lines of a conversation are typed out, each waiting for a tap.
//
// PeopleName: the speakers ("我" = 0, "奶奶" = 1); the name shown is the member's own name,
// read through the language table under that name ("我", "奶奶") when the table has it.
// DialogStuff: one line (speaker, text; texts are counted and typed in 16-bit units).
//
// GamingDialogCtr (scene singleton; its canvas group is the box, tapIcon starts at alpha 0):
//   ShowDialogsCtr(lines)   the conversation routine: nothing for an empty list; else the tap
//                mark hides, the first speaker shows, the line empties, the box blocks rays and
//                fades in (0.6 s); after 1.05 s each line in turn is typed (0.05 s after each
//                character, 0.3 s after "," "." "，" "。"); a press (primary button or touch,
//                while the confirmation popup is not showing; with the button sound) cuts the
//                typing short; then the whole line shows with the tap mark (0.3 s fade) and,
//                no sooner than 0.15 s and one frame later, a press (button sound; the popup is
//                not consulted here) moves on. After the last line the box fades out (0.3 s),
//                stops blocking at once, and 0.3 s later both texts empty.
//   ShowDialogs(lines)      stops the controller's routines and runs the conversation on it
//   ResetUI()               the box hidden (alpha 0, raycasts off)
//   EndConversation()       a conversation cut short: its typing and tap wait stop, the box's
//                fades stop, the box is hidden and stops blocking, the tap mark hides and both
//                texts empty (also with no conversation running)
// JQV__Component_ShowGamingDialog: when fired and not showing: showing = true; stops the
//   controller's routines, runs the conversation on this component, then ends its own step and
//   clears showing. Fired again meanwhile: nothing. When its object is deactivated (its level
//   left) during its conversation, the conversation ends cleanly: showing clears and the box
//   ends it (EndConversation) when the conversation in the box is this component's; the step
//   is not ended.
//
// Main thread only; presses are read by polling the engine's input every frame.
#include <string>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class CanvasGroup;
class Image;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

enum class PeopleName { Wo = 0, NaiNai = 1 };

// The member's own name ("我", "奶奶").
std::string PeopleNameText(PeopleName name);

struct DialogStuff {
    PeopleName peopleName = PeopleName::Wo;
    std::string dialogMsg;
    bool operator==(const DialogStuff&) const = default;
};

class GamingDialogCtr : public ZuSingleMono<GamingDialogCtr> {
  public:
    static constexpr float perWordTime = 0.05f;
    static constexpr float perCommaTime = 0.3f;
    static constexpr float kFadeInSeconds = 0.6f;
    static constexpr float kFirstLineWait = 1.05f;
    static constexpr float kTapMarkSeconds = 0.3f;
    static constexpr float kTapGuardSeconds = 0.15f;
    static constexpr float kFadeOutSeconds = 0.3f;

    Engine::Ref<Engine::Image> tapIcon;
    Engine::Ref<Engine::Text> textMsg;
    Engine::Ref<Engine::Text> textName;
    Engine::Ref<Engine::CanvasGroup> canvasGroup;

    void Awake() override;
    Engine::Routine ShowDialogsCtr(std::vector<DialogStuff> lines);
    void ShowDialogs(std::vector<DialogStuff> lines);
    void ResetUI();
    void EndConversation();
    // The component whose conversation the box shows (null when a binding started it or none runs).
    Engine::Ref<Engine::Object> speaker;

    // The pause after typing the 16-bit unit `c`.
    static float PauseAfter(char16_t c);

    static void Describe(Engine::TypeBuilder<GamingDialogCtr>& t);

  private:
    Engine::Routine ShowDialogByWords(DialogStuff line);
    Engine::Routine FinishOneDialog(DialogStuff line);
    void StopLineRoutines();
    void ShowName(PeopleName who);
    Engine::RoutineHandle typing_;
    Engine::RoutineHandle tapWait_;
    bool typingRuns_ = false;
    bool tapRuns_ = false;
};

class JQV__Component_ShowGamingDialog : public JQV__Componnet {
  public:
    std::vector<DialogStuff> dialogStuffs;
    bool showing = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void OnDisable() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ShowGamingDialog>& t);

  private:
    Engine::Routine Run();
};
