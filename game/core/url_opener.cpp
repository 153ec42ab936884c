#include "game/core/url_opener.h"

#include <string>

#include "engine/core/application.h"
#include "engine/core/log.h"

namespace Core {
namespace {

bool IsAlnum(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

bool SafeTail(std::string_view s) {
    for (char c : s) {
        auto u = static_cast<unsigned char>(c);
        if (u <= 0x20 || u >= 0x7f) return false;  // controls, space, DEL and non-ASCII (percent-encode them)
        if (c == '"' || c == '\'' || c == '<' || c == '>' || c == '\\' || c == '`') return false;
    }
    return true;
}

bool WebAllowed(std::string_view url, std::string_view scheme) {
    if (url.substr(0, scheme.size()) != scheme) return false;
    std::string_view rest = url.substr(scheme.size());
    size_t end = rest.find_first_of("/?#");
    std::string_view authority = rest.substr(0, end);
    std::string_view tail = end == std::string_view::npos ? std::string_view() : rest.substr(end);
    size_t colon = authority.find(':');
    std::string_view host = authority.substr(0, colon);
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
        if (!IsAlnum(c) && c != '.' && c != '-') return false;
    if (colon != std::string_view::npos) {
        std::string_view port = authority.substr(colon + 1);
        // Five digits at most keep value within 99999, so the sum cannot overflow before the range
        // test.
        if (port.empty() || port.size() > 5) return false;
        long value = 0;
        for (char c : port) {
            if (c < '0' || c > '9') return false;
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) return false;
    }
    return SafeTail(tail);
}

bool DeepLinkAllowed(std::string_view url) {
    for (std::string_view prefix : UrlOpener::kDeepLinkPrefixes) {
        if (url.substr(0, prefix.size()) != prefix) continue;
        std::string_view handle = url.substr(prefix.size());
        if (handle.empty()) return false;
        // Refusing '&', '/', '?' and '%' keeps the handle from adding parameters or path steps to
        // the fixed prefix.
        for (char c : handle)
            if (!IsAlnum(c) && c != '.' && c != '_' && c != '-') return false;
        return true;
    }
    return false;
}

}  // namespace

bool UrlOpener::IsAllowed(std::string_view url) {
    return WebAllowed(url, "https://") || DeepLinkAllowed(url);
}

bool UrlOpener::IsWebPage(std::string_view url) {
    return WebAllowed(url, "https://") || WebAllowed(url, "http://");
}

bool UrlOpener::Open(const std::string& url) {
    return Hand(url, IsAllowed(url));
}

bool UrlOpener::OpenWebPage(const std::string& url) {
    return Hand(url, IsWebPage(url));
}

bool UrlOpener::Hand(const std::string& url, bool allowed) {
    if (!allowed) {
        // The log gets at most 200 bytes, with control and non-ASCII bytes shown as '?', so a
        // refused address cannot break the log line.
        std::string shown = url.substr(0, 200);
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7f) c = '?';
        Engine::Log::Error("UrlOpener", Engine::Log::Cat("refusing to open '", shown, "'"));
        return false;
    }
    Engine::Application::OpenURL(url);
    return true;
}

}  // namespace Core
