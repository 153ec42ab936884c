/*
 * Fetches a picture as a coroutine on the GameRoot and hands the decoded texture to a callback.
 * ReqTexture checks the url and the root, then starts TextureRoutine, which waits for the reply,
 * sorts out failures and names the texture. The callback runs on success alone, so a caller that
 * must react to a failure gets no signal from here.
 */
#include "game/core/web_mgr.h"

#include <exception>

#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/io/web.h"
#include "engine/render/texture2d.h"

namespace Core::Mgrs {

void WebMgr::ReqTexture(const std::string& url, std::function<void(std::shared_ptr<Engine::Texture2D>)> cb) {
    if (url.empty()) return;
    GameRoot* root = GameRoot::Ins();
    if (!root) {
        Engine::Log::Error("WebMgr", "no GameRoot to run the picture request on");
        return;
    }
    root->StartRoutine(TextureRoutine(url, std::move(cb)));
}

// Both arguments are taken by value: the coroutine resumes after ReqTexture has returned, when a
// reference to the caller's url could dangle.
Engine::Routine WebMgr::TextureRoutine(std::string url,
                                       std::function<void(std::shared_ptr<Engine::Texture2D>)> cb) {
    auto request = Engine::Web::GetAsset<Engine::Texture2D>(url, kTextureTimeout, kTextureReplyBytes);
    co_await request;
    if (request->result() == Engine::WebResult::ConnectionError) {
        Engine::Log::Info("WebMgr", Engine::Log::Cat(url, ": ", request->error()));
        co_return;
    }
    std::shared_ptr<Engine::Texture2D> texture = request->asset<Engine::Texture2D>();
    if (!texture) {
        Engine::Log::Error("WebMgr",
                           Engine::Log::Cat(url, ": no picture (", Engine::ToString(request->result()), " ",
                                            request->error(), ")"));
        co_return;
    }
    texture->SetName(url);
    if (!cb) co_return;
    // A standard exception from the callback is logged here rather than leaving the coroutine.
    try {
        cb(texture);
    } catch (const std::exception& e) {
        Engine::Log::Error("WebMgr", Engine::Log::Cat("the picture callback threw: ", e.what()));
    }
}

}  // namespace Core::Mgrs
