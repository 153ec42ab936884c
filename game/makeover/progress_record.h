#pragma once
// ProgressRecord: the two saved progress strings of the makeover, read strictly.
//
//   "makeup_progress"     "<character index>,<level index>"            (main mode)
//   "diymakeup_progress"  "<DIY character index>[,<step index>]..."    (DIY mode)
//
// An index is plain decimal: digits only (no sign, no spaces), at most 9 of them. The first
// element of the DIY record is the DIY character, never a step; the steps follow in the order
// they were finished, each at most once. "" means no DIY game is under way.
//
// Reading the DIY record: a first element that is no index makes the whole record unreadable
// (the caller starts fresh); a step element that is no index is skipped. Pure functions.
#include <optional>
#include <string>
#include <vector>

namespace ProgressRecord {

// The index in `text`, or nullopt for anything that is not plain decimal.
std::optional<int> ParseIndex(const std::string& text);

struct Diy {
    int character = 0;
    std::vector<int> steps;  // the finished steps, in record order
    int skipped = 0;         // step elements that were no index
};

// nullopt for "" and for a record whose first element is no index.
std::optional<Diy> ParseDiy(const std::string& record);
std::string Format(const Diy& record);

// The record after step `step` of DIY character `character` is finished (isfirst false) or a
// fresh DIY game starts (isfirst true: the character alone). A step already listed is not
// added again; an empty or unreadable record gets "<character>,<step>".
std::string SaveStep(const std::string& record, int character, int step, bool isfirst);
// The record once the style of step `step` is picked again (the step is open until it is
// finished once more): every listing of the step goes; a record that would keep only its
// character element, or that is unreadable, stays as it is.
std::string ReopenStep(const std::string& record, int step);

bool HasStep(const std::string& record, int step);

}  // namespace ProgressRecord
