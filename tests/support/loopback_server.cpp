/*
 * Runs an HTTP or HTTPS server on its own thread and answers from state the test may change
 * meanwhile. GET and POST both end in Handle, which counts the request, waits out a delay or hold,
 * then picks the answer. One mutex guards the files, behaviours, counts and kept posts; stopped_
 * wakes waiting requests, counted_ wakes a test waiting for a count. Stopping has to wake the
 * waiting requests before it joins the thread.
 */
#include "tests/support/loopback_server.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <strings.h>
#include <stdexcept>

namespace TestSupport {
namespace {

// Checks a path before it is appended to the served folder: "/a/b.txt" passes, "/a/../b" and
// "/a//b" do not. A backslash is refused outright because the split below only knows '/'.
bool SafeRequestPath(const std::string& path) {
    if (path.empty() || path[0] != '/' || path.find('\\') != std::string::npos) return false;
    std::stringstream s(path.substr(1));
    std::string element;
    while (std::getline(s, element, '/'))
        if (element.empty() || element == "." || element == "..") return false;
    return true;
}

// A throwaway key and a self-signed certificate for 127.0.0.1 (its name and its address): no
// client trusts it unless a test hands it the certificate.
struct SelfSigned {
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    SelfSigned() {
        EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr);
        if (!ctx || EVP_PKEY_keygen_init(ctx) <= 0 || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx, 2048) <= 0 ||
            EVP_PKEY_keygen(ctx, &key) <= 0)
            throw std::runtime_error("cannot make a test key");
        EVP_PKEY_CTX_free(ctx);
        cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour before now to an hour after, so a certificate used in the very second
        // it was made is not refused as not yet valid.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer equals subject, which makes it self-issued. The call copies the name, so the CN
        // has to be in it by now.
        X509_set_issuer_name(cert, name);
        // The field counts from zero: 2 means X.509 v3, the version that allows extensions.
        X509_set_version(cert, 2);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // Clients connecting to an IP address match it against an IP entry here, not just against
        // the CN.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
            // The certificate takes a copy, so the extension is freed right after.
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes last because the signature covers all the fields set above.
        if (X509_sign(cert, key, EVP_sha256()) <= 0)
            throw std::runtime_error("cannot sign a test certificate");
    }
    ~SelfSigned() {
        X509_free(cert);
        EVP_PKEY_free(key);
    }
};

}  // namespace

LoopbackServer::LoopbackServer(Scheme scheme) {
    if (scheme == Scheme::HttpsSelfSigned) {
        SelfSigned tls;
        server_ = std::make_unique<httplib::SSLServer>(tls.cert, tls.key);  // the server keeps its own copies
        BIO* pem = BIO_new(BIO_s_mem());
        if (pem && PEM_write_bio_X509(pem, tls.cert) == 1) {
            char* data = nullptr;
            // This pointer leads into the BIO's own memory, so the text must be copied before the
            // BIO is freed.
            long size = BIO_get_mem_data(pem, &data);
            certificatePem_.assign(data, static_cast<size_t>(size));
        }
        BIO_free(pem);
        scheme_ = "https";
    } else {
        server_ = std::make_unique<httplib::Server>();
        scheme_ = "http";
    }
    // A short limit, so that an idle kept-open connection does not occupy a worker for long.
    server_->set_keep_alive_timeout(1);
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) { Handle(req, res); });
    server_->Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
        {
            // The post is stored before Handle counts it, so once WaitForRequestCount reports the
            // request, PostedBody already has its body. The inner block ends the lock first, as
            // Handle takes the same mutex.
            std::lock_guard lock(mutex_);
            Posted& p = posted_[req.path];
            p.body = req.body;
            // Drops the previous post's headers, which would otherwise show through where this one
            // lacks them.
            p.headers.clear();
            for (const auto& [name, value] : req.headers) p.headers[name] = value;
        }
        Handle(req, res);
    });
    // The system picks a free port. Binding before the thread starts means Url has the real port
    // once the constructor returns.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("the loopback server cannot bind a port");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    // A stop before the listen loop runs would be lost (and the join would never return).
    for (int i = 0; i < 10000 && !server_->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!server_->is_running()) throw std::runtime_error("the loopback server did not start");
}

LoopbackServer::~LoopbackServer() {
    Stop();
}

void LoopbackServer::Stop() {
    {
        std::lock_guard lock(mutex_);
        // Set under the lock, so a request that has just tested the flag but not yet gone to sleep
        // cannot miss the wake-up.
        stopping_ = true;
    }
    // Must come before the join: a held request waits without a time limit and would keep the
    // server thread from ending.
    stopped_.notify_all();
    if (server_) server_->stop();
    // The test makes this safe to repeat, as when a test calls Stop and the destructor calls it
    // again.
    if (thread_.joinable()) thread_.join();
}

std::string LoopbackServer::Url(const std::string& path) const {
    return scheme_ + "://127.0.0.1:" + std::to_string(port_) + path;
}

void LoopbackServer::ServeFolder(const std::string& dir) {
    std::lock_guard lock(mutex_);
    folder_ = dir;
}

void LoopbackServer::SetFile(const std::string& path, const std::string& body,
                             const std::string& contentType) {
    std::lock_guard lock(mutex_);
    files_[path] = {body, contentType};
}

void LoopbackServer::SetFile(const std::string& path, const Engine::Bytes& body,
                             const std::string& contentType) {
    SetFile(path, std::string(body.begin(), body.end()), contentType);
}

void LoopbackServer::RemoveFile(const std::string& path) {
    std::lock_guard lock(mutex_);
    files_.erase(path);
}

void LoopbackServer::SetDelay(const std::string& path, int milliseconds) {
    std::lock_guard lock(mutex_);
    // Indexing creates the entry with defaults when there is none, so the setters for one path add
    // up: a delay and a status can both apply.
    behaviours_[path].delayMs = milliseconds;
}

void LoopbackServer::SetStatus(const std::string& path, int status) {
    std::lock_guard lock(mutex_);
    behaviours_[path].status = status;
}

void LoopbackServer::SetRedirect(const std::string& path, const std::string& location, int status) {
    std::lock_guard lock(mutex_);
    behaviours_[path].redirect = location;
    behaviours_[path].redirectStatus = status;
}

void LoopbackServer::SetHtml(const std::string& path) {
    std::lock_guard lock(mutex_);
    behaviours_[path].html = true;
}

void LoopbackServer::SetTruncate(const std::string& path, size_t bytes) {
    std::lock_guard lock(mutex_);
    // Stored signed because -1 stands for no cut, while 0 is a real one: announce the file and
    // send nothing.
    behaviours_[path].truncateAt = static_cast<long>(bytes);
}

void LoopbackServer::Hold(const std::string& path) {
    std::lock_guard lock(mutex_);
    behaviours_[path].held = true;
}

void LoopbackServer::Release(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        behaviours_[path].held = false;
    }
    // Requests on all paths share this condition variable, so wake them all; each rechecks its own
    // path and the others go back to waiting.
    stopped_.notify_all();
}

void LoopbackServer::ClearBehaviours(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        behaviours_.erase(path);
    }
    stopped_.notify_all();
}

int LoopbackServer::RequestCount(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = counts_.find(path);
    return it == counts_.end() ? 0 : it->second;
}

bool LoopbackServer::WaitForRequestCount(const std::string& path, int count, double maxSeconds) const {
    std::unique_lock lock(mutex_);
    // The condition is tested before sleeping, so a count already reached returns at once. Counts
    // run from the server's start, not from this call: after two requests, wait for 3 to see the
    // next.
    return counted_.wait_for(lock, std::chrono::duration<double>(maxSeconds), [&] {
        auto it = counts_.find(path);
        return it != counts_.end() && it->second >= count;
    });
}

std::string LoopbackServer::PostedBody(const std::string& path) const {
    std::lock_guard lock(mutex_);
    auto it = posted_.find(path);
    return it == posted_.end() ? "" : it->second.body;
}

std::string LoopbackServer::PostedHeader(const std::string& path, const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = posted_.find(path);
    if (it == posted_.end()) return "";
    // The map's order is case-sensitive, so a scan is needed to find "content-type" under
    // "Content-Type".
    for (const auto& [n, v] : it->second.headers)
        if (strcasecmp(n.c_str(), name.c_str()) == 0) return v;
    return "";
}

int LoopbackServer::TotalRequests() const {
    std::lock_guard lock(mutex_);
    return total_;
}

// The caller must hold mutex_; Handle does. A file set in memory wins over one of the same path in
// the folder.
bool LoopbackServer::Lookup(const std::string& path, File& out) const {
    if (auto it = files_.find(path); it != files_.end()) {
        out = it->second;
        return true;
    }
    if (folder_.empty() || !SafeRequestPath(path)) return false;
    std::ifstream in(folder_ + path, std::ios::binary);
    if (!in) return false;
    std::ostringstream s;
    s << in.rdbuf();
    out = {s.str(), "application/octet-stream"};
    return true;
}

void LoopbackServer::Handle(const httplib::Request& req, httplib::Response& res) {
    Behaviour b;
    File file;
    bool found = false;
    {
        std::unique_lock lock(mutex_);
        ++counts_[req.path];
        ++total_;
        // Announced before any waiting, so a test can Hold a path, wait until its request has
        // arrived, and only then Release it.
        counted_.notify_all();
        if (auto it = behaviours_.find(req.path); it != behaviours_.end()) b = it->second;
        // A stop, or the path's behaviours cleared, cuts the wait short: no test waits on a slow
        // path at exit, and a mended path answers at once.
        if (b.delayMs > 0)
            stopped_.wait_for(lock, std::chrono::milliseconds(b.delayMs), [&] {
                // Looked up afresh on each wake-up: the wait gives up the lock, and
                // ClearBehaviours may have erased the entry meanwhile.
                auto it = behaviours_.find(req.path);
                return stopping_ || it == behaviours_.end() || it->second.delayMs == 0;
            });
        // Reads the live entry rather than the copy in b, so a Hold set during the delay still
        // takes effect.
        stopped_.wait(lock, [&] {
            auto it = behaviours_.find(req.path);
            return stopping_ || it == behaviours_.end() || !it->second.held;
        });
        if (stopping_) {
            res.status = 503;
            return;
        }
        if (auto it = behaviours_.find(req.path); it != behaviours_.end()) b = it->second;
        found = Lookup(req.path, file);
    }
    if (b.status) {
        res.status = b.status;
        res.set_content("status " + std::to_string(b.status), "text/plain");
        return;
    }
    if (!b.redirect.empty()) {
        res.set_redirect(b.redirect, b.redirectStatus);
        return;
    }
    if (b.html) {
        res.set_content(
            "<!DOCTYPE html><html><head><title>Sign in</title></head><body>Please sign in.</body></html>",
            "text/html");
        return;
    }
    if (!found) {
        res.status = 404;
        res.set_content("not found", "text/plain");
        return;
    }
    if (b.truncateAt >= 0) {
        // The provider runs after Handle has returned and file is gone, so it shares ownership of
        // the body.
        auto body = std::make_shared<std::string>(std::move(file.body));
        // With a 10-byte body and a cut at 4, the length announced is 10 but 4 bytes go out. A cut
        // past the end is limited to the body's size.
        size_t cut = std::min(body->size(), static_cast<size_t>(b.truncateAt));
        res.set_content_provider(body->size(), file.contentType,
                                 [body, cut](size_t offset, size_t, httplib::DataSink& sink) {
                                     if (offset < cut) sink.write(body->data() + offset, cut - offset);
                                     return false;  // drop the connection with the rest unsent
                                 });
        return;
    }
    res.set_content(file.body, file.contentType);
}

}  // namespace TestSupport
