#pragma once
// Tutorial guides and the two scripted panel flows: step components (fired by their own step
// for their activeState, Start by default) that start further steps with JQV_Start.
//
//   JQV__Component_MoveHand       the pointing hand. Its preference key `handName` (default
//                                 "hand1") non-zero: the hand's canvas group goes to alpha 0 and
//                                 nothing else happens. Otherwise the group goes to alpha 1 and an
//                                 endless sequence runs: wait `delay`, move targetRt's anchored
//                                 position to targetPos in `duration` s (linear), then finished =
//                                 true and the key stored as 1 at once; the sequence restarts from
//                                 the hand's first position. Once finished, the next press hides
//                                 the hand's object (a press during the first move does not).
//   JQV__Component_TutorMovement  the same endless move, without key or hiding.
//   JQV__Component_TutorClick     acts by itself: from the moment its object is enabled it waits
//                                 at least 1 s of game time, then the first press (not one on
//                                 an interactable button, such as the HUD's) deactivates
//                                 its object and, `delay` s later, activates the objects of
//                                 startJQV_Arr and starts their steps. Once per enabling.
//   JQV__Component_StartTutor     after `delay` s: the objects of startJQV_Arr are activated and
//                                 each object's name stored as 1 — only while "TutorStep8" still
//                                 reads 0; then, 0.01 s later, every step is started (a step
//                                 whose object stayed inactive does not start).
//   JQV__Component_OrgGame        QuitGame only: togglePanel fades out (the lines drawn under
//                                 it, which no canvas group fades, go at once), box moves to (31, -712)
//                                 and fades out (`duration` s each, one after another); then the
//                                 steps of startJQV_Arr are activated and started and its own
//                                 object is deactivated.
//   JQV__Component_PackGame       the packing stages. BeginGame: the ropes reset (their boxes'
//                                 images off, ropes on at (-470, -916) and (485, -863.5)) and its
//                                 own canvas group fades in. QuitGame (fired once per won stage):
//                                 `progress` reads "<stage>/3", then after `delay` s the panel
//                                 fades out and the next stage's step (entry `index` of
//                                 startJQV_Arr) is activated and started — or, with no entry
//                                 left, `background` is hidden and engJqv ends; index + 1.
// The tweens of the sequences are bound to the component: they die with it.
// Main thread only.
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "game/core/jqv_componnet.h"

namespace Engine {
class CanvasGroup;
class Image;
class RectTransform;
class SceneObject;
class Text;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

enum class GameAnim { None = 0, BeginGame = 1, QuitGame = 2 };

class JQV__Component_MoveHand : public JQV__Componnet {
  public:
    static constexpr const char* kDefaultHandName = "hand1";

    Engine::Ref<Engine::RectTransform> targetRt;
    Engine::Vector2 targetPos;
    float duration = 1;
    float delay = 0;
    std::string handName = kDefaultHandName;
    bool finished = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_MoveHand>& t);
};

class JQV__Component_TutorMovement : public JQV__Componnet {
  public:
    Engine::Ref<Engine::RectTransform> targetRt;
    Engine::Vector2 targetPos;
    float duration = 1;
    float delay = 0;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_TutorMovement>& t);
};

class JQV__Component_TutorClick : public JQV__Componnet {
  public:
    static constexpr float kIgnoreSeconds = 1.0f;

    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    float delay = 0;
    float startTime = 0;
    bool isDone = false;

    void OnEnable() override;
    void Update() override;
    static void Describe(Engine::TypeBuilder<JQV__Component_TutorClick>& t);
};

class JQV__Component_StartTutor : public JQV__Componnet {
  public:
    static constexpr const char* kLastTutorKey = "TutorStep8";

    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    float delay = 0;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_StartTutor>& t);
};

class JQV__Component_OrgGame : public JQV__Componnet {
  public:
    static constexpr Engine::Vector2 kBoxEnd{31, -712};

    GameAnim anim = GameAnim::None;
    Engine::Ref<Engine::CanvasGroup> togglePanel;
    Engine::Ref<Engine::CanvasGroup> box;
    float duration = 0.5f;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_OrgGame>& t);
};

class JQV__Component_PackGame : public JQV__Componnet {
  public:
    static constexpr Engine::Vector2 kRope1Start{-470, -916};
    static constexpr Engine::Vector2 kRope2Start{485, -863.5f};
    static constexpr int kStageCount = 3;

    GameAnim anim = GameAnim::None;
    Engine::Ref<Engine::SceneObject> background;
    std::vector<Engine::Ref<JQV_Base>> startJQV_Arr;
    Engine::Ref<JQV_Base> engJqv;
    float delay = 1;
    float duration = 0.5f;
    Engine::Ref<Engine::CanvasGroup> canvas;
    int index = 0;
    Engine::Ref<Engine::RectTransform> rope1;
    Engine::Ref<Engine::RectTransform> rope2;
    Engine::Ref<Engine::Image> rope1Box;
    Engine::Ref<Engine::Image> rope2Box;
    Engine::Ref<Engine::Text> progress;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_PackGame>& t);

  private:
    void StageEnd();
};
