#include "game/core/language_table.h"

#include <algorithm>

#include "engine/core/log.h"

namespace Core {
namespace {

std::string Unescape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t from = 0;;) {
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

std::vector<std::string> LanguageTable::Split(std::string_view text, char sep) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t end = text.find(sep, start);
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

LanguageTableContent LanguageTable::Parse(std::string_view text, const std::string& systemLanguage) {
    LanguageTableContent table;
    size_t lineEnd = text.find('\n');
    std::vector<std::string> header = Split(text.substr(0, lineEnd), '\t');
    table.column = ChooseColumn(header, systemLanguage);
    if (table.column < header.size()) table.columnName = header[table.column];

    table.texts.reserve(static_cast<size_t>(std::count(text.begin(), text.end(), '\n')));
    // Views into `text`: one pass, no copies but the texts kept.
    std::vector<std::string_view> fields;
    size_t lineNumber = 1;
    while (lineEnd != std::string_view::npos) {
        size_t start = lineEnd + 1;
        lineEnd = text.find('\n', start);
        std::string_view line =
            text.substr(start, lineEnd == std::string_view::npos ? std::string_view::npos : lineEnd - start);
        ++lineNumber;
        if (line.size() < 2) continue;
        fields.clear();
        for (size_t from = 0;;) {
            size_t tab = line.find('\t', from);
            fields.push_back(
                line.substr(from, tab == std::string_view::npos ? std::string_view::npos : tab - from));
            if (tab == std::string_view::npos) break;
            from = tab + 1;
        }
        std::string key(fields[0]);
        size_t column = table.column;
        if (column >= fields.size()) {
            if (fields.size() < 2) {
                table.notes.push_back(
                    Engine::Log::Cat("line ", lineNumber, " ('", key, "') has no text; left out"));
                continue;
            }
            table.notes.push_back(Engine::Log::Cat("line ", lineNumber, " ('", key, "') has no column ",
                                                   column + 1, "; the first language column is used"));
            column = 1;
        }
        if (table.texts.count(key)) {
            table.notes.push_back(
                Engine::Log::Cat("line ", lineNumber, ": key '", key, "' again; the first text is kept"));
            continue;
        }
        table.texts.emplace(std::move(key), Unescape(fields[column]));
    }
    return table;
}

}  // namespace Core
