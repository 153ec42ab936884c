// Web::Post: the body and headers reach the server exactly; https still verifies the peer,
// and a test certificate is trusted only for a loopback host; a POST follows no redirect;
// file URLs take no POST; the body never reaches the log.
#include <gtest/gtest.h>

#include "engine/io/web.h"
#include "tests/engine/io/io_test_support.h"
#include "tests/support/loopback_server.h"

using namespace Engine;
using namespace IoTestSupport;
using TestSupport::LoopbackServer;

namespace {

class WebPostTest : public IoTest {
  protected:
    ~WebPostTest() override { runtime_.reset(); }
};

constexpr const char* kSecretBody = R"({"name":"secret-name","n":1})";

TEST_F(WebPostTest, TheBodyAndHeadersArriveOverHttpsWithATrustedTestCertificate) {
    LoopbackServer tls(LoopbackServer::Scheme::HttpsSelfSigned);
    tls.SetFile("/check", R"({"ok":1})", "application/json");
    WebPostOptions options;
    options.headers = {{"Content-Type", "application/json;charset=utf-8"}};

    // Without the certificate the handshake fails before any HTTP is sent, so the server counts no
    // request and the body never leaves the client.
    auto refused = Web::Post(tls.Url("/check"), kSecretBody, 5, options);
    ASSERT_TRUE(Pump(refused));
    EXPECT_EQ(refused->result(), WebResult::ConnectionError) << "the system's roots do not vouch for it";
    EXPECT_EQ(tls.RequestCount("/check"), 0);

    // Only this option differs from the refused attempt, so the success below is owed to the
    // certificate alone.
    options.loopbackTrustedCertificatePem = tls.certificatePem();
    ASSERT_FALSE(options.loopbackTrustedCertificatePem.empty());
    auto posted = Web::Post(tls.Url("/check"), kSecretBody, 5, options);
    ASSERT_TRUE(Pump(posted));
    ASSERT_EQ(posted->result(), WebResult::Success) << posted->error();
    EXPECT_EQ(posted->text(), R"({"ok":1})");
    EXPECT_EQ(tls.PostedBody("/check"), kSecretBody);
    EXPECT_EQ(tls.PostedHeader("/check", "content-type"), "application/json;charset=utf-8");
    // Expect is the header with which a client asks for a go-ahead before it sends the body; the
    // server must have seen no value for it.
    EXPECT_EQ(tls.PostedHeader("/check", "Expect"), "");
    // Covers both posts, the refused one and the successful one, by searching for a piece of the
    // body in every line logged.
    for (const std::string& line : log.Lines())
        EXPECT_EQ(line.find("secret-name"), std::string::npos) << line;
}

TEST_F(WebPostTest, APostFollowsNoRedirectAndFileUrlsTakeNone) {
    LoopbackServer server;
    // Status 307 tells a client to repeat the same method and body at the new address, so
    // following it would hand the body to a second place. The zero count for "/there" shows that
    // this did not happen.
    server.SetRedirect("/moved", server.Url("/there"), 307);
    server.SetFile("/there", "x");
    auto moved = Web::Post(server.Url("/moved"), "b", 5);
    ASSERT_TRUE(Pump(moved));
    EXPECT_EQ(moved->result(), WebResult::ConnectionError);
    EXPECT_NE(moved->error().find("a POST is not redirected"), std::string::npos) << moved->error();
    EXPECT_EQ(server.RequestCount("/there"), 0);

    // Done on return, so no Pump is needed: the scheme alone decides.
    auto file = Web::Post("file:///etc/hostname", "b", 5);
    EXPECT_TRUE(file->isDone());
    EXPECT_EQ(file->result(), WebResult::ConnectionError);
}

}  // namespace
