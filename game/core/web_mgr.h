#pragma once
// Core::Mgrs::WebMgr: fetches pictures by address (the gallery's cards and grid).
//
// ReqTexture(url, cb): nothing for an empty url. Otherwise a GET whose body is decoded as a
// readable texture, with a 5 s time-out, run on GameRoot::Ins(). A connection error writes the
// result to the engine log and calls nothing; any other failure (an HTTP error, a body that
// is not a picture) is logged and calls nothing either; a picture is named after `url` and
// handed to cb. Main thread only.
#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "game/core/singleton.h"
#include "engine/core/routine.h"

namespace Engine {
class Texture2D;
}

namespace Core::Mgrs {

class WebMgr : public QN::Singleton<WebMgr> {
    friend class QN::Singleton<WebMgr>;

  public:
    static constexpr double kTextureTimeout = 5;  // seconds
    // The largest picture reply taken (a 4096-pixel page, well compressed, is far smaller).
    static constexpr size_t kTextureReplyBytes = 16u << 20;

    void ReqTexture(const std::string& url, std::function<void(std::shared_ptr<Engine::Texture2D>)> cb);

  private:
    WebMgr() = default;
    static Engine::Routine TextureRoutine(std::string url,
                                          std::function<void(std::shared_ptr<Engine::Texture2D>)> cb);
};

}  // namespace Core::Mgrs
