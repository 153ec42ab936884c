#pragma once
// Core::ABTestGroup: the player's A/B group, drawn once per test number and kept in the
// preference store under "ABTestType_<TestNum>" (int; absent = not drawn yet).
//
// The draw: b, a whole number from 0 to 99. The groups are walked in order with a running
// lower edge s (from 0); group i covers s .. s + w - 1, where w is its testRatio in whole
// percent (ratio x 100, cut toward zero; float noise such as 0.29 -> 28.999998 still counts as
// 29; negative or non-numbers count 0). The first group covering b is the player's.
// Shares that add up to less than 100 leave the top numbers uncovered: such a draw goes to
// the last group, with a log line, so a draw always ends in a group.
// A stored index that is not a group of the current list (the file shrank, a broken value)
// is drawn again and replaced.
// A drawn group is stored through the store gate: at once unless the game installs one (the
// privacy agreement's: nothing about the player is written before the player agrees; a start
// that declines draws again next time).
#include <functional>
#include <string>
#include <vector>

#include "game/core/config_models.h"

namespace Core {

class ABTestGroup {
  public:
    // Uniform whole number in [min, max) (Util::Random unless a test replaces it).
    using Draw = std::function<int(int min, int max)>;

    static std::string Key(int testNum);
    static int WholePercent(float ratio);
    // The group covering `draw`, or -1 when none does.
    static int GroupFor(const std::vector<VivoZa::Scripts::Model::TestItem>& groups, int draw);

    struct Outcome {
        int index = 0;       // the player's group
        bool drawn = false;  // drawn now (and stored) rather than read back
    };
    // Reads or draws (and stores) the group for `model`, which must have at least one group.
    static Outcome Settle(const VivoZa::Scripts::Model::ConfigModel& model, const Draw& draw);

    // Runs `write` now, or once the player allows it. Empty: at once.
    using StoreGate = std::function<void(std::function<void()> write)>;
    static void SetStoreGate(StoreGate gate);
};

}  // namespace Core
