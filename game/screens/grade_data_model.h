#pragma once
// GradeDataModel: the player's grade (1..5) and the experience gathered towards the next one.
//
// Storage: grade under "MakeUpGradeKey" (default 1; any stored value reads as the nearest of
// 1..5, and is written back unchanged), experience under "MakeUpExpKey" (default 0). The model
// keeps no copy: every read goes to the preference store.
//
// Experience needed per grade: 1 -> 10, 2 -> 15, 3 -> 20, 4 -> 30, 5 -> 40.
// Gains by match rate: >= 90 -> 15, < 70 -> 5, otherwise 10 (analytics "rating" with "class"
// 0, 2, 1). A gain that reaches the grade's need raises the grade by one (never more per gain,
// never above 5) and carries the rest; at grade 5 experience keeps growing and the ratio
// stays at 1. Every gain raises OnExpRatioChanged(isUpgrade, ratio before the gain).
//
// In DIY mode (ModelLinks, screens/model_links.h) no experience is gained and nothing is logged.
// Process singleton; main thread only.
#include <map>

#include "game/core/singleton.h"
#include "engine/core/delegate.h"

namespace VivoZa::Scripts::UI::GradeView {

// Where a grade badge sits.
enum class Position { HomePageUI = 0, RoleFinishUI = 1 };

class GradeDataModel : public QN::Singleton<GradeDataModel> {
    friend class QN::Singleton<GradeDataModel>;

  public:
    static constexpr const char* GradeKey = "MakeUpGradeKey";
    static constexpr const char* ExpKey = "MakeUpExpKey";
    static constexpr int MinGrade = 1;
    static constexpr int MaxGrade = 5;

    // Experience needed to leave each grade.
    const std::map<int, int> gradeExpDic = {{1, 10}, {2, 15}, {3, 20}, {4, 30}, {5, 40}};

    // (isUpgrade, preExpRatio): raised by every gain, after the store holds the new values.
    Engine::MulticastDelegate<void(bool isUpgrade, float preExpRatio)> OnExpRatioChanged;

    int CurGrade() const;
    void SetCurGrade(int value);
    int CurExp() const;
    void SetCurExp(int value);
    // CurExp / the need of CurGrade, clamped to 0..1.
    float CurExpRatio() const;

    // The gain a match rate earns (15, 10 or 5).
    static int ExpGainOf(int matchRate);
    // Adds the experience a match rate earns; returns the new CurExp (0 in DIY mode).
    int AddExpByScore(int scopre);
    // Adds `value` experience (a negative value changes nothing); returns the new CurExp.
    int AddExp(int value);

    // A gain as written, for showing it later: whether it raised the grade, and the ratio before.
    struct Gain {
        int value = 0;
        bool isUpgrade = false;
        float preExpRatio = 0.0f;
        int grade = MinGrade;  // the grade after the gain
    };
    // Writes the gain of a match rate (its analytics sent), but raises no event: a character's
    // finish writes it with the rest of her result, and the result screen shows it (ShowGain) once
    // its rate has counted up. A zero gain in DIY mode.
    Gain WriteExpByScore(int matchRate);
    // Raises OnExpRatioChanged for a gain written before.
    void ShowGain(const Gain& gain);

  private:
    GradeDataModel() = default;
    Gain WriteExp(int value);
    int NeedOf(int grade) const;
};

// Language number of a grade's title ("ID_" + number): 175 for grade 1 ... 179 for grade 5.
inline int GradeTitleNumber(int grade) {
    return grade + 174;
}

}  // namespace VivoZa::Scripts::UI::GradeView
