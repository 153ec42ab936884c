/*
 * Turns text into a document and back, and words the failures. ParseText first scans the raw text
 * for its depth, then lets the library parse it, and passes a syntax error through ParseErrorText.
 * ReadContext serves the later step, when codecs walk the document: they push and pop path
 * segments, and the first failure freezes the path as text.
 */
#include "engine/io/json.h"

#include "engine/core/log.h"

namespace Engine::Json {

void ReadContext::Fail(std::string_view what) {
    if (failed_) return;
    failed_ = true;
    // The path must become text now: the codecs pop their segments as they return, and the keys
    // are only views.
    error_ = PathText();
    error_ += ": ";
    error_ += what;
}

std::string ReadContext::PathText() const {
    if (path_.empty()) return "(top level)";
    std::string out;
    // The segments rows, 2, price give "rows", "rows[2]", "rows[2].price". A dot goes only before
    // a key that follows something.
    for (const Segment& s : path_) {
        if (s.isIndex) {
            out += '[';
            out += std::to_string(s.index);
            out += ']';
        } else {
            if (!out.empty()) out += '.';
            out += s.key;
        }
    }
    return out;
}

// Copying, comparing and writing a document recurse once per level: refuse hostile nesting
// before it is built. Brackets inside strings do not count.
std::optional<std::string> NestingError(std::string_view text, int maxDepth) {
    int depth = 0;
    bool inString = false;
    size_t line = 1, lineStart = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (inString) {
            // Skips the escaped character as well, so an escaped quote does not end the string.
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
            continue;
        }
        if (c == '"') {
            inString = true;
        } else if (c == '\n') {
            ++line;
            lineStart = i + 1;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth)
                return Log::Cat("parse error at line ", line, ", column ", i - lineStart + 1,
                                ": nested deeper than ", maxDepth, " levels");
        } else if (c == ']' || c == '}') {
            // An unmatched closing bracket takes the count below zero; the parser rejects the text
            // at that bracket.
            --depth;
        }
    }
    return std::nullopt;
}

std::string ParseErrorText(const nlohmann::json::parse_error& e) {
    // what() starts with the library's own error id ("[json.exception.parse_error.101] "):
    // the reader wants only where and why.
    std::string message = e.what();
    // Searching backwards from position 0 matches only at the start, so a message without the id
    // stays whole.
    if (size_t close = message.find("] ");
        message.rfind("[json.exception", 0) == 0 && close != std::string::npos)
        message.erase(0, close + 2);
    // What the parser last read is the file's own bytes, as long as the broken token.
    const std::string marker = "last read: '";
    if (size_t at = message.find(marker); at != std::string::npos) {
        size_t start = at + marker.size();
        size_t end = message.rfind('\'');
        if (end == std::string::npos || end < start) end = message.size();
        message = message.substr(0, start) +
                  Log::Excerpt(std::string_view(message).substr(start, end - start), 40) +
                  message.substr(end);
    }
    return message;
}

ParseResult ParseText(std::string_view text, Value& out) {
    if (auto deep = NestingError(text)) return detail::Failure(*deep);
    try {
        // A syntax error throws before the assignment, so a failed parse leaves `out` as it was.
        out = Value::parse(text.begin(), text.end());
        return {};
    } catch (const nlohmann::json::parse_error& e) {
        return detail::Failure(ParseErrorText(e));
    } catch (const std::exception& e) {
        return detail::Failure(std::string("parse error: ") + e.what());
    }
}

std::string Dump(const Value& value, int indent) {
    try {
        // With the library's default handler a single invalid UTF-8 byte would throw and lose the
        // whole text. The false keeps non-ASCII characters as they are instead of escaping them.
        return value.dump(indent, ' ', false, nlohmann::json::error_handler_t::replace);
    } catch (const std::exception& e) {
        detail::LogWriteFailure(e.what());
        return "";
    }
}

namespace detail {

ParseResult Failure(std::string message) {
    ParseResult r;
    r.ok = false;
    r.error = std::move(message);
    return r;
}

ParseResult FromContext(const ReadContext& ctx) {
    return ctx.failed() ? Failure(ctx.error()) : ParseResult{};
}

void LogWriteFailure(const char* what) {
    Log::Error("Json", Log::Cat("writing failed: ", what));
}

}  // namespace detail
}  // namespace Engine::Json
