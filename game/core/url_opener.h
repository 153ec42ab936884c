#pragma once
// Core::UrlOpener: the one way the game opens an address outside itself (a store page, a
// privacy page, an official account in its app). Addresses come from configuration files and
// the host, so only these forms pass:
//   - "https://" + a host name (letters, digits, '.', '-', an optional ":port" of 1..65535) and then
//     nothing, or '/', '?' or '#' and any printable text without spaces, quotes, '<', '>',
//     '\' or '`';
//   - one of the fixed deep-link prefixes below + a handle of letters, digits, '.', '_', '-'.
// Anything else is refused with a log line and never reaches the system. Accepted addresses go
// to Engine::Application::OpenURL (the platform's link handler; never a shell).
// OpenWebPage is for pages the host names (the privacy policy, the terms of use): the same rules
// for "https://" or "http://" addresses, and no deep links.
#include <array>
#include <string>
#include <string_view>

namespace Core {

class UrlOpener {
  public:
    static constexpr std::array<std::string_view, 2> kDeepLinkPrefixes{"instagram://user?username=",
                                                                       "snssdk1128://user/profile/"};
    static bool IsAllowed(std::string_view url);
    static bool IsWebPage(std::string_view url);
    // True when the address was handed to the system.
    static bool Open(const std::string& url);
    static bool OpenWebPage(const std::string& url);

  private:
    static bool Hand(const std::string& url, bool allowed);
};

}  // namespace Core
