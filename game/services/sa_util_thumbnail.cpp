// SAUtil's thumbnails: a picture from its cache file or its address, shown on an image.
#include <optional>
#include <string>

#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/io/file_system.h"
#include "engine/io/paths.h"
#include "engine/io/web.h"
#include "engine/render/image_codec.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/image.h"
#include "game/services/sa_util.h"

namespace {

constexpr const char* kModule = "SAUtil";

bool IsWebAddress(const std::string& url) {
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test. It is case-sensitive.
    return url.rfind("https://", 0) == 0 || url.rfind("http://", 0) == 0;
}

// The address's file name: its path's last part, without a query or a fragment.
std::string FileNameOf(const std::string& url) {
    // For "host/a/b.png?x=1" behind a scheme, the query goes first, then the scheme, and the part
    // after the last slash is "b.png". Without removing the scheme, an address with only a host
    // would yield the host as its file name; now it yields "".
    std::string path = url.substr(0, url.find_first_of("?#"));
    const size_t scheme = path.find("://");
    if (scheme != std::string::npos) path = path.substr(scheme + 3);
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? "" : path.substr(slash + 1);
}

void Fail(const std::string& why) {
    Engine::Log::Error(kModule, Engine::Log::Cat("RequestTexture Error: ", why));
}

// The parameters are taken by value because the routine outlives the call that starts it, and
// references to the caller's strings would dangle after the first suspension.
Engine::Routine Thumbnail(std::string url, Engine::Ref<Engine::Image> image, std::string cacheFile,
                          std::function<void(std::shared_ptr<Engine::Sprite>)> done) {
    std::optional<Engine::ImageCodec::Image> picture;
    // A cache file that is missing or does not decode leaves picture empty, which leads to the
    // download; for a web address that then replaces the bad file.
    if (std::optional<Engine::Bytes> cached = Engine::FileSystem::ReadFile(cacheFile))
        picture = Engine::ImageCodec::Decode(*cached);
    if (!picture) {
        auto request = Engine::Web::Get(url, SAUtil::kThumbnailTimeout, SAUtil::kThumbnailReplyBytes);
        co_await request;
        if (!request->succeeded()) {
            Fail(Engine::Log::Cat(Engine::ToString(request->result()), " ", request->error()));
            co_return;
        }
        picture = Engine::ImageCodec::Decode(request->bytes());
        if (!picture) {
            Fail("the answer is no picture");
            co_return;
        }
        // Addresses of other kinds are read anew each time. A failed cache write only costs a
        // later download, so the picture is still shown.
        if (IsWebAddress(url)) {
            const Engine::Bytes png = Engine::ImageCodec::EncodePng(*picture);
            if (png.empty() || !Engine::FileSystem::WriteFileAtomic(cacheFile, png))
                Engine::Log::Warning(kModule, "the thumbnail could not be cached");
        }
    }
    // Looked up only after the wait, since the image may have been destroyed during it. The cache
    // file is written by then, so the download is not lost.
    Engine::Image* target = image.Get();
    if (!target) co_return;  // the image went while the picture came
    auto sprite = Engine::Sprite::Create(Engine::Texture2D::FromImage(std::move(*picture), FileNameOf(url)));
    target->SetSprite(sprite);
    // The failure paths above return before this point, so a caller cannot count on done being
    // run.
    if (done) done(sprite);
}

}  // namespace

void SAUtil::RequestTexture(const std::string& url, Engine::Image* image, const std::string& folder) {
    RequestSprit(url, image, folder, nullptr);
}

void SAUtil::RequestSprit(const std::string& url, Engine::Image* image, const std::string& folder,
                          std::function<void(std::shared_ptr<Engine::Sprite>)> done) {
    const std::string name = FileNameOf(url);
    // The name becomes part of the cache path, so it must be a plain file name before any folder
    // is made.
    if (url.empty() || !image || !Engine::Paths::IsPlainFileName(name)) {
        Fail("no address with a plain file name, or no image");
        return;
    }
    // An empty folder needs its own case: "thumbnail/" ends in an empty part, which
    // GetFolderInPersist refuses.
    const std::string dir = GetFolderInPersist(folder.empty() ? "thumbnail" : "thumbnail/" + folder);
    GameRoot* root = GameRoot::Ins();
    if (dir.empty() || !root) {
        Fail("no thumbnail folder to cache in");
        return;
    }
    // GameRoot runs the routine rather than the image's own object, so the request does not depend
    // on that object staying alive.
    root->StartRoutine(
        Thumbnail(url, Engine::Ref<Engine::Image>(image), Engine::Paths::Join(dir, name), std::move(done)));
}
