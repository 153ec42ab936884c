#pragma once
// Web: GET requests on a background thread (libcurl), for config files, pictures and bundles,
// and POST requests with a body (a service's form).
//
//   auto request = Web::Get(url, 2.0);                  // 2 s for the whole transfer
//   co_await request;                                   // in a routine; resumes on the main thread
//   if (request->result() == WebResult::Success) Use(request->text());
//
//   auto picture = Web::GetAsset<Texture2D>(url, 5.0);  // body decoded by Resources' loader
//   auto bundle  = Web::GetAssetBundle(fileUrl, 2.0);   // body opened as an asset bundle
//   auto posted  = Web::Post(url, body, 20.0, {.headers = {{"Content-Type", "application/json"}}});
//
// Outcomes (result()):
//   Success          the whole body arrived (and, for decoded requests, decoded)
//   ConnectionError  no response: refused, unreachable, DNS, TLS, time-out, aborted, a body cut
//                    short, a refused redirect or file URL, the offline flag (Web::SetReachable)
//   ProtocolError    the server answered with status >= 400 (the body is kept)
//   DataError        the body arrived but could not be decoded as asked, or was larger than
//                    the request's limit (see maxBodyBytes below)
// Contract:
// - https verifies the peer's certificate and name. Redirects are followed (at most 5), each
//   address checked as it comes: https anywhere, plain http only to a loopback host
//   (localhost, 127.x.x.x, [::1]); any other hop ends the request as a ConnectionError. The
//   time-out covers every hop. Proxies from the environment are honoured except for loopback
//   addresses.
// - "file://" URLs are read from disk, and only inside Paths::packaged() and
//   Paths::persistent() (symlinks resolved); anything else is refused with a "Web: " line.
//   They work while offline (they are the game's own files); responseCode() stays 0.
// - timeoutSeconds bounds the whole transfer; 0 or less means none.
// - Completions (including decoding, which runs on a worker) are handed to the main thread
//   early in a later frame, in the order the transfers completed; a request fails "at once"
//   (isDone() on return) when offline or refused before it starts.
// - Every request has a reply size limit (maxBodyBytes: the last argument of Get, GetAsset,
//   GetAssetBundle, the field of WebPostOptions; kMaxBodyBytes when not given), chosen by the
//   caller to fit what it asks for. A reply that announces a larger Content-Length is refused
//   before its body is read; one that grows past the limit without announcing it is cut off.
//   Either ends as DataError ("the reply is larger than N bytes"), as does a file URL whose
//   file is larger.
// - Needs a running Runtime: the transfer thread belongs to it and ends with it.
// Main thread only, except progress() (any thread).
#include <functional>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>
#include <vector>

#include "engine/core/async_operation.h"
#include "engine/core/object.h"
#include "engine/io/bytes.h"

namespace Engine {

class AssetBundle;
class WebRequest;

enum class WebResult { InProgress, Success, ConnectionError, ProtocolError, DataError };
const char* ToString(WebResult result);

namespace detail {
struct WebPayload;
struct WebAccess;
}  // namespace detail

// What a POST sends besides its body.
struct WebPostOptions {
    std::vector<std::pair<std::string, std::string>> headers;  // name, value
    // Tests only: a PEM certificate trusted in place of the system's roots, honoured only when
    // the request goes to a loopback host (a test server with its own certificate). The name
    // is still checked. Empty: the system's roots, as for every other request.
    std::string loopbackTrustedCertificatePem;
    size_t maxBodyBytes = 0;  // the reply size limit; 0: Web::kMaxBodyBytes
};

class WebRequest : public AsyncOperation {
  public:
    WebRequest(std::string url, double timeoutSeconds);
    ~WebRequest() override;

    const std::string& url() const { return url_; }
    double timeoutSeconds() const { return timeout_; }
    // The largest reply body this request accepts (see the contract above).
    size_t maxBodyBytes() const { return maxBodyBytes_; }

    // InProgress until isDone().
    WebResult result() const { return result_; }
    bool succeeded() const { return result_ == WebResult::Success; }
    // The HTTP status (200, 404...); 0 without an HTTP response (connection errors, file URLs).
    long responseCode() const { return responseCode_; }
    // Why it failed ("HTTP 404", "Timeout was reached", "aborted"); "" on success.
    const std::string& error() const { return error_; }
    // The body as received (also for protocol and data errors); empty until done.
    const Bytes& bytes() const { return body_; }
    std::string text() const { return std::string(body_.begin(), body_.end()); }
    // For GetAsset<T>: the decoded asset; null unless Success.
    template <class T>
    std::shared_ptr<T> asset() const {
        return std::dynamic_pointer_cast<T>(asset_);
    }
    // For GetAssetBundle: the opened (and loaded) bundle; null unless Success.
    std::shared_ptr<AssetBundle> assetBundle() const { return bundle_; }

    // Stops the transfer. The request finishes at once with ConnectionError "aborted" (unless
    // it had finished already); its handler runs. Nothing of the transfer is delivered later.
    void Abort();
    bool aborted() const { return aborted_; }

    // Main thread: `handler` runs once when the request finishes, right after isDone() turns
    // true (at once when it is done already). An exception from it is caught and logged.
    void OnCompleted(std::function<void(WebRequest&)> handler);

  protected:
    // Called on the main thread when the request finishes (subclasses add their own fields).
    virtual void OnFinished() {}

  private:
    friend struct detail::WebAccess;
    void Complete(detail::WebPayload&& payload);

    std::string url_;
    double timeout_;
    size_t maxBodyBytes_;
    WebResult result_ = WebResult::InProgress;
    long responseCode_ = 0;
    std::string error_;
    Bytes body_;
    std::shared_ptr<Object> asset_;
    std::shared_ptr<AssetBundle> bundle_;
    std::function<void(WebRequest&)> handler_;
    bool aborted_ = false;
    bool finished_ = false;
    std::shared_ptr<void> transfer_;  // the transfer thread's handle, for Abort
    // A POST: its body and options (null for a GET).
    std::shared_ptr<const std::pair<std::string, WebPostOptions>> post_;
};

namespace Web {

// The reply size limit of a request that names none; a larger body ends as DataError.
inline constexpr size_t kMaxBodyBytes = 256u << 20;

std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds = 0,
                                size_t maxBodyBytes = kMaxBodyBytes);
// The body decoded as `type` by the loader Resources has for it (the URL's extension picks
// among the type's loaders). A body the loader cannot decode gives DataError.
std::shared_ptr<WebRequest> GetAssetOfType(const std::string& url, double timeoutSeconds,
                                           std::type_index type, size_t maxBodyBytes = kMaxBodyBytes);
template <class T>
std::shared_ptr<WebRequest> GetAsset(const std::string& url, double timeoutSeconds = 0,
                                     size_t maxBodyBytes = kMaxBodyBytes) {
    return GetAssetOfType(url, timeoutSeconds, typeid(T), maxBodyBytes);
}
// The body opened as an asset bundle and listed as loaded (see asset_bundle.h); a body that
// is not a bundle, or a bundle whose name is loaded already, gives DataError.
std::shared_ptr<WebRequest> GetAssetBundle(const std::string& url, double timeoutSeconds = 0,
                                           size_t maxBodyBytes = kMaxBodyBytes);

// A POST of `body` with `options`' headers. It follows no redirect (a 3xx answer ends it as a
// ConnectionError); everything else as for Get. Neither the body nor the headers are ever
// written to the log.
std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, double timeoutSeconds,
                                 WebPostOptions options = {});

// The offline switch (the game's "no network" checks; tests). While unreachable, network
// requests fail at once with ConnectionError; file URLs still work. Per Runtime; default true.
void SetReachable(bool reachable);
bool isReachable();

// True for the URLs Get would read from disk, i.e. "file://" inside the allowed folders.
bool IsAllowedFileUrl(const std::string& url);

// Blocks until at most `atMostPending` of the requests begun so far have not yet posted their
// completion to the main thread, or `maxSeconds` of real time passed (false then). For loading
// screens and tests; the posted requests finish in the next frame.
bool WaitForRequests(double maxSeconds = 60, int atMostPending = 0);
// Requests begun and not yet handed to the main thread.
int pendingCount();

}  // namespace Web

namespace detail {

// What a transfer produced, handed from the worker to the main thread.
struct WebPayload {
    WebResult result = WebResult::ConnectionError;
    long responseCode = 0;
    std::string error;
    Bytes body;
    std::shared_ptr<Object> asset;
    std::function<void(Object&)> finishAsset;  // the asset loader's main-thread step
    std::string assetPath;
    std::shared_ptr<AssetBundle> bundle;  // opened on the worker, listed on the main thread
};

// Runs on the I/O worker after a Success transfer (decoding, storing); may turn the payload
// into a DataError.
using WebProcessor = std::function<void(WebPayload&)>;

struct WebAccess {
    // Starts `request` (made by the caller, possibly a subclass) with `process`.
    static void Start(const std::shared_ptr<WebRequest>& request, WebProcessor process);
    // Finishes `request` on the main thread with `payload` (unless it finished already).
    static void Complete(WebRequest& request, WebPayload&& payload) { request.Complete(std::move(payload)); }
    // Before Start: the reply size limit (0 or more than kMaxBodyBytes: kMaxBodyBytes).
    static void SetMaxBodyBytes(WebRequest& request, size_t bytes) {
        request.maxBodyBytes_ = bytes == 0 || bytes > Web::kMaxBodyBytes ? Web::kMaxBodyBytes : bytes;
    }
    static void SetPost(WebRequest& request, std::string body, WebPostOptions options) {
        request.post_ = std::make_shared<const std::pair<std::string, WebPostOptions>>(std::move(body),
                                                                                       std::move(options));
    }
    static const std::shared_ptr<const std::pair<std::string, WebPostOptions>>& PostOf(const WebRequest& r) {
        return r.post_;
    }
};

}  // namespace detail
}  // namespace Engine
