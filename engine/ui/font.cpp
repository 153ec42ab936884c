/*
 * Hands out shared fonts: Load keeps one Font for each path in a process-wide map, while FromBytes
 * builds a new font on each call and stays outside that map. On a miss, Load opens a FontFace and
 * stores the Font only on success, so a path that failed is tried and logged again next time.
 * Default and CjkFallback are Load with fixed paths.
 */
#include "engine/ui/font.h"

#include <map>

#include "engine/core/log.h"
#include "engine/serial/asset_ref.h"
#include "engine/ui/font_face.h"

ENGINE_ASSET_TYPE(Engine::Font, "Font")

namespace Engine {

namespace {
std::map<std::string, std::shared_ptr<Font>>& Cache() {
    // Fonts stay loaded for the process: there are a handful and every text may ask again.
    static auto* cache = new std::map<std::string, std::shared_ptr<Font>>();
    return *cache;
}
}  // namespace

Font::Font(std::unique_ptr<FontFace> face, std::string path)
    : face_(std::move(face)), path_(std::move(path)) {
    // Reads the member, because the parameter was moved from in the initialiser list.
    SetName(path_);
}

Font::~Font() = default;

std::shared_ptr<Font> Font::Load(const std::string& path) {
    auto& cache = Cache();
    if (auto it = cache.find(path); it != cache.end()) return it->second;
    std::string error;
    auto face = FontFace::FromFile(path, error);
    if (!face) {
        Log::Error("Font", Log::Cat("'", path, "' not loaded: ", error));
        return nullptr;
    }
    auto font = std::make_shared<Font>(std::move(face), path);
    // Keyed by the path text as given, so two spellings of one file load two fonts.
    cache[path] = font;
    return font;
}

std::shared_ptr<Font> Font::FromBytes(std::vector<uint8_t> bytes, std::string name) {
    std::string error;
    auto face = FontFace::FromBytes(std::move(bytes), error);
    if (!face) {
        Log::Error("Font", Log::Cat("'", name, "' not loaded: ", error));
        return nullptr;
    }
    return std::make_shared<Font>(std::move(face), std::move(name));
}

std::shared_ptr<Font> Font::Default() {
    return Load(kDefaultPath);
}
std::shared_ptr<Font> Font::CjkFallback() {
    return Load(kCjkPath);
}

bool Font::HasCharacter(uint32_t cp) const {
    return face_ && face_->HasCharacter(cp);
}

}  // namespace Engine
