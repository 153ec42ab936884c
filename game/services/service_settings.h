#pragma once
// ServiceSettings: the services' values that are not part of the game's source or package —
// the identity service's host and signing key, the SDK sample's test credentials. They live
// in a JSON settings file outside the tree, by default $XDG_CONFIG_HOME/glimmerdeck/services.json
// (~/.config/glimmerdeck/services.json), read when asked for:
//
//   { "identity": { "host": "id.example.com", "signingKey": "<32 lower-case hex digits>",
//                   "allowLoopbackHttp": false, "loopbackCertificate": "" },
//     "analyticsSample": { "appId": "", "serverUrl": "", "attributionKey": "", "eventToken": "",
//                          "revenueToken": "" } }
//
// Identity:
//   host                 a host name or address with an optional port ("h", "h:8443", "[::1]:9");
//                        anything else (a scheme, a path, credentials) is refused
//   signingKey           checked for its form (32 lower-case hexadecimal digits); a key of
//                        another form counts as none. Never logged, shown or sent.
//   allowLoopbackHttp    tests only: plain http, honoured only for a loopback host
//   loopbackCertificate  tests only: a PEM file trusted for a loopback host (a test server)
// A missing file, a file that is not such JSON (or nests deeper than the JSON reader's limit),
// a file larger than 64 KiB, a path that is no regular file (a FIFO is never waited on), or a
// missing part reads as empty settings (a log line names the file and what was wrong, never a
// value). Main thread only.
#include <string>

namespace ServiceSettings {

struct Identity {
    std::string host;
    std::string signingKey;
    bool allowLoopbackHttp = false;
    std::string loopbackCertificatePem;  // the file's text, when its host is a loopback host
    // Both the host and the key are usable.
    bool usable() const { return !host.empty() && !signingKey.empty(); }
};

struct AnalyticsSample {
    std::string appId, serverUrl, attributionKey, eventToken, revenueToken;
};

// The settings file in use; SetPath("") restores the default.
void SetPath(const std::string& path);
std::string Path();

Identity ReadIdentity();
AnalyticsSample ReadAnalyticsSample();

bool IsSigningKeyForm(const std::string& key);
bool IsHostForm(const std::string& host);
bool IsLoopbackHost(const std::string& hostWithPort);

}  // namespace ServiceSettings
