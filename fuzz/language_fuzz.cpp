// The language table: the parse for each of its languages, the checks a download passes before
// it replaces the cached copy, and the key count.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/core/language_table.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using Core::LanguageTable;
    const std::string text = FuzzSupport::Text(data, size);
    const size_t keys = LanguageTable::CountKeys(text);
    for (const char* language : {"English", "ChineseSimplified", "Thai", ""}) {
        Core::LanguageTableContent content = LanguageTable::Parse(text, language);
        if (content.column == 0) std::abort();  // field 0 is the key column, never a language
        if (content.texts.size() > keys) std::abort();
    }
    std::string why;
    LanguageTable::LooksLikeTable(text, &why);
    // A table never holds more keys than it counts.
    if (LanguageTable::IsWhole(text, keys + 1, &why)) std::abort();
    LanguageTable::IsWhole(text, keys, &why);
    LanguageTable::Split(text, '\t', 3);
    return 0;
}
