#pragma once
// The home screen's atlas ("SpriteAtlas/Home") for tests that follow its pixels: a small atlas of
// one page on request, read in front of the packaged templates (the game's packaged atlases are
// made by the build, not kept in the source tree), so that the home's art is held, read ahead and
// let go as in the game. The packaged source stays behind it for everything else.
#include <memory>
#include <string>
#include <utility>

#include "engine/io/content_source.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"

namespace HomeArtTesting {

class FilesInFront : public Engine::ContentSource {
  public:
    explicit FilesInFront(std::shared_ptr<const Engine::ContentSource> behind) : behind_(std::move(behind)) {}
    Engine::FileSystem::ReadResult Read(const std::string& relativePath) const override {
        Engine::FileSystem::ReadResult read = front.Read(relativePath);
        return read.missing() && behind_ ? behind_->Read(relativePath) : read;
    }
    std::string Describe() const override {
        return "memory in front of " + (behind_ ? behind_->Describe() : "nothing");
    }

    Engine::MemoryContentSource front;

  private:
    std::shared_ptr<const Engine::ContentSource> behind_;
};

// Puts the home's atlas in front of the current source; returns the atlas's page.
inline std::shared_ptr<Engine::Texture2D> InstallHomeAtlas() {
    auto files = std::make_shared<FilesInFront>(Engine::Resources::source());
    Engine::Texture2D solid(16, 16);
    files->front.Add("SpriteAtlas/Home_0.png", solid.EncodeToPNG());
    files->front.Add("SpriteAtlas/Home.atlas.json",
                     R"({"pages": ["Home_0.png"], "pagesOnRequest": true,
                         "sprites": [{"name": "home_bg", "page": 0, "rect": [0, 0, 16, 16]},
                                     {"name": "home_bg_hd", "page": 0, "rect": [0, 0, 16, 16]},
                                     {"name": "round_btn_on", "page": 0, "rect": [0, 0, 16, 16]}]})");
    Engine::Resources::SetSource(files);
    auto atlas = Engine::Resources::Load<Engine::SpriteAtlas>("SpriteAtlas/Home");
    return atlas && !atlas->pages().empty() ? atlas->pages().front() : nullptr;
}

}  // namespace HomeArtTesting
