#pragma once
// ZorbSDK::EventProperties: the properties of one analytics event, in the order they were
// added, and their one JSON text, written without whitespace:
//   - strings as JSON strings: '"' and '\' escaped with a backslash, every character outside
//     printable ASCII (controls, DEL, anything non-ASCII) as \u with four lower-case hex
//     digits (UTF-16 code units: a character beyond U+FFFF is a surrogate pair; bytes that are
//     not UTF-8 become U+FFFD);
//   - numbers in the shortest decimal form that reads back to the same value of their own type
//     (a float as a float, a double as a double; integers without a fraction, 1.0 as 1); a
//     number that is not finite (NaN, infinity) has no JSON form and is written as null;
//   - booleans as true / false.
// No properties at all is the text null (ToJson of nullptr).
#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace ZorbSDK {

using PropertyValue = std::variant<bool, int32_t, int64_t, float, double, std::string>;

class EventProperties {
  public:
    EventProperties() = default;
    EventProperties(std::initializer_list<std::pair<std::string, PropertyValue>> pairs) : pairs_(pairs) {}

    void Add(std::string key, PropertyValue value) { pairs_.emplace_back(std::move(key), std::move(value)); }
    bool empty() const { return pairs_.empty(); }
    size_t size() const { return pairs_.size(); }
    const std::vector<std::pair<std::string, PropertyValue>>& pairs() const { return pairs_; }

    std::string ToJson() const;
    // "null" for no set at all.
    static std::string ToJson(const EventProperties* properties);

    static void AppendString(std::string& out, const std::string& text);
    static void AppendValue(std::string& out, const PropertyValue& value);

  private:
    std::vector<std::pair<std::string, PropertyValue>> pairs_;
};

}  // namespace ZorbSDK
