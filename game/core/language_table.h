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
//
// Work per line is bounded: a line is split only up to the field it needs (so a line of a
// million tabs costs one scan), and the header names at most kMaxColumns columns (more are
// ignored).
#include <cstdint>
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
    static constexpr size_t kMaxColumns = 64;  // header fields read, the key column included

    static LanguageTableContent Parse(std::string_view text, const std::string& systemLanguage);
    // The chosen column for a header (see above); 1 when the header has no language column.
    static size_t ChooseColumn(const std::vector<std::string>& header, const std::string& systemLanguage);
    // False (with the reason) for text that cannot be a language table: empty, binary (NUL),
    // a markup page (a captive portal or an error page served with status 200), or a header
    // without a language column. The loader refuses such text like a failed download.
    static bool LooksLikeTable(std::string_view text, std::string* why = nullptr);
    // True when `text` is a whole table, as a downloaded copy must be before it replaces the
    // cached one: it ends with a line break (no cut last line), every entry line has as many
    // fields as the header, and it holds at least `minimumKeys` different keys (a cut reply
    // that ends at a line break holds fewer than the packaged table). False with the reason.
    static bool IsWhole(std::string_view text, size_t minimumKeys, std::string* why = nullptr);
    // The number of different keys in the table.
    static size_t CountKeys(std::string_view text);
    // Splits at `sep`, keeping empty fields; at most `maxFields` (the last one holds the rest).
    static std::vector<std::string> Split(std::string_view text, char sep, size_t maxFields = SIZE_MAX);
};

}  // namespace Core
