// The render module's asset types, for files (engine/serial) and for packaged content
// (Resources):
//   ".png", ".jpg", ".jpeg" -> Texture2D (not readable: the CPU copy goes after upload)
//                           -> Sprite (the whole image, centred pivot, 100 pixels per unit)
//   ".atlas.json"           -> SpriteAtlas (pages beside it; see sprite_atlas.h; the pages of an
//                              atlas on request are read but not decoded; atlases of bundles whose
//                              page files are the same bytes share the page, see shared_pages.h)
//   ".material.json"        -> Material (see material.h)
// Decoders run wherever Resources runs them (possibly a worker thread) and touch no GL of the
// main context; the GPU upload happens in the main-thread finish step, except for a large PNG
// decoded on a loading thread, which goes straight into its GPU storage on the second context
// (Texture2D::DecodeIntoStorage).
#include <string>

#include "engine/core/log.h"
#include "engine/io/resources.h"
#include "engine/render/material.h"
#include "engine/render/render_texture.h"
#include "engine/render/shader.h"
#include "engine/render/shared_pages.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"

namespace Engine {
namespace {

// "Art/Icons/star.png" -> "star"; "UI/icons.atlas.json" -> "icons".
std::string Stem(const std::string& path, const std::string& suffix) {
    std::string file = path.substr(path.find_last_of('/') + 1);
    if (!suffix.empty() && file.size() > suffix.size() &&
        file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0)
        return file.substr(0, file.size() - suffix.size());
    auto dot = file.find_last_of('.');
    return dot == std::string::npos ? file : file.substr(0, dot);
}

std::shared_ptr<Texture2D> DecodeTexture(const Bytes& bytes, const std::string& path,
                                         const std::string& name) {
    // On a loading thread a large page goes band by band into its GPU storage, never whole.
    if (auto streamed = Texture2D::DecodeIntoStorage(bytes, name)) return streamed;
    std::string error;
    auto image = ImageCodec::Decode(bytes, &error);
    if (!image) {
        Log::Error("Render", Log::Cat("'", path, "' is not a usable image: ", error));
        return nullptr;
    }
    return Texture2D::FromImage(std::move(*image), name, false);
}

const std::vector<std::string> kImageExtensions = {".png", ".jpg", ".jpeg"};

}  // namespace

ENGINE_ASSET_TYPE(Engine::Texture, "Texture")
ENGINE_ASSET_TYPE(Engine::Texture2D, "Texture2D")
ENGINE_ASSET_TYPE(Engine::RenderTexture, "RenderTexture")
ENGINE_ASSET_TYPE(Engine::Sprite, "Sprite")
ENGINE_ASSET_TYPE(Engine::SpriteAtlas, "SpriteAtlas")
ENGINE_ASSET_TYPE(Engine::Material, "Material")
ENGINE_ASSET_TYPE(Engine::Shader, "Shader")

ENGINE_ON_LOAD {
    Resources::RegisterLoader<Texture2D>(
        kImageExtensions,
        [](const Bytes& bytes, const std::string& path) {
            return DecodeTexture(bytes, path, Stem(path, ""));
        },
        [](Texture2D& texture) { texture.BindableName(); });

    Resources::RegisterLoader<Sprite>(
        kImageExtensions,
        [](const Bytes& bytes, const std::string& path) -> std::shared_ptr<Sprite> {
            std::string name = Stem(path, "");
            auto texture = DecodeTexture(bytes, path, name);
            return texture ? Sprite::Create(std::move(texture), name) : nullptr;
        },
        [](Sprite& sprite) {
            if (sprite.texture()) sprite.texture()->BindableName();
        });

    Resources::RegisterLoader<SpriteAtlas>(
        {".atlas.json"},
        [](const Bytes& bytes, const std::string& path,
           const ContentSource& files) -> std::shared_ptr<SpriteAtlas> {
            // Pages sit beside the atlas in the source it came from: the packaged folder or a bundle.
            // A PNG page of an atlas on request keeps its file bytes and is decoded when held.
            auto pages = [&](const std::string& page, bool onRequest) -> std::shared_ptr<Texture2D> {
                if (page.find('/') != std::string::npos) return nullptr;
                auto file = files.ReadSibling(path, page);
                if (!file.ok()) return nullptr;
                if (onRequest &&
                    ImageCodec::Sniff(file.bytes.data(), file.bytes.size()) == ImageCodec::FileType::Png)
                    return Texture2D::OnRequest(std::move(file.bytes), Stem(page, ""));
                auto decode = [&] {
                    return DecodeTexture(file.bytes, ContentSource::SiblingPath(path, page), Stem(page, ""));
                };
                // Two atlases of bundles drawn from the same page file share its texture.
                return files.SharesAtlasPages() ? SharedPages::Decode(file.bytes, decode) : decode();
            };
            return SpriteAtlas::Parse(
                std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()), pages,
                Stem(path, ".atlas.json"));
        },
        [](SpriteAtlas& atlas) {
            for (auto& page : atlas.pages())
                if (page) page->BindableName();
        });

    Resources::RegisterLoader<Material>({".material.json"}, [](const Bytes& bytes, const std::string& path) {
        return Material::Parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                               Stem(path, ".material.json"));
    });
}

}  // namespace Engine
