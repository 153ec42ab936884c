#pragma once
// A small command-line parser: options are declared with their help text, then parsed.
// "--name value" and "--name=value" both work; flags take no value. A flag with an optional
// value takes the next argument as its value when that is no option ("--autoplay diy"), else
// none ("--autoplay --headless"): Has() is true either way and Get() gives "" without a value.
// Unknown options and missing values are errors the caller reports (with the help text).
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace Engine {

class CommandLine {
  public:
    void AddFlag(const std::string& name, const std::string& help);
    void AddOption(const std::string& name, const std::string& valueName, const std::string& help,
                   const std::string& defaultValue = "");
    void AddFlagWithOptionalValue(const std::string& name, const std::string& valueName,
                                  const std::string& help);

    // Returns false with `error` set when the arguments do not fit the declared options.
    bool Parse(int argc, const char* const* argv, std::string& error);
    bool Parse(const std::vector<std::string>& args, std::string& error);

    bool Has(const std::string& name) const;         // flag given, or option given a value
    std::string Get(const std::string& name) const;  // value, or the declared default
    // The value as a whole number / a finite number; nullopt when it is empty, not wholly a
    // number, out of range, or (GetDouble) NaN or infinite.
    std::optional<int> GetInt(const std::string& name) const;
    std::optional<double> GetDouble(const std::string& name) const;
    std::string HelpText(const std::string& program) const;

  private:
    struct Option {
        std::string name, valueName, help, defaultValue;
        bool flag = false;
        bool optionalValue = false;
    };
    const Option* Find(const std::string& name) const;
    std::vector<Option> options_;
    std::map<std::string, std::string> values_;
};

}  // namespace Engine
