/*
 * Turns the text of a tab-separated language table into a key-to-text map for one language, and
 * judges whether a text is fit to be read. Parse splits the header, has ChooseColumn pick a
 * column, then walks the later lines once and keeps one unescaped text per key. IsWhole combines
 * LooksLikeTable, a field count per line and CountKeys. The helpers hand out views into the
 * caller's text, while the table Parse returns owns its strings. No state is kept between calls.
 */
#include "game/core/language_table.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Core {
namespace {

// The first `count` fields of `line` (fewer when it has fewer) into `fields`; returns whether
// the line has more fields than that. One scan of the line at most.
bool FirstFields(std::string_view line, size_t count, std::vector<std::string_view>& fields) {
    fields.clear();
    for (size_t from = 0;;) {
        size_t tab = line.find('\t', from);
        // With `count` fields stored, this is reached only when a tab followed the last of them,
        // so the line has more. With count 2, a TAB b returns false after b, while a TAB b TAB
        // returns true, as the trailing tab opens an empty third field.
        if (fields.size() == count) return true;
        fields.push_back(
            line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
        if (tab == std::string_view::npos) return false;
        from = tab + 1;
    }
}

// Calls `entry(lineNumber, line)` for every line after the header.
template <class F>
void ForEachEntryLine(std::string_view text, F&& entry) {
    size_t lineEnd = text.find('\n');
    size_t lineNumber = 1;
    // A text ending in a line break gives one last empty line, so callbacks must skip short lines.
    // A text without a line break gives no call at all.
    while (lineEnd != std::string_view::npos) {
        size_t start = lineEnd + 1;
        lineEnd = text.find('\n', start);
        ++lineNumber;
        entry(lineNumber, text.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos
                                                                               : lineEnd - start));
    }
}

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t from = 0;;) {
        // Searches for two characters, a backslash and an n, and resumes behind them. The
        // backslash itself has no escape: two backslashes and an n become one backslash and a line
        // break.
        size_t at = text.find("\\n", from);
        if (at == std::string_view::npos) {
            out.append(text.substr(from));
            return out;
        }
        out.append(text.substr(from, at - from));
        out += '\n';
        from = at + 2;
    }
}

}  // namespace

std::vector<std::string> LanguageTable::Split(std::string_view text, char sep, size_t maxFields) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        // The last permitted field takes the rest, separators included: "a,b,c" split at ',' with
        // maxFields 2 gives "a" and "b,c". An empty text still gives one empty field.
        size_t end = parts.size() + 1 >= maxFields ? std::string_view::npos : text.find(sep, start);
        if (end == std::string_view::npos) {
            parts.emplace_back(text.substr(start));
            return parts;
        }
        parts.emplace_back(text.substr(start, end - start));
        start = end + 1;
    }
}

size_t LanguageTable::ChooseColumn(const std::vector<std::string>& header,
                                   const std::string& systemLanguage) {
    // Starts at 1 to skip the key column. A header field shorter than the language name cannot
    // match, since compare stops at its end. A CR left on the last field does not disturb a prefix
    // match.
    for (size_t i = 1; i < header.size(); ++i)
        if (header[i].compare(0, systemLanguage.size(), systemLanguage) == 0) return i;
    return 1;
}

bool LanguageTable::LooksLikeTable(std::string_view text, std::string* why) {
    auto fail = [why](const char* reason) {
        if (why) *why = reason;
        return false;
    };
    if (text.empty()) return fail("the text is empty");
    if (text.find('\0') != std::string_view::npos) return fail("the text is binary");
    size_t first = text.find_first_not_of(" \t\r\n\xEF\xBB\xBF");
    if (first != std::string_view::npos && text[first] == '<') return fail("the text is a markup page");
    std::string_view header = text.substr(0, text.find('\n'));
    if (header.find('\t') == std::string_view::npos) return fail("the header names no language column");
    return true;
}

bool LanguageTable::IsWhole(std::string_view text, size_t minimumKeys, std::string* why) {
    auto fail = [why](std::string reason) {
        if (why) *why = std::move(reason);
        return false;
    };
    if (!LooksLikeTable(text, why)) return false;
    // back() needs a non-empty text, which LooksLikeTable has made sure of.
    if (text.back() != '\n') return fail("the last line is cut (the text does not end with a line break)");
    const size_t columns = Split(text.substr(0, text.find('\n')), '\t', kMaxColumns + 1).size();
    std::vector<std::string_view> fields;
    std::string bad;
    ForEachEntryLine(text, [&](size_t lineNumber, std::string_view line) {
        if (!bad.empty() || line.size() < 2) return;
        bool more = FirstFields(line, columns, fields);
        if (more || fields.size() != columns)
            bad =
                Engine::Log::Cat("line ", lineNumber, " has ", more ? "more" : std::to_string(fields.size()),
                                 " fields, the header ", columns);
    });
    if (!bad.empty()) return fail(bad);
    if (size_t keys = CountKeys(text); keys < minimumKeys)
        return fail(Engine::Log::Cat("it holds ", keys, " keys, fewer than the ", minimumKeys,
                                     " of the packaged table"));
    return true;
}

size_t LanguageTable::CountKeys(std::string_view text) {
    std::unordered_map<std::string_view, bool> keys;
    ForEachEntryLine(text, [&](size_t, std::string_view line) {
        if (line.size() >= 2) keys.emplace(line.substr(0, line.find('\t')), true);
    });
    return keys.size();
}

LanguageTableContent LanguageTable::Parse(std::string_view text, const std::string& systemLanguage) {
    LanguageTableContent table;
    std::vector<std::string> header = Split(text.substr(0, text.find('\n')), '\t', kMaxColumns + 1);
    // Split's extra last field holds everything past column 64; dropping it keeps that rest from
    // being matched as a language.
    if (header.size() > kMaxColumns) header.resize(kMaxColumns);
    table.column = ChooseColumn(header, systemLanguage);
    if (table.column < header.size()) table.columnName = header[table.column];

    table.texts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
    // Views into `text`: one pass, no copies but the texts kept; a line is split only as far as
    // the chosen column.
    std::vector<std::string_view> fields;
    ForEachEntryLine(text, [&](size_t lineNumber, std::string_view line) {
        if (line.size() < 2) return;
        FirstFields(line, table.column + 1, fields);
        std::string key(fields[0]);
        size_t column = table.column;
        // With column 3 chosen, a line of two fields falls back to index 1, while a line holding
        // only its key is left out.
        if (column >= fields.size()) {
            if (fields.size() < 2) {
                table.notes.push_back(Engine::Log::Cat("line ", lineNumber, " ('", Engine::Log::Excerpt(key),
                                                       "') has no text; left out"));
                return;
            }
            table.notes.push_back(Engine::Log::Cat("line ", lineNumber, " ('", Engine::Log::Excerpt(key),
                                                   "') has no column ", column + 1,
                                                   "; the first language column is used"));
            column = 1;
        }
        if (table.texts.count(key)) {
            table.notes.push_back(Engine::Log::Cat("line ", lineNumber, ": key '", Engine::Log::Excerpt(key),
                                                   "' again; the first text is kept"));
            return;
        }
        table.texts.emplace(std::move(key), Unescape(fields[column]));
    });
    return table;
}

}  // namespace Core
