#pragma once
// AntiAddictionMgr: the real-name identity check and the age reminder. A scene behaviour on a
// root object (static Ins, the first that wakes; kept across scene changes) whose object is the
// canvas the two panels are made under.
//
//   IsShowAntiAddiction()  the channel record's showAntiAddiction == 1 (the home screen shows
//                          its age-reminder button and moves two buttons when it is true)
//   CheckCertification()   (start-up, after the configuration) when IsShowAntiAddiction: make
//                          the identity panel from cetifictionPrefeb, Init() it, ShowPanel();
//                          otherwise nothing
//   ShowWarning()          make the age-reminder panel from warningPrefeb
//   systemSwitch           setting it writes "_systemSwitch: " and the value to the engine log
//
// addictionData: the identity check's stored state (preference store).
//   "verifyTime"  int, default 0      failed tries today: 0, 1 or 2
//   "verifyDate"  string              local time of the last answered try, in the game's fixed
//                                     en-US form; missing: now. Text that does not parse counts
//                                     as an earlier day.
//   "Adult"       int, default -1     -1 not verified, 1 adult, 0 minor; a stored value outside
//                                     {-1, 0, 1} reads as -1
//   "PassAntiAddiction" int           set to 1 when an adult passes; not read
// Main thread only.
#include <memory>
#include <optional>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "game/core/date_time.h"

namespace Engine {
class Prefab;
class SceneObject;
template <class C>
class TypeBuilder;
}  // namespace Engine

class addictionData {
  public:
    static int VerifyTime();
    static void SetVerifyTime(int tries);
    // The stored date, or nullopt when it is missing or does not parse.
    static std::optional<Core::DateTime> VerifyDate();
    static void SetVerifyDate(const Core::DateTime& when);
    static int Adult();
    static void SetAdult(int adult);
    static void SetPassAntiAddiction();
};

class AntiAddictionMgr : public Engine::Behaviour {
  public:
    static AntiAddictionMgr* Ins() { return ins_; }

    std::shared_ptr<Engine::Prefab> cetifictionPrefeb;
    std::shared_ptr<Engine::Prefab> warningPrefeb;
    Engine::Ref<Engine::SceneObject> certifiction, warning;

    int systemSwitch() const { return _systemSwitch; }
    void SetSystemSwitch(int value);

    static bool IsShowAntiAddiction();
    void CheckCertification();
    void ShowWarning();

    void Awake() override;
    void OnDestroy() override;
    static void Describe(Engine::TypeBuilder<AntiAddictionMgr>& t);

  private:
    static AntiAddictionMgr* ins_;
    int _systemSwitch = 0;
};
