/*
 * Maps key codes to their names and back through one table that is built on first use and indexed
 * by the enum value.
 */
#include "engine/input/key_code.h"

#include <array>
#include <string>

namespace Engine {
namespace {
const std::array<std::string, static_cast<int>(KeyCode::Count)>& Names() {
    static const auto names = [] {
        std::array<std::string, static_cast<int>(KeyCode::Count)> n;
        // Listed in enum order from None to Menu, because they are stored by running index; a key
        // added before A needs its name at the same place here.
        const char* fixed[] = {"None",      "Escape",    "Return",     "Space",       "Backspace",
                               "Tab",       "Delete",    "LeftArrow",  "RightArrow",  "UpArrow",
                               "DownArrow", "LeftShift", "RightShift", "LeftControl", "RightControl",
                               "LeftAlt",   "RightAlt",  "Menu"};
        int i = 0;
        for (const char* f : fixed) n[i++] = f;
        for (char c = 'A'; c <= 'Z'; ++c) n[static_cast<int>(KeyCode::A) + (c - 'A')] = std::string(1, c);
        for (int d = 0; d <= 9; ++d) n[static_cast<int>(KeyCode::Alpha0) + d] = "Alpha" + std::to_string(d);
        for (int f = 1; f <= 12; ++f) n[static_cast<int>(KeyCode::F1) + f - 1] = "F" + std::to_string(f);
        return n;
    }();
    return names;
}
}  // namespace

KeyCode KeyCodeFromName(std::string_view name) {
    const auto& n = Names();
    for (int i = 1; i < static_cast<int>(KeyCode::Count); ++i)
        if (n[i] == name) return static_cast<KeyCode>(i);
    return KeyCode::None;
}

std::string_view KeyCodeName(KeyCode key) {
    int i = static_cast<int>(key);
    // Out-of-range values, Count included, read as None. Otherwise the view points into the static
    // table and stays valid.
    if (i < 0 || i >= static_cast<int>(KeyCode::Count)) return "None";
    return Names()[i];
}

}  // namespace Engine
