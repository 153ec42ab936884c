#pragma once
// Core::SystemLanguage: the device's system language, named as the language table's column
// headers name languages ("English", "ChineseSimplified", "ChineseTraditional", "Thai",
// "Japanese", ...).
//
// On the desktop it comes from the POSIX locale environment: LC_ALL, then LC_MESSAGES, then
// LANG (the first one set and not empty). "zh_CN" / "zh_SG" / "zh_Hans" give
// "ChineseSimplified", "zh_TW" / "zh_HK" / "zh_MO" / "zh_Hant" give "ChineseTraditional",
// a bare "zh" gives "Chinese"; a language the table does not name gives "Unknown". With no
// locale set, or "C" / "POSIX", it is "English". Tests set the answer with SetOverride.
#include <optional>
#include <string>

namespace Core {

class SystemLanguage {
  public:
    // The language now (the override when set, else from the environment).
    static std::string Current();
    // The name for one locale text such as "zh_CN.UTF-8", "en_US", "th", "pt-BR".
    static std::string FromLocale(const std::string& locale);
    // Tests: a fixed answer; std::nullopt goes back to the environment.
    static void SetOverride(std::optional<std::string> language);
};

}  // namespace Core
