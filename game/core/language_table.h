#pragma once
// Core::LanguageTable: reads "MultiLanguage.txt", the game's language table (no engine needed).
//
// Format: lines split at LF only (a CR before the LF stays part of the line's last field);
// fields split at TAB. Line 1 is the header: field 1 names the key column (ignored), fields 2
// onward name the language of each text column. Every later line of at least two characters
// is one entry: field 1 the key ("ID_56"), then one text per language column; shorter lines
// are skipped. In a text, backslash + "n" stands for a line break.
//
// Column choice: the first header field from field 2 on whose text begins with the system
// language name ("Chinese" takes a header "ChineseSimplified"; "ChineseSimplified" does not
// take a header "Chinese"); when none does, field 2.
//
// The file is expected to hold neither of these, but neither stops the read:
// - an entry with fewer fields than the chosen column takes the text of field 2 (an entry
//   with no text at all is left out);
// - a key that occurs again keeps its first text.
// Each such case adds a note, for the development log.
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Core {

struct LanguageTableContent {
    std::unordered_map<std::string, std::string> texts;  // key -> text in the chosen language
    size_t column = 1;       // the chosen header field, 0-based (1 is the first language)
    std::string columnName;  // its header text
    std::vector<std::string> notes;
};

class LanguageTable {
public:
    static LanguageTableContent Parse(std::string_view text, const std::string& systemLanguage);
    // The chosen column for a header (see above); 1 when the header has no language column.
    static size_t ChooseColumn(const std::vector<std::string>& header, const std::string& systemLanguage);
    // False (with the reason) for text that cannot be a language table: empty, binary (NUL),
    // a markup page (a captive portal or an error page served with status 200), or a header
    // without a language column. The loader refuses such text like a failed download.
    static bool LooksLikeTable(std::string_view text, std::string* why = nullptr);
    // Splits at `sep`, keeping empty fields.
    static std::vector<std::string> Split(std::string_view text, char sep);
};

}  // namespace Core
