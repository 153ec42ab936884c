/*
 * Parses, edits and rewrites the comma-separated progress strings. Split cuts the text, ParseIndex
 * judges each piece and ParseDiy gathers the results; the editing functions parse a record, change
 * its step list and format it again. A record rewritten this way therefore loses its unreadable
 * pieces and repeated steps. Nothing is kept between calls.
 */
#include "game/makeover/progress_record.h"

#include <algorithm>

namespace ProgressRecord {
namespace {

// Nine digits reach at most 999999999, which fits a 32-bit int, so the sum in ParseIndex cannot
// overflow.
constexpr size_t kMaxDigits = 9;

// Empty pieces are kept: "3,,5" gives "3", "" and "5". Even "" gives one piece, so front() on the
// result is always valid.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return parts;
}

}  // namespace

// Leading zeros are accepted and lost: "007" gives 7, which Format writes back as "7".
std::optional<int> ParseIndex(const std::string& text) {
    if (text.empty() || text.size() > kMaxDigits) return std::nullopt;
    int value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = value * 10 + (ch - '0');
    }
    return value;
}

std::optional<Diy> ParseDiy(const std::string& record) {
    if (record.empty()) return std::nullopt;
    std::vector<std::string> parts = Split(record);
    std::optional<int> character = ParseIndex(parts.front());
    if (!character) return std::nullopt;
    Diy out;
    out.character = *character;
    for (size_t i = 1; i < parts.size(); ++i) {
        // For "2,5,x,5" the character is 2, the steps are {5} and skipped is 1; the repeated 5 is
        // dropped without being counted.
        std::optional<int> step = ParseIndex(parts[i]);
        if (!step) {
            ++out.skipped;
            continue;
        }
        if (std::find(out.steps.begin(), out.steps.end(), *step) == out.steps.end())
            out.steps.push_back(*step);
    }
    return out;
}

std::string Format(const Diy& record) {
    std::string out = std::to_string(record.character);
    for (int step : record.steps) out += "," + std::to_string(step);
    return out;
}

// A readable record keeps its own character and ignores the argument: "3,1,x" with step 4 becomes
// "3,1,4". With isfirst the old record and the step are both ignored.
std::string SaveStep(const std::string& record, int character, int step, bool isfirst) {
    if (isfirst) return std::to_string(character);
    std::optional<Diy> parsed = ParseDiy(record);
    if (!parsed) return Format(Diy{character, {step}, 0});
    if (std::find(parsed->steps.begin(), parsed->steps.end(), step) == parsed->steps.end())
        parsed->steps.push_back(step);
    return Format(*parsed);
}

// Reopening step 5 turns "2,5,7" into "2,7", but leaves "2,5" as it is.
std::string ReopenStep(const std::string& record, int step) {
    std::optional<Diy> parsed = ParseDiy(record);
    if (!parsed) return record;
    std::erase(parsed->steps, step);
    if (parsed->steps.empty()) return record;
    return Format(*parsed);
}

bool HasStep(const std::string& record, int step) {
    std::optional<Diy> parsed = ParseDiy(record);
    return parsed && std::find(parsed->steps.begin(), parsed->steps.end(), step) != parsed->steps.end();
}

}  // namespace ProgressRecord
