/*
 * Reads an atlas description into page textures and the sprites cut from them, then manages those
 * pages as a group. LoadFile reads the text and supplies a loader for the pages; Parse loads all
 * pages first, because each sprite entry needs its page's height and pointer, and then passes each
 * accepted sprite to Add. A page that failed to load stays as a null slot, so each loop over the
 * pages checks for null. The sprite list and the name table share ownership of the same sprites,
 * which PartsInUse relies on when it counts references.
 */
#include "engine/render/sprite_atlas.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"

namespace Engine {
namespace {

using Json = nlohmann::json;

// Writes to `out` as it goes, so a failed read can leave it half filled: [1, "x"] sets out[0] and
// then returns false. Callers must drop the values after a false result.
bool Numbers(const Json& j, size_t count, float* out) {
    if (!j.is_array() || j.size() != count) return false;
    for (size_t i = 0; i < count; ++i) {
        if (!j[i].is_number()) return false;
        out[i] = j[i].get<float>();
    }
    return true;
}

}  // namespace

SpriteAtlas::SpriteAtlas(std::string name) : Object(std::move(name)) {}

std::shared_ptr<Sprite> SpriteAtlas::GetSprite(const std::string& name) const {
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

void SpriteAtlas::HoldPages() {
    for (auto& page : pages_)
        if (page) page->Hold();
}

void SpriteAtlas::HoldPagesAhead() {
    for (auto& page : pages_)
        if (page) page->HoldAhead();
}

void SpriteAtlas::ReleasePages() {
    for (auto& page : pages_)
        if (page) page->Release();
}

void SpriteAtlas::DecodePagesNow() {
    for (auto& page : pages_)
        if (page) page->DecodeNow();
}

bool SpriteAtlas::pagesLoading() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p && p->isLoading(); });
}

bool SpriteAtlas::pagesOnRequest() const {
    return std::any_of(pages_.begin(), pages_.end(), [](const auto& p) { return p && p->isOnRequest(); });
}

// The list and the name table change together or not at all. That gives each sprite exactly two
// references from the atlas, the number PartsInUse allows for.
bool SpriteAtlas::Add(std::shared_ptr<Sprite> sprite) {
    if (!sprite) return false;
    if (byName_.count(sprite->name())) {
        Log::Warning("Render", Log::Cat("atlas '", name(), "': a second sprite named '", sprite->name(),
                                        "' is ignored"));
        return false;
    }
    byName_[sprite->name()] = sprite;
    order_.push_back(std::move(sprite));
    return true;
}

// Stops at the first page that is not finished, so later pages wait for a following call. Pages
// already done are asked again on each call and must keep answering true.
bool SpriteAtlas::ContinueFinish() {
    for (const auto& page : pages_)
        if (page && !page->ContinueUpload()) return false;
    return true;
}

void SpriteAtlas::PrepareOffMainThread() {
    // Pages on request are left out: their pixels stay undecoded until they are held.
    for (const auto& page : pages_)
        if (page && !page->isOnRequest()) page->MakeStorageAhead();
}

bool SpriteAtlas::PartsInUse() const {
    // The atlas holds each sprite twice (file order and the name table) and each page once,
    // and every sprite holds its page: any count above those is a holder outside the atlas.
    std::unordered_map<const Texture2D*, long> ownRefs;
    // A page with three sprites expects a count of 4, one for its slot and three for the sprites;
    // a fifth reference means an outside holder. The loops go by reference because a copied
    // pointer would raise the very count being tested.
    for (const auto& page : pages_)
        if (page) ownRefs[page.get()] += 1;
    for (const auto& sprite : order_) {
        if (sprite.use_count() > 2) return true;
        if (sprite->texture()) ownRefs[sprite->texture().get()] += 1;
    }
    // Compared only after all sprites are counted, since an unfinished total would make the
    // atlas's own references look like outside ones.
    for (const auto& page : pages_)
        if (page && page.use_count() > ownRefs[page.get()]) return true;
    return false;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::Parse(std::string_view text, const PageLoader& loadPage,
                                                std::string name) {
    // The last argument turns exceptions off, so malformed text comes back as a discarded value
    // and is handled below.
    Json root = Json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("Render", Log::Cat("atlas '", name, "' is not valid JSON"));
        return nullptr;
    }
    auto spritesIt = root.find("sprites");
    if (spritesIt == root.end() || !spritesIt->is_array()) {
        Log::Error("Render", Log::Cat("atlas '", name, "' has no \"sprites\" array"));
        return nullptr;
    }
    auto atlas = std::make_shared<SpriteAtlas>(name);
    float atlasPpu = Sprite::kDefaultPixelsPerUnit;
    // A value that is missing, not a number or not above zero leaves the default in place.
    if (auto p = root.find("pixelsPerUnit"); p != root.end() && p->is_number() && p->get<float>() > 0)
        atlasPpu = p->get<float>();
    bool onRequest = false;
    if (auto r = root.find("pagesOnRequest"); r != root.end() && r->is_boolean()) onRequest = r->get<bool>();
    if (auto pages = root.find("pages"); pages != root.end() && pages->is_array()) {
        for (auto& page : *pages) {
            std::shared_ptr<Texture2D> tex;
            if (page.is_string() && loadPage) tex = loadPage(page.get<std::string>(), onRequest);
            if (!tex)
                Log::Error("Render", Log::Cat("atlas '", name, "': page ", page.dump(),
                                              " could not be loaded; its sprites are left out"));
            // A failed page is stored as null to keep the file's indices valid: if page 0 fails, a
            // sprite with "page": 1 still finds pages_[1].
            atlas->pages_.push_back(std::move(tex));
        }
    }
    int index = -1;
    for (auto& entry : *spritesIt) {
        // Counts before any check, so the logged number is the entry's position in the file, from
        // 0, with rejected entries included.
        ++index;
        auto bad = [&](const char* why) {
            Log::Error("Render",
                       Log::Cat("atlas '", name, "': sprite entry ", index, " ", why, "; it is left out"));
        };
        if (!entry.is_object()) {
            bad("is not an object");
            continue;
        }
        auto n = entry.find("name");
        if (n == entry.end() || !n->is_string() || n->get<std::string>().empty()) {
            bad("has no name");
            continue;
        }
        auto pg = entry.find("page");
        // A "page" that is missing or not an integer means page 0.
        int page = pg != entry.end() && pg->is_number_integer() ? pg->get<int>() : 0;
        if (page < 0 || page >= static_cast<int>(atlas->pages_.size())) {
            bad("names a page the atlas does not have");
            continue;
        }
        const auto& tex = atlas->pages_[static_cast<size_t>(page)];
        if (!tex) continue;  // the missing page was logged already
        float r[4];
        auto rect = entry.find("rect");
        // The order of the tests matters: r is read only once Numbers has filled it. A zero width
        // or height is accepted.
        if (rect == entry.end() || !Numbers(*rect, 4, r) || r[2] < 0 || r[3] < 0) {
            bad("has no valid \"rect\" [x, y, w, h]");
            continue;
        }
        float pivot[2] = {0.5f, 0.5f};
        // An absent pivot keeps the centre, while a broken one drops the entry; border follows the
        // same rule.
        if (auto p = entry.find("pivot"); p != entry.end() && !Numbers(*p, 2, pivot)) {
            bad("has a \"pivot\" that is not two numbers");
            continue;
        }
        float border[4] = {0, 0, 0, 0};
        if (auto b = entry.find("border"); b != entry.end() && !Numbers(*b, 4, border)) {
            bad("has a \"border\" that is not four numbers");
            continue;
        }
        float ppu = atlasPpu;
        if (auto p = entry.find("pixelsPerUnit"); p != entry.end() && p->is_number() && p->get<float>() > 0)
            ppu = p->get<float>();
        // Top-left rect as drawn in the PNG -> bottom-left texture rect.
        Rect texRect(r[0], static_cast<float>(tex->height()) - r[1] - r[3], r[2], r[3]);
        // On a page 256 pixels high, "rect" [10, 20, 30, 40] becomes y = 256 - 20 - 40 = 196, with
        // its top at 236. Create may still clip the result to the page.
        auto sprite = Sprite::Create(tex, texRect, {pivot[0], pivot[1]}, ppu,
                                     {border[0], border[1], border[2], border[3]}, n->get<std::string>());
        // Offsets are taken from texRect as written in the file, so they still line up when Create
        // has clipped the sprite; SetVisibleParts then clips each part. With the top at 236, part
        // [0, 5, 30, 10] starts at y = 236 - 5 - 10 = 221.
        if (auto parts = entry.find("parts"); parts != entry.end()) {
            std::vector<Rect> visible;
            bool sound = parts->is_array();
            // One bad part ends the loop and discards the whole list, since drawing only some
            // parts would leave holes in the picture.
            for (size_t k = 0; sound && k < parts->size(); ++k) {
                float p[4];
                sound = Numbers((*parts)[k], 4, p) && p[2] >= 0 && p[3] >= 0;
                // Top-left within the sprite -> bottom-left in the texture.
                if (sound) visible.emplace_back(texRect.x + p[0], texRect.yMax() - p[1] - p[3], p[2], p[3]);
            }
            if (sound)
                sprite->SetVisibleParts(std::move(visible));
            else
                Log::Error("Render",
                           Log::Cat("atlas '", name, "': sprite '", n->get<std::string>(),
                                    "' has \"parts\" that are not [x, y, w, h] lists; it is drawn whole"));
        }
        if (auto opaque = entry.find("opaque"); opaque != entry.end() && opaque->is_boolean())
            sprite->SetOpaque(opaque->get<bool>());
        atlas->Add(std::move(sprite));
    }
    return atlas;
}

std::shared_ptr<SpriteAtlas> SpriteAtlas::LoadFile(const std::string& path) {
    auto text = FileSystem::ReadText(path);
    if (!text) {
        Log::Error("Render", Log::Cat("atlas file '", path, "' could not be read"));
        return nullptr;
    }
    std::filesystem::path p(path);
    std::string dir = p.parent_path().string();
    std::string name = p.filename().string();
    // "ui.atlas.json" becomes "ui". The strict comparison keeps a file called just ".atlas.json"
    // from ending up with an empty name.
    if (const std::string suffix = ".atlas.json";
        name.size() > suffix.size() && name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        name.resize(name.size() - suffix.size());
    // Holds dir by reference, which works because Parse calls the loader only while it runs and
    // does not store it.
    auto loader = [&dir](const std::string& page, bool onRequest) -> std::shared_ptr<Texture2D> {
        // Page names are plain file names beside the atlas; anything else is refused.
        if (page.empty() || page.find('/') != std::string::npos || page.find('\\') != std::string::npos ||
            page == "." || page == "..")
            return nullptr;
        // Without a folder the bare page name is used; a leading "/" would point at the root
        // instead.
        auto bytes = FileSystem::ReadFile(dir.empty() ? page : dir + "/" + page);
        if (!bytes) return nullptr;
        // Only PNG data can wait undecoded; other formats are loaded at once even when the atlas
        // asks for pages on request. The bytes are moved away here, so this branch has to return.
        if (onRequest && ImageCodec::Sniff(bytes->data(), bytes->size()) == ImageCodec::FileType::Png)
            return Texture2D::OnRequest(std::move(*bytes), page);
        return Texture2D::FromFile(*bytes, page, false);
    };
    return Parse(*text, loader, name);
}

}  // namespace Engine
