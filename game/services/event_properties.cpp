/*
 * Writes analytics properties as JSON by appending to a single output string. ToJson walks the
 * pairs in order, AppendString writes the keys, and AppendValue chooses the form by the type held.
 * Text is decoded to code points and written back as printable ASCII, so broken input bytes cannot
 * reach the output. Pairs are a plain list, so a key added twice is written twice.
 */
#include "game/services/event_properties.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace ZorbSDK {
namespace {

void AppendUnit(std::string& out, uint32_t unit) {
    // Six characters and the terminator fit in 8 bytes because the mask keeps the unit to four hex
    // digits.
    char buf[8];
    std::snprintf(buf, sizeof buf, "\\u%04x", static_cast<unsigned>(unit & 0xffff));
    out += buf;
}

void AppendCodePoint(std::string& out, uint32_t cp) {
    if (cp >= 0x20 && cp < 0x7f) {
        if (cp == '"' || cp == '\\') out += '\\';
        out += static_cast<char>(cp);
    } else if (cp > 0xffff) {
        cp -= 0x10000;
        AppendUnit(out, 0xd800 + (cp >> 10));
        AppendUnit(out, 0xdc00 + (cp & 0x3ff));
    } else {
        AppendUnit(out, cp);
    }
}

// The code point starting at text[i] and its length; U+FFFD and length 1 for a byte that does
// not start a well-formed UTF-8 sequence.
std::pair<uint32_t, size_t> DecodeUtf8(const std::string& text, size_t i) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char b0 = byte(i);
    if (b0 < 0x80) return {b0, 1};
    size_t len = 0;
    uint32_t cp = 0, min = 0;
    if ((b0 & 0xe0) == 0xc0) {
        len = 2, cp = b0 & 0x1f, min = 0x80;
    } else if ((b0 & 0xf0) == 0xe0) {
        len = 3, cp = b0 & 0x0f, min = 0x800;
    } else if ((b0 & 0xf8) == 0xf0) {
        len = 4, cp = b0 & 0x07, min = 0x10000;
    } else {
        return {0xfffd, 1};
    }
    // Must precede the loop, which reads up to len - 1 bytes further. A cut-off sequence uses up
    // one byte only, so decoding resumes at the next.
    if (i + len > text.size()) return {0xfffd, 1};
    for (size_t k = 1; k < len; ++k) {
        if ((byte(i + k) & 0xc0) != 0x80) return {0xfffd, 1};
        cp = (cp << 6) | (byte(i + k) & 0x3f);
    }
    // The minimum refuses overlong forms: C0 80 decodes to 0, below 0x80. Surrogates and values
    // past U+10FFFF are refused too.
    if (cp < min || cp > 0x10ffff || (cp >= 0xd800 && cp <= 0xdfff)) return {0xfffd, 1};
    return {cp, len};
}

// Kept generic so that a float is formatted as a float: 0.1f gives 0.1, while widened to double it
// would give 0.10000000149011612.
template <class F>
void AppendFloating(std::string& out, F value) {
    if (!std::isfinite(value)) {
        out += "null";
        return;
    }
    char buf[64];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, value);
    if (ec != std::errc()) {
        out += "null";
        return;
    }
    out.append(buf, end);
}

}  // namespace

void EventProperties::AppendString(std::string& out, const std::string& text) {
    out += '"';
    for (size_t i = 0; i < text.size();) {
        auto [cp, len] = DecodeUtf8(text, i);
        AppendCodePoint(out, cp);
        i += len;
    }
    out += '"';
}

void EventProperties::AppendValue(std::string& out, const PropertyValue& value) {
    std::visit(
        [&out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // bool needs its own branch, since std::to_string in the last one would write it as 1
            // or 0.
            if constexpr (std::is_same_v<T, bool>)
                out += v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::string>)
                AppendString(out, v);
            else if constexpr (std::is_floating_point_v<T>)
                AppendFloating(out, v);
            else
                out += std::to_string(v);
        },
        value);
}

std::string EventProperties::ToJson() const {
    std::string out = "{";
    for (size_t i = 0; i < pairs_.size(); ++i) {
        if (i) out += ',';
        AppendString(out, pairs_[i].first);
        out += ':';
        AppendValue(out, pairs_[i].second);
    }
    out += '}';
    return out;
}

std::string EventProperties::ToJson(const EventProperties* properties) {
    return properties ? properties->ToJson() : "null";
}

}  // namespace ZorbSDK
