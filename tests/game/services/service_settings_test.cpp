// The services' settings file read safely: a file nested past the JSON reader's limit, a FIFO
// at its path, a file over the size cap or a folder there read as empty settings with a log
// line, and nothing waits or crashes; a sound file next to them still reads.
#include "game/services/service_settings.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <optional>
#include <string>

#include "tests/support/engine_test.h"

namespace {

constexpr const char* kKey = "0123456789abcdef0123456789abcdef";

std::string Sound() {
    return std::string(R"({"identity": {"host": "id.example.com", "signingKey": ")") + kKey + R"("}})";
}

class ServiceSettingsTest : public ::testing::Test {
  protected:
    void SetUp() override { ServiceSettings::SetPath(path); }
    void TearDown() override { ServiceSettings::SetPath(""); }
    void Write(const std::string& text) {
        std::filesystem::remove_all(path);
        std::ofstream(path, std::ios::binary) << text;
    }
    // ReadIdentity on another thread, so a read that waits fails the test instead of hanging
    // it: after `limit` a writer opens `fifo` (when given) to let the waiting read go on.
    std::optional<ServiceSettings::Identity> ReadWithin(std::chrono::seconds limit,
                                                        const std::string& fifo = "") {
        auto read = std::async(std::launch::async, [] { return ServiceSettings::ReadIdentity(); });
        if (read.wait_for(limit) == std::future_status::ready) return read.get();
        if (!fifo.empty()) std::ofstream(fifo) << "{}";
        read.wait();
        return std::nullopt;
    }

    TestSupport::TempDir temp;
    TestSupport::LogCapture log;
    std::string path = temp.File("services.json");
};

TEST_F(ServiceSettingsTest, AFileThatIsNoSoundSettingsReadsAsNoneWithALogLine) {
    const std::string deep = std::string(20000, '[') + std::string(20000, ']');
    const std::string deepInPart = R"({"identity": {"host": "id.example.com", "x": )" +
                                   std::string(20000, '[') + std::string(20000, ']') + "}}";
    struct Case {
        const char* what;
        std::function<void()> make;
    };
    const Case cases[] = {
        {"nested arrays", [&] { Write(deep); }},
        {"nested inside the part", [&] { Write(deepInPart); }},
        {"over the size cap", [&] { Write(Sound() + std::string(70 * 1024, ' ')); }},
        {"a folder",
         [&] {
             std::filesystem::remove_all(path);
             std::filesystem::create_directory(path);
         }},
    };
    for (const Case& c : cases) {
        c.make();
        log.Clear();
        std::optional<ServiceSettings::Identity> id = ReadWithin(std::chrono::seconds(20));
        ASSERT_TRUE(id) << c.what;
        EXPECT_FALSE(id->usable()) << c.what;
        EXPECT_TRUE(id->host.empty()) << c.what;
        EXPECT_TRUE(log.Contains(path)) << c.what;
    }
    Write(Sound());
    std::optional<ServiceSettings::Identity> id = ReadWithin(std::chrono::seconds(20));
    ASSERT_TRUE(id);
    EXPECT_TRUE(id->usable());
    EXPECT_EQ(id->host, "id.example.com");
}

TEST_F(ServiceSettingsTest, AFifoAtThePathIsRefusedWithoutWaitingForAWriter) {
    std::filesystem::remove_all(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    std::optional<ServiceSettings::Identity> id = ReadWithin(std::chrono::seconds(5), path);
    ASSERT_TRUE(id) << "reading the settings waited on the FIFO";
    EXPECT_FALSE(id->usable());
    EXPECT_TRUE(log.Contains("not a regular file"));
    // The loopback certificate named by the settings is read the same way.
    const std::string cert = temp.File("cert.pem");
    ASSERT_EQ(mkfifo(cert.c_str(), 0600), 0);
    Write(R"({"identity": {"host": "127.0.0.1:9", "signingKey": ")" + std::string(kKey) +
          R"(", "loopbackCertificate": ")" + cert + R"("}})");
    id = ReadWithin(std::chrono::seconds(5), cert);
    ASSERT_TRUE(id) << "reading the certificate waited on the FIFO";
    EXPECT_TRUE(id->usable());
    EXPECT_TRUE(id->loopbackCertificatePem.empty());
}

}  // namespace
