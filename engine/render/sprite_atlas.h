#pragma once
// SpriteAtlas: named sprites cut from one or more page textures.
//
// File format ("<name>.atlas.json", written by the atlas packer), beside its page images:
//   {
//     "pages": ["<name>_0.png", "<name>_1.png"],        // file names relative to the atlas file
//     "pixelsPerUnit": 100,                              // optional, default 100
//     "pagesOnRequest": true,                            // optional: pages decoded only while held
//     "sprites": [
//       {"name": "icon_star",                            // unique within the atlas
//        "page": 0,                                      // index into "pages"
//        "rect": [x, y, w, h],                           // pixels, TOP-LEFT origin as seen in the PNG
//        "pivot": [0.5, 0.5],                            // optional, normalised, (0, 0) = bottom-left
//        "border": [l, b, r, t],                         // optional, 9-slice pixels (left, bottom, right,
//        top) "pixelsPerUnit": 100,                           // optional, overrides the atlas value
//        "parts": [[x, y, w, h], ...],                   // optional, its visible parts: pixels of
//                                                        // the sprite's rect, TOP-LEFT origin
//        "opaque": true}                                 // optional: no texel of it is see-through
//     ]
//   }
// Rects are converted to the engine's bottom-left texture origin when read. A broken entry
// (no name, bad page, bad rect) is logged and left out; the others still load. A duplicate
// name keeps the first sprite. Broken "parts" are logged and the sprite is drawn whole. A file that is not
// valid JSON, or a missing page, is logged.
//
// Pages on request ("pagesOnRequest": true, for art that only part of the game shows): each
// PNG page stays undecoded (Texture2D::OnRequest) until HoldPages; ReleasePages lets the
// pixels go again. The sprites are there from the start and show their art while held.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/object.h"
#include "engine/io/asset_with_parts.h"
#include "engine/io/staged_finish.h"

namespace Engine {

class Sprite;
class Texture2D;

class SpriteAtlas : public Object, public AssetWithParts, public StagedFinish {
  public:
    // Gives the page texture for a file name from "pages" (nullptr when it cannot be loaded);
    // `onRequest`: the atlas asks for pages kept undecoded until held.
    using PageLoader = std::function<std::shared_ptr<Texture2D>(const std::string& pageFile, bool onRequest)>;

    explicit SpriteAtlas(std::string name = {});

    // nullptr when the text is not an atlas (not JSON, no "sprites" array).
    static std::shared_ptr<SpriteAtlas> Parse(std::string_view json, const PageLoader& pages,
                                              std::string name);
    // Reads "<dir>/<name>.atlas.json" and its pages from the same folder.
    static std::shared_ptr<SpriteAtlas> LoadFile(const std::string& path);

    // The sprite of that exact name, or nullptr.
    std::shared_ptr<Sprite> GetSprite(const std::string& name) const;
    int spriteCount() const { return static_cast<int>(order_.size()); }
    // In file order.
    const std::vector<std::shared_ptr<Sprite>>& sprites() const { return order_; }
    const std::vector<std::shared_ptr<Texture2D>>& pages() const { return pages_; }

    // Holds or releases every page (see Texture2D::Hold; ordinary pages ignore both). Main thread.
    void HoldPages();
    void ReleasePages();
    // HoldPages for a screen not shown yet: the decodes run in the background (Texture2D::HoldAhead).
    void HoldPagesAhead();
    // Held pages whose decode has not arrived are decoded here, now (Texture2D::DecodeNow).
    void DecodePagesNow();
    // Some held page's pixels have not arrived yet.
    bool pagesLoading() const;
    bool pagesOnRequest() const;

    // Building in code: false (and a log line) when the name is taken.
    bool Add(std::shared_ptr<Sprite> sprite);

    // A sprite or a page held outside the atlas (by a renderer, an image, a material).
    bool PartsInUse() const override;
    // Sends the pages to the GPU a band a frame (Texture2D::ContinueUpload), page by page.
    bool ContinueFinish() override;
    void PrepareOffMainThread() override;
    void AddPage(std::shared_ptr<Texture2D> page) { pages_.push_back(std::move(page)); }

  private:
    std::vector<std::shared_ptr<Texture2D>> pages_;
    std::vector<std::shared_ptr<Sprite>> order_;
    std::unordered_map<std::string, std::shared_ptr<Sprite>> byName_;
};

}  // namespace Engine
