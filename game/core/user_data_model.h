#pragma once
// VivoZa::Scripts::UserDataModel: player statistics kept across runs in the preference store.
// Every read gives the stored value or its default; every write is stored at once.
//
//   property              key                     stored as  default
//   FirstLaunchDateTime   "FirstLaunchDate"       text       now (GameClock)
//   TotalEcpm             "TotalEcpmKey"          float      0
//   TotalRewardNum        "TotalRewardNum"        int        0
//   TotalInterNum         "TotalInterNum"         int        0
//   TotalCompleteRoleNum  "TotalCompleteRoleNum"  int        0
//
// FirstLaunchDateTime is stored as en-US general date text ("12/17/2026 5:12:16 PM"); a
// missing key, or text in any other form (another culture's day-first date), reads as "now".
#include <string>

#include "game/core/date_time.h"
#include "game/core/singleton.h"

namespace VivoZa::Scripts {

class UserDataModel : public QN::Singleton<UserDataModel> {
  public:
    static constexpr const char* FirstLaunchDateKey = "FirstLaunchDate";
    static constexpr const char* TotalEcpmKey = "TotalEcpmKey";
    static constexpr const char* TotalRewardNumKey = "TotalRewardNum";
    static constexpr const char* TotalInterNumKey = "TotalInterNum";
    static constexpr const char* TotalCompleteRoleNumKey = "TotalCompleteRoleNum";

    Core::DateTime FirstLaunchDateTime() const;
    void SetFirstLaunchDateTime(const Core::DateTime& value);
    float TotalEcpm() const;
    void SetTotalEcpm(float value);
    int TotalRewardNum() const;
    void SetTotalRewardNum(int value);
    int TotalInterNum() const;
    void SetTotalInterNum(int value);
    int TotalCompleteRoleNum() const;
    void SetTotalCompleteRoleNum(int value);

    // Whole hours from the first launch to now, cut toward zero.
    int InstallDuration() const;

    // The spread name the analytics routing reads on the Google channel; nothing sets it.
    const std::string& GetCountry() const { return country_; }

  private:
    friend class QN::Singleton<UserDataModel>;
    UserDataModel() = default;
    std::string country_;
};

}  // namespace VivoZa::Scripts
