// The character description: the parse and validation the bundle loader runs, then the level
// plan built from an accepted description and every query the makeover asks of it.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz/fuzz_support.h"
#include "game/core/character_desc_model.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::Init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text = FuzzSupport::Text(data, size);
    CharacterDescModel model;
    std::string error;
    if (!CharacterDescModel::Parse(text, model, error)) return 0;
    if (!CharacterDescModel::Validate(model, error)) std::abort();  // Parse accepts only valid models
    model.Init();
    model.Init();  // the same character loaded again
    const int levels = model.GetLevelCount();
    if (levels < 1 || levels > CharacterDescModel::kMaxLevels) std::abort();
    for (int i = -1; i <= levels; ++i) {
        const int count = model.GetLevelToolCount(i);
        if (count != static_cast<int>(model.GetLevelTools(i).size())) std::abort();
        for (const std::string& tool : model.GetLevelTools(i)) {
            const int at = model.GetToolIndex(tool);
            if (at < 1 || at > levels) std::abort();
            model.GetDIYToolIndex(tool);
        }
    }
    model.GetToolIndex("");
    return 0;
}
