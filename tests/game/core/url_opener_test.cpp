// Only https addresses and the fixed deep links reach the system's link handler.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/core/url_opener.h"
#include "engine/core/application.h"
#include "tests/support/engine_test.h"

namespace {

class UrlOpenerTest : public TestSupport::EngineTest {
  protected:
    // The handler records each address in `opened` instead of passing it on, so a test can see
    // exactly what the opener let through.
    UrlOpenerTest() {
        Engine::Application::SetUrlHandler([this](const std::string& url) { opened.push_back(url); });
    }
    // The handler captures `this`, so it must be cleared before `opened` is destroyed; left
    // installed, it would push into a dead vector on the next call.
    ~UrlOpenerTest() override { Engine::Application::SetUrlHandler(nullptr); }
    std::vector<std::string> opened;
};

TEST_F(UrlOpenerTest, AcceptsHttpsAndTheKnownDeepLinksOnly) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"https://example.com", true},
        {"https://example.com/privacy?lang=en#top", true},
        {"https://store.example.com:8443/app/id123", true},
        {"instagram://user?username=glimmer.deck_1", true},
        {"snssdk1128://user/profile/123456789", true},
        {"http://example.com", false},
        {"HTTPS://example.com", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/a b", false},
        {"https://example.com/\"onload", false},
        {"https://example.com\\@evil.com", false},
        {"https://-bad.com", false},
        {"https://example.com:99999", false},
        {"https://example.com/\n", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"market://details?id=x", false},
        {"intent://scan#Intent;end", false},
        {"instagram://user?username=", false},
        {"instagram://user?username=a&b=c", false},
        {"snssdk1128://user/profile/1;rm -rf", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(Core::UrlOpener::IsAllowed(c.url), c.allowed) << c.url;
}

TEST_F(UrlOpenerTest, OpenHandsOnlyAllowedAddressesToTheSystem) {
    EXPECT_TRUE(Core::UrlOpener::Open("https://example.com/terms"));
    EXPECT_FALSE(Core::UrlOpener::Open("javascript:alert(1)"));
    // Comparing the whole vector shows that the accepted address arrived once and unchanged, and
    // that the refused one never arrived.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/terms"}));
    EXPECT_TRUE(log.Contains("refusing to open 'javascript:alert(1)'"));
}

TEST_F(UrlOpenerTest, WithoutAHandlerTheAddressIsOnlyLogged) {
    Engine::Application::SetUrlHandler(nullptr);
    // True here means that the address passed the check, not that something opened it.
    EXPECT_TRUE(Core::UrlOpener::Open("https://example.com"));
    EXPECT_TRUE(log.Contains("no link handler"));
}

}  // namespace
