/*
 * Turns the POSIX locale environment into a language name. Current returns the override if one is
 * set, and otherwise passes the first non-empty variable to FromLocale, which splits off the
 * language code and looks it up, treating Chinese separately. No result is cached, so a changed
 * environment or override shows on the next call.
 */
#include "game/core/system_language.h"

#include <cctype>
#include <cstdlib>
#include <map>

namespace Core {
namespace {

std::optional<std::string>& Override() {
    static std::optional<std::string> value;
    return value;
}

std::string Lower(std::string s) {
    // The cast is needed because std::tolower is undefined for negative values other than EOF,
    // which a plain char can hold.
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

const std::map<std::string, std::string>& Names() {
    static const std::map<std::string, std::string> names = {
        {"af", "Afrikaans"},     {"ar", "Arabic"},        {"eu", "Basque"},    {"be", "Belarusian"},
        {"bg", "Bulgarian"},     {"ca", "Catalan"},       {"cs", "Czech"},     {"da", "Danish"},
        {"nl", "Dutch"},         {"en", "English"},       {"et", "Estonian"},  {"fo", "Faroese"},
        {"fi", "Finnish"},       {"fr", "French"},        {"de", "German"},    {"el", "Greek"},
        {"he", "Hebrew"},        {"hu", "Hungarian"},     {"is", "Icelandic"}, {"id", "Indonesian"},
        {"it", "Italian"},       {"ja", "Japanese"},      {"ko", "Korean"},    {"lv", "Latvian"},
        {"lt", "Lithuanian"},    {"nb", "Norwegian"},     {"nn", "Norwegian"}, {"no", "Norwegian"},
        {"pl", "Polish"},        {"pt", "Portuguese"},    {"ro", "Romanian"},  {"ru", "Russian"},
        {"sr", "SerboCroatian"}, {"hr", "SerboCroatian"}, {"sk", "Slovak"},    {"sl", "Slovenian"},
        {"es", "Spanish"},       {"sv", "Swedish"},       {"th", "Thai"},      {"tr", "Turkish"},
        {"uk", "Ukrainian"},     {"vi", "Vietnamese"},    {"hi", "Hindi"},
    };
    return names;
}

}  // namespace

std::string SystemLanguage::FromLocale(const std::string& locale) {
    // "ll_CC.codeset@modifier": drop codeset and modifier, split language and the rest.
    std::string text = locale.substr(0, locale.find_first_of(".@"));
    // Tested after the cut, so "C.UTF-8" gives English too.
    if (text.empty() || text == "C" || text == "POSIX") return "English";
    size_t sep = text.find_first_of("_-");
    std::string language = Lower(text.substr(0, sep));
    // Takes everything after the first separator: "zh-Hant-TW" leaves "hant-tw", which the prefix
    // test below accepts as traditional.
    std::string rest = sep == std::string::npos ? "" : Lower(text.substr(sep + 1));
    if (language == "zh") {
        if (rest.empty()) return "Chinese";
        if (rest == "tw" || rest == "hk" || rest == "mo" || rest.rfind("hant", 0) == 0)
            return "ChineseTraditional";
        // Any other region or script ends here, including "zh_Hans_HK", whose rest is "hans_hk".
        return "ChineseSimplified";
    }
    auto it = Names().find(language);
    return it == Names().end() ? "Unknown" : it->second;
}

std::string SystemLanguage::Current() {
    if (Override()) return *Override();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides, even if its language turns out to be "Unknown";
        // later ones are not tried.
        if (value && *value) return FromLocale(value);
    }
    return "English";
}

void SystemLanguage::SetOverride(std::optional<std::string> language) {
    Override() = std::move(language);
}

}  // namespace Core
