// The autoplay on a channel that asks for the real-name identity check (--channel cn), against
// an identity service on this machine that the test runs (HTTPS with its own certificate,
// named in a services.json of the test's own config folder): an adult passes the check and the
// makeover starts; a minor is told so and the game ends when the notice's Quit is tapped.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "game/services/identity_request.h"
#include "tests/app/game_process.h"
#include "tests/support/loopback_server.h"

namespace {

namespace fs = std::filesystem;
using AppTesting::GameProcess;
using TestSupport::LoopbackServer;

// Generous: the child renders in software, and CI machines are shared.
constexpr int kSeconds = 600;
constexpr const char* kTestKey = "0123456789abcdef0123456789abcdef";  // a test key, never a real one

class IdentityAutoplayTest : public ::testing::Test {
  protected:
    void SetUp() override {
        root = fs::temp_directory_path() / ("gd_identity_" + std::to_string(getpid()) + "_" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "config" / "glimmerdeck");
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(root);
    }
    // The service answers every check with `reply`; the game finds it through services.json.
    std::unique_ptr<GameProcess> Run(LoopbackServer& server, const std::string& reply) {
        server.SetFile(IdentityRequest::kPath, reply, "application/json");
        std::ofstream(root / "cert.pem") << server.certificatePem();
        std::ofstream(root / "config" / "glimmerdeck" / "services.json")
            << R"({"identity": {"host": "127.0.0.1:)" << server.port() << R"(", "signingKey": ")" << kTestKey
            << R"(", "loopbackCertificate": ")" << (root / "cert.pem").string() << R"("}})";
        return std::make_unique<GameProcess>(
            std::vector<std::string>{"--headless", "--autoplay", "--channel", "cn", "--seed", "5",
                                     "--data-dir", (root / "data").string(), "--screenshot-dir",
                                     (root / "shots").string()},
            std::vector<std::pair<std::string, std::string>>{
                {"XDG_CONFIG_HOME", (root / "config").string()}});
    }
    fs::path root;
};

TEST_F(IdentityAutoplayTest, AnAdultPassesTheCheckAndTheMakeoverStarts) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    auto game =
        Run(server, R"({"code":"6000","msg":"ok","records":{"valid":1,"birthday":"20000101","adult":1}})");
    ASSERT_TRUE(game->started());
    ASSERT_TRUE(game->WaitForLine("the identity check is up: verifying", kSeconds)) << game->log();
    ASSERT_TRUE(game->WaitForLine("playing level 1", kSeconds)) << game->log();
    EXPECT_EQ(server.RequestCount(IdentityRequest::kPath), 1);
    EXPECT_NE(server.PostedBody(IdentityRequest::kPath).find("\"packageName\""), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "shots" / "autoplay_00_identity.png"));
    game->Kill();
    EXPECT_EQ(game->log().find("is not available"), std::string::npos) << game->log();
}

TEST_F(IdentityAutoplayTest, AMinorIsToldSoAndTheGameEnds) {
    LoopbackServer server(LoopbackServer::Scheme::HttpsSelfSigned);
    auto game =
        Run(server, R"({"code":"6000","msg":"ok","records":{"valid":1,"birthday":"20150101","adult":0}})");
    ASSERT_TRUE(game->started());
    EXPECT_EQ(game->WaitExit(kSeconds), 0) << game->log();
    EXPECT_NE(game->log().find("the identity service answered: a minor"), std::string::npos) << game->log();
    EXPECT_NE(game->log().find("a minor leaves the game"), std::string::npos) << game->log();
    EXPECT_EQ(game->log().find("playing level 1"), std::string::npos);
    EXPECT_TRUE(fs::exists(root / "shots" / "autoplay_00_identity_minor.png"));
}

}  // namespace
