/*
 * Assigns a player to an A/B test group and keeps the choice in the prefs. Settle reuses a stored
 * group that still fits the model; otherwise it maps a draw onto the groups' percentage shares and
 * passes the write through the process-wide store gate, if one is set.
 */
#include "game/core/ab_test_group.h"

#include <cmath>
#include <utility>

#include "engine/core/log.h"
#include "engine/io/prefs.h"

namespace Core {
namespace {
ABTestGroup::StoreGate& Gate() {
    static ABTestGroup::StoreGate gate;
    return gate;
}
}  // namespace

std::string ABTestGroup::Key(int testNum) {
    return Engine::Log::Format("ABTestType_{0}", testNum);
}

// NaN, infinite and negative ratios give 0, a width no draw can match.
int ABTestGroup::WholePercent(float ratio) {
    double percent = static_cast<double>(ratio) * 100.0;
    if (!std::isfinite(percent) || percent <= 0) return 0;
    if (percent >= 100) return 100;
    // A ratio written as 0.29 is stored as 0.28999999...: a small margin keeps it at 29 while
    // 0.335 still cuts to 33.
    return static_cast<int>(std::floor(percent + 1e-4));
}

// Shares stack in list order: ratios 0.5 and 0.3 give group 0 draws 0 to 49, group 1 draws 50 to
// 79, and 80 gives -1.
int ABTestGroup::GroupFor(const std::vector<VivoZa::Scripts::Model::TestItem>& groups, int draw) {
    int lower = 0;
    for (size_t i = 0; i < groups.size(); ++i) {
        int width = WholePercent(groups[i].testRatio);
        if (draw >= lower && draw < lower + width) return static_cast<int>(i);
        lower += width;
    }
    return -1;
}

ABTestGroup::Outcome ABTestGroup::Settle(const VivoZa::Scripts::Model::ConfigModel& model, const Draw& draw) {
    const int count = static_cast<int>(model.ABTest.size());
    const std::string key = Key(model.TestNum);
    int stored = Engine::Prefs::GetInt(key, -1);
    if (stored >= 0 && stored < count) return {stored, false};
    // -1 means nothing stored, so a first draw logs no warning.
    if (stored != -1)
        Engine::Log::Warning(
            "Config", Engine::Log::Cat("stored A/B group ", stored, " under ", key, " is not one of the ",
                                       count, " groups; drawing again"));
    int b = draw(0, 100);
    int index = GroupFor(model.ABTest, b);
    if (index < 0) {
        index = count - 1;
        Engine::Log::Warning(
            "Config",
            Engine::Log::Cat("A/B draw ", b, " falls in no group (the shares add up to less than 100); ",
                             "taking the last group"));
    }
    // Captures by value, so the write stays valid if a gate runs it after Settle returns.
    auto write = [key, index] {
        Engine::Prefs::SetInt(key, index);
        Engine::Prefs::Save();
    };
    if (const StoreGate& gate = Gate())
        gate(write);
    else
        write();
    return {index, true};
}

void ABTestGroup::SetStoreGate(StoreGate gate) {
    Gate() = std::move(gate);
}

}  // namespace Core
