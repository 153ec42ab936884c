#pragma once
// LoopbackServer: a small HTTP (or HTTPS) server on 127.0.0.1 for web and bundle tests. It
// listens on an ephemeral port, so tests run in parallel, and it never leaves the machine.
//
//   TestSupport::LoopbackServer server;
//   server.SetFile("/Config/Main.json", "{\"a\": 1}");
//   server.SetDelay("/slow.txt", 2000);          // answer after 2 s (cut short when stopped,
//                                                // or when the path's behaviours are cleared)
//   auto request = Engine::Web::Get(server.Url("/Config/Main.json"), 2);
//
// Files come from memory (SetFile) or from a folder (ServeFolder; paths with ".." are refused).
// Per-path behaviours, applied in this order: delay, hold, then one of status / redirect / HTML page
// / truncated body, else the file (404 when there is none). Every request is counted per path.
// POST requests are answered like GETs (the same files and behaviours); the last body and
// headers posted to each path are kept.
// The HTTPS variant uses a fresh self-signed certificate, which clients must refuse unless a
// test hands them certificatePem().
// Thread-safe; the server thread is stopped and joined by the destructor.
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/io/bytes.h"

namespace httplib {
class Server;
struct Request;
struct Response;
}  // namespace httplib

namespace TestSupport {

class LoopbackServer {
  public:
    enum class Scheme { Http, HttpsSelfSigned };
    explicit LoopbackServer(Scheme scheme = Scheme::Http);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return port_; }
    // "http://127.0.0.1:<port>" + path (path starts with '/').
    std::string Url(const std::string& path) const;

    void ServeFolder(const std::string& dir);
    void SetFile(const std::string& path, const std::string& body,
                 const std::string& contentType = "text/plain");
    void SetFile(const std::string& path, const Engine::Bytes& body,
                 const std::string& contentType = "application/octet-stream");
    void RemoveFile(const std::string& path);

    void SetDelay(const std::string& path, int milliseconds);
    void SetStatus(const std::string& path, int status);
    void SetRedirect(const std::string& path, const std::string& location, int status = 302);
    // 200 with an HTML page in place of the file (a captive portal, an error page).
    void SetHtml(const std::string& path);
    // Announces the whole file but sends only its first `bytes` bytes, then drops the connection.
    void SetTruncate(const std::string& path, size_t bytes);
    void ClearBehaviours(const std::string& path);
    // Requests to `path` wait (after their delay) until Release(path) or Stop: lets a test
    // decide the order in which answers go out.
    void Hold(const std::string& path);
    void Release(const std::string& path);

    int RequestCount(const std::string& path) const;
    // Blocks until `path` has been asked for `count` times (or `maxSeconds` passed: false).
    bool WaitForRequestCount(const std::string& path, int count, double maxSeconds = 10) const;
    int TotalRequests() const;
    // The last POST to `path`: its body, and one of its headers (name case-insensitive); "" when none.
    std::string PostedBody(const std::string& path) const;
    std::string PostedHeader(const std::string& path, const std::string& name) const;
    // The HTTPS variant's certificate (PEM); "" for plain HTTP.
    const std::string& certificatePem() const { return certificatePem_; }

    // Stops listening (later connections are refused); the destructor does it too.
    void Stop();

  private:
    struct File {
        std::string body;
        std::string contentType;
    };
    struct Behaviour {
        int delayMs = 0;
        int status = 0;
        std::string redirect;
        int redirectStatus = 302;
        bool html = false;
        long truncateAt = -1;
        bool held = false;
    };
    void Handle(const httplib::Request& req, httplib::Response& res);
    bool Lookup(const std::string& path, File& out) const;

    std::unique_ptr<httplib::Server> server_;
    std::thread thread_;
    int port_ = 0;
    std::string scheme_;
    mutable std::mutex mutex_;
    std::condition_variable stopped_;
    mutable std::condition_variable counted_;
    bool stopping_ = false;
    std::string folder_;
    std::map<std::string, File> files_;
    std::map<std::string, Behaviour> behaviours_;
    std::map<std::string, int> counts_;
    int total_ = 0;
    struct Posted {
        std::string body;
        std::map<std::string, std::string> headers;
    };
    std::map<std::string, Posted> posted_;
    std::string certificatePem_;
};

}  // namespace TestSupport
