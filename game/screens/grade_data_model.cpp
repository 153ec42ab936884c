/*
 * Turns a match rate into experience and raises the stored grade once there is enough of it. A
 * gain has two halves, writing it to the preferences and raising the event: AddExp and
 * AddExpByScore do both in turn, while WriteExpByScore leaves the second to a later ShowGain.
 * Writing comes first because listeners read the new values from the store.
 */
#include "game/screens/grade_data_model.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "game/core/fun.h"
#include "engine/core/log.h"
#include "engine/io/prefs.h"
#include "game/core/links/model_links.h"
#include "game/core/links/screen_links.h"

namespace VivoZa::Scripts::UI::GradeView {

int GradeDataModel::CurGrade() const {
    return std::clamp(Engine::Prefs::GetInt(GradeKey, MinGrade), MinGrade, MaxGrade);
}
void GradeDataModel::SetCurGrade(int value) {
    Engine::Prefs::SetInt(GradeKey, value);
}
int GradeDataModel::CurExp() const {
    return Engine::Prefs::GetInt(ExpKey, 0);
}
void GradeDataModel::SetCurExp(int value) {
    Engine::Prefs::SetInt(ExpKey, value);
}

int GradeDataModel::NeedOf(int grade) const {
    auto it = gradeExpDic.find(grade);
    // A grade missing from the table takes the need of the last entry, 40, so the ratio is never
    // divided by zero.
    return it != gradeExpDic.end() ? it->second : gradeExpDic.rbegin()->second;
}

float GradeDataModel::CurExpRatio() const {
    return std::clamp(static_cast<float>(CurExp()) / static_cast<float>(NeedOf(CurGrade())), 0.0f, 1.0f);
}

int GradeDataModel::ExpGainOf(int matchRate) {
    if (matchRate >= 90) return 15;
    if (matchRate < 70) return 5;
    return 10;
}

int GradeDataModel::AddExpByScore(int scopre) {
    if (ModelLinks::IsDIY()) return 0;
    ShowGain(WriteExpByScore(scopre));
    return CurExp();
}

GradeDataModel::Gain GradeDataModel::WriteExpByScore(int matchRate) {
    Gain gain;
    gain.grade = CurGrade();
    // Taken before anything is written, because afterwards the store no longer tells where the bar
    // stood.
    gain.preExpRatio = CurExpRatio();
    if (ModelLinks::IsDIY()) return gain;
    gain.value = ExpGainOf(matchRate);
    const int ratingClass = gain.value == 15 ? 0 : (gain.value == 5 ? 2 : 1);
    ScreenLinks::LogCustomEvent("rating", {{"class", ratingClass}});
    Gain written = WriteExp(gain.value);
    written.value = gain.value;
    return written;
}

void GradeDataModel::ShowGain(const Gain& gain) {
    OnExpRatioChanged.Invoke(gain.isUpgrade, gain.preExpRatio);
}

int GradeDataModel::AddExp(int value) {
    if (value < 0) return CurExp();
    ShowGain(WriteExp(value));
    return CurExp();
}

GradeDataModel::Gain GradeDataModel::WriteExp(int value) {
    Gain gain;
    gain.value = value;
    gain.grade = CurGrade();
    gain.preExpRatio = CurExpRatio();
    if (value < 0) return gain;
    const int grade = gain.grade;
    const int need = NeedOf(grade);
    // Wide sums: a stored experience near the int limit must not wrap round.
    const int64_t total = static_cast<int64_t>(CurExp()) + value;
    auto toInt = [](int64_t v) {
        return static_cast<int>(
            std::clamp<int64_t>(v, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
    };
    // At grade 1 with 8 stored, a gain of 15 makes 23 against a need of 10, so the grade becomes 2
    // and 13 is carried over.
    if (total - need >= 0 && grade <= MaxGrade - 1) {
        // Grade and rest belong together: the new grade stored beside the old experience would
        // count the same points twice.
        Engine::Prefs::Batch together;
        SetCurGrade(grade + 1);
        SetCurExp(toInt(total - need));
        gain.isUpgrade = true;
        gain.grade = grade + 1;
        ScreenLinks::LogCustomEvent("level", {{"lv", grade + 1}});
    } else {
        SetCurExp(toInt(total));
    }
    Fun::Log(Engine::Log::Cat("GradeDataModel: grade ", CurGrade(), " exp ", CurExp()));
    return gain;
}

}  // namespace VivoZa::Scripts::UI::GradeView
