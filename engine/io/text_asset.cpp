/*
 * Turns packaged .txt and .json files into TextAsset objects by registering a loader when the
 * program loads; the constructor keeps the exact bytes and a text copy.
 */
#include "engine/io/text_asset.h"

#include "engine/core/static_init.h"
#include "engine/io/resources.h"

namespace Engine {

TextAsset::TextAsset(std::string name, Bytes bytes) : Object(std::move(name)), bytes_(std::move(bytes)) {
    // The size test comes first, so a file under three bytes is never indexed past its end.
    size_t skip = bytes_.size() >= 3 && bytes_[0] == 0xEF && bytes_[1] == 0xBB && bytes_[2] == 0xBF ? 3 : 0;
    text_.assign(bytes_.begin() + static_cast<std::ptrdiff_t>(skip), bytes_.end());
}

ENGINE_ON_LOAD {
    Resources::RegisterLoader<TextAsset>({".txt", ".json"}, [](const Bytes& bytes, const std::string&) {
        return std::make_shared<TextAsset>(std::string(), bytes);  // Resources names it after the file
    });
}

}  // namespace Engine
