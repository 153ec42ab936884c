/*
 * Reads optional service values from a JSON file and hands on just those that pass their checks. A
 * read goes from Path through ReadSmall, which caps the size, to ReadPart, which parses the text
 * and picks one named object. Nothing is cached, so each read opens the file again and sees a
 * changed path or content. Problems end in a warning and an empty value, so callers test for
 * emptiness.
 */
#include "game/services/service_settings.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "engine/core/log.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"

namespace ServiceSettings {
namespace {

constexpr const char* kModule = "ServiceSettings";
constexpr size_t kMaxFileBytes = 64 * 1024;

// A function-local static is built at first use, so SetPath works even when called during another
// file's static initialisation.
std::string& CustomPath() {
    static std::string path;
    return path;
}

std::string DefaultPath() {
    // A variable that is set but empty counts as unset. With XDG_CONFIG_HOME=/tmp/c the result is
    // /tmp/c/glimmerdeck/services.json; with neither variable it is "", which ReadSmall takes as
    // no file.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg)
        return std::string(xdg) + "/glimmerdeck/services.json";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.config/glimmerdeck/services.json";
    return "";
}

// The text of a small regular file; "" with `found` false when there is none. A FIFO or a
// device is refused without waiting on it, and so is a file larger than the cap.
std::string ReadSmall(const std::string& path, bool& found) {
    found = false;
    if (path.empty()) return "";
    Engine::FileSystem::ReadResult read = Engine::FileSystem::ReadAtMost(path, kMaxFileBytes);
    // A missing file is normal and stays silent; the other read errors are logged.
    if (read.missing()) return "";
    if (!read.ok()) {
        Engine::Log::Warning(kModule,
                             Engine::Log::Cat("'", path, "' cannot be read (", read.error, "): ignored"));
        return "";
    }
    found = true;
    return read.text();
}

// The object `part` of the settings file; null when there is none.
Engine::Json::Value ReadPart(const char* part) {
    bool found = false;
    const std::string path = Path();
    const std::string text = ReadSmall(path, found);
    // `found`, not an empty text, decides here: an empty file that exists goes on to the parser
    // and is reported as no JSON object.
    if (!found) return nullptr;
    // The shared reader refuses a document nested past its limit before building it.
    Engine::Json::Value doc;
    if (!Engine::Json::ParseText(text, doc) || !doc.is_object()) {
        Engine::Log::Warning(kModule, Engine::Log::Cat("'", path, "' is not a JSON object: ignored"));
        return nullptr;
    }
    auto it = doc.find(part);
    // A missing part is silent too, since each part is optional.
    if (it == doc.end() || !it->is_object()) return nullptr;
    return *it;
}

std::string String(const Engine::Json::Value& part, const char* key) {
    auto it = part.find(key);
    return it != part.end() && it->is_string() ? it->get<std::string>() : "";
}

}  // namespace

void SetPath(const std::string& path) {
    CustomPath() = path;
}

std::string Path() {
    return CustomPath().empty() ? DefaultPath() : CustomPath();
}

bool IsSigningKeyForm(const std::string& key) {
    if (key.size() != 32) return false;
    for (char c : key)
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    return true;
}

bool IsHostForm(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    size_t i = 0;
    if (host[0] == '[') {
        // Brackets let an IPv6 address hold colons without being taken for a port. `close < 2`
        // refuses "[]"; for "[::1]:9" close is 4 and the port check starts at index 5.
        size_t close = host.find(']');
        if (close == std::string::npos || close < 2) return false;
        for (size_t k = 1; k < close; ++k) {
            char c = host[k];
            if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
        }
        i = close + 1;
    } else {
        for (; i < host.size() && host[i] != ':'; ++i) {
            char c = host[i];
            // The cast matters: passing a negative char to isalnum is undefined behaviour.
            if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
        }
        if (i == 0) return false;
    }
    if (i == host.size()) return true;
    if (host[i] != ':' || i + 1 == host.size() || host.size() - i - 1 > 5) return false;
    for (size_t k = i + 1; k < host.size(); ++k)
        if (!std::isdigit(static_cast<unsigned char>(host[k]))) return false;
    return std::atoi(host.c_str() + i + 1) <= 65535;
}

// Expects a host that passed IsHostForm. The port is cut off first, then "localhost", "::1" and
// the whole 127.x.x.x range match, in these spellings.
bool IsLoopbackHost(const std::string& hostWithPort) {
    std::string host = hostWithPort;
    if (!host.empty() && host[0] == '[') {
        host = host.substr(1, host.find(']') - 1);
        return host == "::1";
    }
    host = host.substr(0, host.find(':'));
    if (host == "localhost") return true;
    int a = 0, b = 0, c = 0, d = 0;
    char tail = 0;
    return std::sscanf(host.c_str(), "%d.%d.%d.%d%c", &a, &b, &c, &d, &tail) == 4 && a == 127 && b >= 0 &&
           b <= 255 && c >= 0 && c <= 255 && d >= 0 && d <= 255;
}

Identity ReadIdentity() {
    Identity out;
    Engine::Json::Value part = ReadPart("identity");
    if (part.is_null()) return out;
    const std::string host = String(part, "host");
    if (IsHostForm(host))
        out.host = host;
    else if (!host.empty())
        Engine::Log::Warning(kModule, "identity.host is not a host name with an optional port: ignored");
    const std::string key = String(part, "signingKey");
    if (IsSigningKeyForm(key))
        out.signingKey = key;
    else if (!key.empty())
        Engine::Log::Warning(kModule, "identity.signingKey is not 32 lower-case hexadecimal digits: ignored");
    // Judged from the accepted host, so a refused or absent one leaves both loopback options off.
    const bool loopback = !out.host.empty() && IsLoopbackHost(out.host);
    auto allow = part.find("allowLoopbackHttp");
    // Only a JSON boolean counts; the string "true" leaves this false.
    out.allowLoopbackHttp = loopback && allow != part.end() && allow->is_boolean() && allow->get<bool>();
    const std::string cert = String(part, "loopbackCertificate");
    if (loopback && !cert.empty()) {
        bool found = false;
        out.loopbackCertificatePem = ReadSmall(cert, found);
        if (!found) Engine::Log::Warning(kModule, "identity.loopbackCertificate cannot be read: ignored");
    }
    return out;
}

AnalyticsSample ReadAnalyticsSample() {
    AnalyticsSample out;
    Engine::Json::Value part = ReadPart("analyticsSample");
    if (part.is_null()) return out;
    // These strings get no form check; a missing or non-string value reads as "".
    out.appId = String(part, "appId");
    out.serverUrl = String(part, "serverUrl");
    out.attributionKey = String(part, "attributionKey");
    out.eventToken = String(part, "eventToken");
    out.revenueToken = String(part, "revenueToken");
    return out;
}

}  // namespace ServiceSettings
