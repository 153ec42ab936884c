// Picture requests for the gallery: nothing for an empty address, nothing back for an address
// that cannot be had, the picture named after its address otherwise.
#include "game/core/web_mgr.h"

#include <gtest/gtest.h>

#include "engine/io/web.h"
#include "engine/render/image_codec.h"
#include "engine/render/texture2d.h"
#include "tests/game/core/core_fixture.h"
#include "tests/support/loopback_server.h"

namespace {

class WebMgrTest : public CoreTesting::CoreTest {
  protected:
    // Pictures in the order their callbacks ran; a request that fails adds nothing.
    std::vector<std::shared_ptr<Engine::Texture2D>> got;
    void Ask(const std::string& url) {
        Core::Mgrs::WebMgr::Ins().ReqTexture(
            url, [this](std::shared_ptr<Engine::Texture2D> t) { got.push_back(t); });
    }
    // Alternates between waiting for transfers and running a frame, so that results which need a
    // frame to be delivered arrive before a test looks.
    void Settle() {
        for (int i = 0; i < 5; ++i) {
            Engine::Web::WaitForRequests(10);
            Frames(1);
        }
    }
};

TEST_F(WebMgrTest, PicturesComeBackNamedAfterTheirAddressAndFailuresCallNothing) {
    TestSupport::LoopbackServer server;
    Engine::ImageCodec::Image image;
    image.width = image.height = 2;
    // 2 x 2 pixels with 4 bytes each make 16 bytes.
    image.pixels.assign(16, 200);
    server.SetFile("/p.png", Engine::ImageCodec::EncodePng(image), "image/png");
    server.SetFile("/not-a-picture.png", std::string("hello"));

    Ask("");
    // The empty address is turned down before a request is queued, so there is nothing to wait
    // for.
    EXPECT_EQ(Engine::Web::pendingCount(), 0);
    Ask(server.Url("/p.png"));
    Settle();
    ASSERT_EQ(got.size(), 1u);
    ASSERT_TRUE(got[0]);
    EXPECT_EQ(got[0]->name(), server.Url("/p.png"));

    // Three different failures: a file the server lacks, a delivered file that does not decode,
    // and a server that does not answer.
    Ask(server.Url("/missing.png"));
    Ask(server.Url("/not-a-picture.png"));
    Ask("http://127.0.0.1:1/unreachable.png");
    Settle();
    EXPECT_EQ(got.size(), 1u);
    EXPECT_TRUE(log.Contains("WebMgr: "));
}

}  // namespace
