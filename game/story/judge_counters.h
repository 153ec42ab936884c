#pragma once
// Step components that count and time: they answer their own step (the JQV_Base on their
// object) once a count, a time or a distance is reached.
//
//   JQV__Component_ClickCount     each firing adds 1 to curCount; from targetCount on, every
//                                 firing logs "到达次数" and answers OnWrong
//   JQV__Componnet_ActCountDynamic  fired with an event object whose step has a lastActiveState:
//                                 MultiTap +1, TapThenRelease -1, clamped to 0..actCount; below
//                                 actCount OnWrong, at it OnRight (and with autoEnd JQV_End and
//                                 the own object destroyed). No event object or step: nothing
//   JQV__Componnet_ActCountEnd    each firing +1, mirrored as an int in the step's `var` (also
//                                 when it wakes); JQV_End at actCount
//   JQV__Componnet_CountEnd       each firing adds the frame's delta time to countSum (a 32-bit
//                                 float, like the frame time it sums); from countTime on, every
//                                 firing ends the step (autoEnd) or calls OnCall(event object)
//   JQV__Componnet_DisCount       a routine: the target's screen position over the screen width,
//                                 frame to frame, is taken off countingDis; JQV_End at 0 or less
//   JQV__Componnet_DisJudge       a routine: JQV_End on the first later frame in which every set
//                                 target has left the position it had on the first frame
//   JQV__Componnet_TimeCount      JQV_End `counting` seconds after firing
//   JQV__Componnet_TriggerStayTime  each firing adds the delta time; past stayTime the first
//                                 firing answers OnWrong, each later one JQV_End
//
// Scene-bound resets (messages by name): ActCountDynamic "ResetJqv"; ActCountEnd "ResetJqv",
// "ResetJqvWithValue"(int); CountEnd "ResetCountSum". Nothing else resets a count.
// Main thread only.
#include <optional>
#include <vector>

#include "game/core/jqv_componnet.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/vector.h"

namespace Engine {
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class JQV__Component_ClickCount : public JQV__Componnet {
  public:
    int targetCount = 10;
    int curCount = 0;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Component_ClickCount>& t);
};

class JQV__Componnet_ActCountDynamic : public JQV__Componnet {
  public:
    int actCount = 2;
    int curCount = 0;
    bool autoEnd = true;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void ResetJqv() { curCount = 0; }
    static void Describe(Engine::TypeBuilder<JQV__Componnet_ActCountDynamic>& t);
};

class JQV__Componnet_ActCountEnd : public JQV__Componnet {
  public:
    int actCount = 3;
    int curCount = 0;

    void Awake() override;
    void ActiveStuff(Engine::SceneObject* obj) override;
    void ResetJqv() { ResetJqvWithValue(0); }
    // The count and the step's `var` both become `value`.
    void ResetJqvWithValue(int value);
    static void Describe(Engine::TypeBuilder<JQV__Componnet_ActCountEnd>& t);

  private:
    void StoreCount();
};

class JQV__Componnet_CountEnd : public JQV__Componnet {
  public:
    float countTime = 2;
    float countSum = 0;
    bool autoEnd = true;

    void ActiveStuff(Engine::SceneObject* obj) override;
    void ResetCountSum() { countSum = 0; }
    static void Describe(Engine::TypeBuilder<JQV__Componnet_CountEnd>& t);
};

class JQV__Componnet_DisCount : public JQV__Componnet {
  public:
    Engine::Ref<Engine::Transform> target;  // empty: the own transform
    float countingDis = 2;                  // screen widths still to travel; consumed
    std::optional<Engine::Vector2> lastPos;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_DisCount>& t);

  private:
    Engine::Routine Count();
    Engine::RoutineHandle routine_;
};

class JQV__Componnet_DisJudge : public JQV__Componnet {
  public:
    std::vector<Engine::Ref<Engine::Transform>> targetArr;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_DisJudge>& t);

  private:
    Engine::Routine Watch();
    Engine::RoutineHandle routine_;
};

class JQV__Componnet_TimeCount : public JQV__Componnet {
  public:
    float counting = 2;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_TimeCount>& t);

  private:
    Engine::Routine Wait();
};

class JQV__Componnet_TriggerStayTime : public JQV__Componnet {
  public:
    float stayTime = 3;
    float time = 0;
    bool isTimeOvered = false;

    void ActiveStuff(Engine::SceneObject* obj) override;
    static void Describe(Engine::TypeBuilder<JQV__Componnet_TriggerStayTime>& t);
};
