/*
 * Keeps the start-up settings in one static record and turns the asset server's host into a base
 * URL. The setters overwrite plain strings, but a host must pass ValidHost before it is stored, so
 * AssetServerUrl can join it to a scheme and path without checking again. HostName, which cuts off
 * the port, serves both that check and the loopback test that picks the scheme. The channel tests
 * compare the current channel text at each call, so their answers follow SetChannelMacro.
 */
#include "game/core/app_const.h"

#include <cctype>

#include "game/core/common_utils.h"
#include "game/core/str_const.h"
#include "engine/core/log.h"

namespace VivoZa::Scripts {
namespace {
struct Values {
    std::string adPosConfigName = "AdPosConfig.json";
    std::string channelMacro = "Android";
    std::string shuShuId;
    std::string reYunId;
    std::optional<std::string> assetServerHost;
};
// Built on first use, so a call from another file's static initialiser already finds the defaults.
// The getters hand out references into this record: a later setter changes what such a reference
// reads.
Values& V() {
    static Values values;
    return values;
}

// The host part without an optional ":port" ("[::1]:8080" -> "[::1]", "a.b:80" -> "a.b").
std::string HostName(const std::string& host) {
    // The colons inside a bracketed address are not port separators, hence the separate branch.
    // Without a closing bracket the whole text comes back, and ValidHost then refuses it.
    if (!host.empty() && host.front() == '[') {
        size_t close = host.find(']');
        return close == std::string::npos ? host : host.substr(0, close + 1);
    }
    // Only the last colon is cut: "a:b:80" gives "a:b", whose remaining colon fails ValidHost's
    // character check.
    size_t colon = host.rfind(':');
    return colon == std::string::npos ? host : host.substr(0, colon);
}

bool ValidPort(const std::string& port) {
    // Five digits at most keep std::stoi within int; "65536" gets past this line and is refused by
    // the range below.
    if (port.empty() || port.size() > 5) return false;
    for (char c : port)
        if (c < '0' || c > '9') return false;
    int value = std::stoi(port);
    return value >= 1 && value <= 65535;
}

// A host name, an IPv4 address or a bracketed IPv6 address, with an optional port: never a
// path, query, user part or anything that could change what the request addresses.
bool ValidHost(const std::string& host) {
    if (host.empty() || host.size() > 253) return false;
    std::string name = HostName(host);
    // What follows the name must be nothing or ":port"; for "[::1]x" the rest is "x" and the host
    // is refused.
    std::string rest = host.substr(name.size());
    if (!rest.empty() && (rest[0] != ':' || !ValidPort(rest.substr(1)))) return false;
    if (name.empty()) return false;
    if (name.front() == '[') {
        // The shortest bracketed form let through is "[::]", four characters.
        if (name.size() < 4 || name.back() != ']') return false;
        for (size_t i = 1; i + 1 < name.size(); ++i) {
            char c = name[i];
            if (!std::isxdigit(static_cast<unsigned char>(c)) && c != ':' && c != '.') return false;
        }
        return true;
    }
    if (name.front() == '.' || name.front() == '-' || name.back() == '-') return false;
    // This also keeps out "/", "?" and "@". The cast is needed because isalnum is undefined for
    // negative char values.
    for (char c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-') return false;
    return true;
}
}  // namespace

const std::string& AppConst::AdPosConfigName() {
    return V().adPosConfigName;
}
void AppConst::SetAdPosConfigName(std::string name) {
    V().adPosConfigName = std::move(name);
}
const std::string& AppConst::ChannelMacro() {
    return V().channelMacro;
}
void AppConst::SetChannelMacro(std::string channel) {
    V().channelMacro = std::move(channel);
}
const std::string& AppConst::ShuShuId() {
    return V().shuShuId;
}
void AppConst::SetShuShuId(std::string id) {
    V().shuShuId = std::move(id);
}
const std::string& AppConst::ReYunId() {
    return V().reYunId;
}
void AppConst::SetReYunId(std::string id) {
    V().reYunId = std::move(id);
}

bool AppConst::IsLoopbackHost(const std::string& host) {
    std::string name = HostName(host);
    for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (name == "localhost" || name == "[::1]") return true;
    // 127.0.0.0/8, written as four decimal parts.
    if (name.rfind("127.", 0) != 0) return false;
    int parts = 2;  // "127" was the first; we are in the second
    int digits = 0;
    for (size_t i = 4; i < name.size(); ++i) {
        if (name[i] == '.') {
            if (digits == 0) return false;
            ++parts;
            digits = 0;
        } else if (name[i] >= '0' && name[i] <= '9') {
            if (++digits > 3) return false;
        } else {
            return false;
        }
    }
    // The digit test refuses a trailing dot: "127.0.0." reaches four parts, but the last one is
    // empty.
    return parts == 4 && digits > 0;
}

// A refused host leaves the one set before in place; a caller that wants none after a failure must
// clear first.
bool AppConst::SetAssetServerHost(const std::string& host) {
    if (!ValidHost(host)) {
        Engine::Log::Error("AppConst", Engine::Log::Cat("refusing asset server host '", host, "'"));
        return false;
    }
    V().assetServerHost = host;
    return true;
}

void AppConst::ClearAssetServerHost() {
    V().assetServerHost.reset();
}

const std::optional<std::string>& AppConst::assetServerHost() {
    return V().assetServerHost;
}

std::optional<std::string> AppConst::AssetServerUrl() {
    const auto& host = V().assetServerHost;
    if (!host) return std::nullopt;
    const char* scheme = IsLoopbackHost(*host) ? "http://" : "https://";
    return std::string(scheme) + *host + AssetServerPath;
}

std::string AppConst::CurVersion() {
    return ZorbSDK::CommonUtils::GetVerName();
}

bool AppConst::IsAndroid() {
    return ChannelMacro() == StrConst::Android;
}
bool AppConst::IsAndroidEcpm() {
    return ChannelMacro() == StrConst::AndroidEcpm;
}
bool AppConst::IsAndroidYingYong() {
    return ChannelMacro() == StrConst::AndroidYingYong;
}
bool AppConst::IsGoogleAndroid() {
    return ChannelMacro() == StrConst::GoogleAndroid;
}
bool AppConst::IsHaiWaiHuaWei() {
    return ChannelMacro() == StrConst::HaiWaiHuaWei;
}
bool AppConst::IsHaiWaiIOS() {
    return ChannelMacro() == StrConst::HaiWaiIOS;
}
bool AppConst::IsIOS() {
    return ChannelMacro() == StrConst::iOS;
}

void AppConst::ResetForTests() {
    // Replacing the whole record also resets any field added to Values later.
    V() = Values{};
}

}  // namespace VivoZa::Scripts
