/*
 * Checks arguments against the declared options and stores what was given as text under the
 * option's name. Options must be declared before Parse, because an undeclared name ends it with an
 * error. Numbers are converted only when read, so a malformed one shows up as nullopt from the
 * getter and not as a parse error.
 */
#include "engine/platform/command_line.h"

#include <charconv>
#include <cmath>
#include <sstream>

namespace Engine {

void CommandLine::AddFlag(const std::string& name, const std::string& help) {
    options_.push_back({name, "", help, "", true});
}

void CommandLine::AddOption(const std::string& name, const std::string& valueName, const std::string& help,
                            const std::string& defaultValue) {
    options_.push_back({name, valueName, help, defaultValue, false});
}

void CommandLine::AddFlagWithOptionalValue(const std::string& name, const std::string& valueName,
                                           const std::string& help) {
    Option option{name, valueName, help, "", false};
    option.optionalValue = true;
    options_.push_back(option);
}

// With duplicate names the first declaration wins. The pointer goes into the vector, so adding
// another option can invalidate it.
const CommandLine::Option* CommandLine::Find(const std::string& name) const {
    for (auto& s : options_)
        if (s.name == name) return &s;
    return nullptr;
}

bool CommandLine::Parse(int argc, const char* const* argv, std::string& error) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) args.emplace_back(argv[i]);
    return Parse(args, error);
}

// Values accumulate: a repeated option overwrites its earlier value, and a failed parse keeps
// those stored before the bad argument.
bool CommandLine::Parse(const std::vector<std::string>& args, std::string& error) {
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        if (a.rfind("--", 0) != 0) {
            error = "unexpected argument '" + a + "'";
            return false;
        }
        std::string name = a.substr(2);
        std::optional<std::string> inlineValue;
        // Only the first '=' splits, so "--name=a=b" stores "a=b", and "--name=" stores an empty
        // value, which still counts as given.
        if (auto eq = name.find('='); eq != std::string::npos) {
            inlineValue = name.substr(eq + 1);
            name = name.substr(0, eq);
        }
        const Option* option = Find(name);
        if (!option) {
            error = "unknown option '--" + name + "'";
            return false;
        }
        if (option->flag) {
            if (inlineValue) {
                error = "option '--" + name + "' takes no value";
                return false;
            }
            values_[name] = "1";
            continue;
        }
        if (inlineValue) {
            values_[name] = *inlineValue;
        } else if (option->optionalValue) {
            // Only a leading "--" marks the next argument as an option, so "-5" is taken as the
            // value.
            const bool valueFollows = i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0;
            values_[name] = valueFollows ? args[++i] : "";
        } else if (i + 1 < args.size()) {
            values_[name] = args[++i];
        } else {
            error = "option '--" + name + "' needs a value (" + option->valueName + ")";
            return false;
        }
    }
    return true;
}

bool CommandLine::Has(const std::string& name) const {
    return values_.count(name) > 0;
}

std::string CommandLine::Get(const std::string& name) const {
    // A stored empty value beats the declared default.
    if (auto it = values_.find(name); it != values_.end()) return it->second;
    if (const Option* s = Find(name)) return s->defaultValue;
    return "";
}

std::optional<int> CommandLine::GetInt(const std::string& name) const {
    std::string v = Get(name);
    int out = 0;
    auto [p, ec] = std::from_chars(v.data(), v.data() + v.size(), out);
    // from_chars stops at the first character it cannot use, so "12px" parses 12 but leaves p
    // short of the end and is refused.
    if (ec != std::errc() || p != v.data() + v.size() || v.empty()) return std::nullopt;
    return out;
}

std::optional<double> CommandLine::GetDouble(const std::string& name) const {
    std::string v = Get(name);
    if (v.empty()) return std::nullopt;
    try {
        size_t used = 0;
        // stod throws when there is no number or it is out of range, hence the catch; "1.5s" gives
        // used 3 against size 4 and is refused.
        double d = std::stod(v, &used);
        // "nan" and "inf" read as numbers, but no option means them: every range check is
        // false for NaN and an endless wait is no setting.
        if (used != v.size() || !std::isfinite(d)) return std::nullopt;
        return d;
    } catch (...) {
        return std::nullopt;
    }
}

std::string CommandLine::HelpText(const std::string& program) const {
    std::ostringstream s;
    s << "Usage: " << program << " [options]\n\nOptions:\n";
    for (auto& option : options_) {
        std::string left = "  --" + option.name +
                           (option.flag            ? ""
                            : option.optionalValue ? " [" + option.valueName + "]"
                                                   : " " + option.valueName);
        s << left;
        // Help text starts at column 28: "  --seed N" is 10 characters and gets 18 spaces, while
        // 28 or more moves the help to its own line.
        if (left.size() < 28)
            s << std::string(28 - left.size(), ' ');
        else
            s << "\n" << std::string(28, ' ');
        s << option.help;
        if (!option.defaultValue.empty()) s << " (default " << option.defaultValue << ")";
        s << "\n";
    }
    return s.str();
}

}  // namespace Engine
