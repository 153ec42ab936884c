/*
 * Fetches http, https and local file URLs in the background and completes the requests on the main
 * thread. Start checks the URL, then sends a file to the I/O worker and a network request to the
 * single curl thread. Both routes meet in ProcessAndComplete on the worker, which decodes the body
 * and posts the payload to WebRequest::Complete. Refusals and aborts complete at once in the
 * caller instead. A shared Pending count covers work from before it is queued until its result is
 * posted. The size limit and POST data must be set before Start, because other threads read them.
 */
#include "engine/io/web.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/content_source.h"
#include "engine/io/file_system.h"
#include "engine/io/io_worker.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"

namespace Engine {

const char* ToString(WebResult result) {
    switch (result) {
        case WebResult::InProgress:
            return "InProgress";
        case WebResult::Success:
            return "Success";
        case WebResult::ConnectionError:
            return "ConnectionError";
        case WebResult::ProtocolError:
            return "ProtocolError";
        case WebResult::DataError:
            return "DataError";
    }
    // Reached only by a value outside the enum; the switch has no default, so a compiler can warn
    // when a new result lacks a case.
    return "?";
}

namespace {

using detail::WebPayload;
using detail::WebProcessor;

// Shared by a WebRequest, which sets it in Abort, and its Transfer, which the curl thread polls.
// It is atomic because no lock covers it.
struct AbortFlag {
    std::atomic<bool> set{false};
};

// Requests begun and not yet handed to the main thread. Shared with queued jobs, which may
// outlive the web service while the runtime shuts down.
struct Pending {
    std::mutex mutex;
    std::condition_variable changed;
    // Guarded by mutex. Add must come before the work is queued, or a quick job could call Done
    // first and take the count below zero.
    int count = 0;
    void Add() {
        std::lock_guard lock(mutex);
        ++count;
    }
    void Done() {
        {
            std::lock_guard lock(mutex);
            --count;
        }
        // Notified after the lock is released, so a woken waiter does not run straight into a held
        // mutex.
        changed.notify_all();
    }
};

// On the I/O worker: processes a received body and hands the result to the main thread. A
// processor that throws turns the result into a data error.
void ProcessAndComplete(IoWorker& io, Pending& pending, const std::shared_ptr<WebRequest>& request,
                        const std::shared_ptr<WebPayload>& payload, const WebProcessor& process) {
    // A failed transfer skips the processor, so the first error stays the one reported. An empty
    // processor, as Get and Post pass, leaves the body as received.
    if (payload->result == WebResult::Success && process) {
        try {
            process(*payload);
        } catch (const std::exception& e) {
            payload->result = WebResult::DataError;
            payload->error = Log::Cat("processing the body threw: ", e.what());
        }
    }
    // Posted before Done: once a waiter sees the count drop, the completion is already in the main
    // thread's queue. The captured request keeps the object alive until then.
    io.PostToMain([request, payload] { detail::WebAccess::Complete(*request, std::move(*payload)); });
    pending.Done();
}

// Hands a finished transfer to the I/O worker (processing), then to the main thread. Every
// completion takes this one path, so the main thread sees them in completion order.
void Deliver(IoWorker& io, const std::shared_ptr<Pending>& pending, std::shared_ptr<WebRequest> request,
             std::shared_ptr<WebPayload> payload, WebProcessor process) {
    // The pending count is captured as a shared pointer because the job may run after the web
    // service is gone; request, payload and processor move into the job.
    io.Post([&io, pending, request = std::move(request), payload = std::move(payload),
             process = std::move(process)] { ProcessAndComplete(io, *pending, request, payload, process); });
}

// The URL without its query and fragment, for log lines (a query may carry a token).
std::string ForLog(const std::string& url) {
    size_t cut = url.find_first_of("?#");
    return cut == std::string::npos ? url : url.substr(0, cut) + "?...";
}

// The prefix must be given in lower case, since only the characters of s are lowered. The cast to
// unsigned char is needed because tolower is undefined for negative char values.
bool StartsWithNoCase(const std::string& s, const char* prefix) {
    size_t n = std::char_traits<char>::length(prefix);
    if (s.size() < n) return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
    return true;
}

// The value of one hex digit, or -1 for another character: 'b' gives 98 - 97 + 10 = 11.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The local path of a "file://" URL; nullopt when it is malformed.
std::optional<std::string> FilePath(const std::string& url) {
    std::string rest = url.substr(7);
    // Cuts nine of the ten matched characters and so keeps the slash: "localhost/data/a" becomes
    // "/data/a".
    if (StartsWithNoCase(rest, "localhost/")) rest = rest.substr(9);
    std::string out;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] == '%') {
            // Both digits must exist: in "a%4" the percent sign is at 1 and 1 + 2 reaches the size
            // 3, so the URL is malformed.
            if (i + 2 >= rest.size()) return std::nullopt;
            int hi = HexValue(rest[i + 1]);
            int lo = HexValue(rest[i + 2]);
            if (hi < 0 || lo < 0) return std::nullopt;
            // "%20" gives 2 * 16 + 0 = 32, a space. The loop then skips the two digits, so decoded
            // text is not decoded a second time.
            out += static_cast<char>(hi * 16 + lo);
            i += 2;
        } else {
            out += rest[i];
        }
    }
    // A decoded "%00" is refused because C file functions would end the path there and open a
    // different name from the one checked.
    if (out.empty() || out.find('\0') != std::string::npos) return std::nullopt;
    return out;
}

// True for a path inside the packaged or the persistent folder. It takes the decoded path, the
// same string that is later read, so an escape cannot hide part of it from the check.
bool AllowedPath(const std::string& path) {
    for (const std::string* root : {&Paths::packaged(), &Paths::persistent()})
        if (!root->empty() && Paths::IsInside(path, *root)) return true;
    return false;
}

// The last element of the URL's path ("a.png" of "http://h/pics/a.png?x=1"): names and picks
// the loader of a decoded body.
std::string FileNameOf(const std::string& url) {
    std::string s = url.substr(0, url.find_first_of("?#"));
    size_t scheme = s.find("://");
    if (scheme != std::string::npos) {
        size_t pathStart = s.find('/', scheme + 3);
        s = pathStart == std::string::npos ? std::string() : s.substr(pathStart);
    }
    size_t slash = s.find_last_of('/');
    return slash == std::string::npos ? s : s.substr(slash + 1);
}

// Redirects followed for one request: the fifth is still taken and the sixth ends the transfer.
constexpr int kMaxRedirects = 5;

// Shared by the file and network routes, so that both report the limit in the same words.
std::string TooLarge(const WebRequest& request) {
    return Log::Cat("the reply is larger than ", request.maxBodyBytes(), " bytes");
}

bool IsLoopbackHost(std::string host) {
    std::transform(host.begin(), host.end(), host.begin(), [](unsigned char c) { return std::tolower(c); });
    // An IPv6 host in a URL stands in brackets, so "[::1]" is reduced to "::1" before the
    // comparison.
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "::1") return true;
    // 127.0.0.0/8 as a dotted quad.
    int parts = 0, value = -1;
    for (size_t i = 0; i <= host.size(); ++i) {
        if (i == host.size() || host[i] == '.') {
            // A value of -1 means that no digit was read since the last dot, which rejects an
            // empty part as in "127..0.1".
            if (value < 0 || value > 255) return false;
            if (parts == 0 && value != 127) return false;
            ++parts;
            value = -1;
        } else if (host[i] >= '0' && host[i] <= '9') {
            value = (value < 0 ? 0 : value * 10) + (host[i] - '0');
            // Checked after every digit, so a long run of digits is rejected at its first value
            // above 255 and cannot overflow the int.
            if (value > 255) return false;
        } else {
            return false;
        }
    }
    return parts == 4;
}

// Does `url` name a loopback host?
bool IsLoopbackUrl(const std::string& url) {
    CURLU* u = curl_url();
    char* host = nullptr;
    const bool loopback = u && curl_url_set(u, CURLUPART_URL, url.c_str(), 0) == CURLUE_OK &&
                          curl_url_get(u, CURLUPART_HOST, &host, 0) == CURLUE_OK && IsLoopbackHost(host);
    curl_free(host);
    curl_url_cleanup(u);
    return loopback;
}

// Why a redirect to `url` is not followed; "" when it may be: https anywhere, plain http only
// to this machine (a redirect must never move a transfer to plain http on the network).
std::string RefusedHop(const std::string& url) {
    // Has a single exit, because the strings curl hands out and the URL handle must be released
    // whichever branch is taken; all three release calls accept null.
    CURLU* u = curl_url();
    std::string why;
    char* scheme = nullptr;
    char* host = nullptr;
    if (!u || curl_url_set(u, CURLUPART_URL, url.c_str(), 0) != CURLUE_OK ||
        curl_url_get(u, CURLUPART_SCHEME, &scheme, 0) != CURLUE_OK) {
        why = "it is not an address";
    } else if (std::string(scheme) == "https") {
        why = "";
    } else if (std::string(scheme) != "http") {
        // A scheme such as "ftp" stops here, before its host is looked at.
        why = "only http and https are followed";
    } else if (curl_url_get(u, CURLUPART_HOST, &host, 0) != CURLUE_OK || !IsLoopbackHost(host)) {
        why = "plain http is followed only to this machine";
    }
    curl_free(scheme);
    curl_free(host);
    curl_url_cleanup(u);
    return why;
}

// Everything one network request needs while curl works on it. It is held by unique_ptr and keeps
// its address as it moves from incoming_ to active_, which matters because curl stores raw
// pointers to it. After Add, only the curl thread touches it until that thread is joined.
struct Transfer {
    std::shared_ptr<WebRequest> request;
    std::shared_ptr<AbortFlag> abort;
    WebProcessor process;
    CURL* easy = nullptr;
    Bytes body;
    bool tooLarge = false;
    int redirects = 0;
    std::string refused;  // why a redirect was not followed
    // Set when the request is made, before it is queued, so the time left after a redirect also
    // counts the wait for the curl thread.
    std::chrono::steady_clock::time_point started = std::chrono::steady_clock::now();
    char errorBuffer[CURL_ERROR_SIZE] = {};
    curl_slist* headers = nullptr;
    ~Transfer() {
        // The easy handle goes before the header list and the error buffer, since it still points
        // at both.
        if (easy) curl_easy_cleanup(easy);
        if (headers) curl_slist_free_all(headers);
    }
};

size_t OnBody(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    size_t n = size * count;
    // Counts the bytes that really arrive, so a reply that announces no length is limited too.
    // With a limit of 1000 and 900 stored, a block of 200 makes 1100 and is refused whole.
    if (t->body.size() + n > t->request->maxBodyBytes()) {
        // curl reports the short write as a general write error; this flag lets Finish tell it
        // apart and name the size limit.
        t->tooLarge = true;
        return 0;  // makes the transfer fail
    }
    t->body.insert(t->body.end(), data, data + n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t) {
    auto* t = static_cast<Transfer*>(user);
    // A non-zero return makes curl end the transfer, so an abort takes effect even while curl is
    // busy inside curl_multi_perform.
    if (t->abort->set.load()) return 1;
    // The total is zero while the length is unknown. Progress then stays as it was instead of
    // being divided by zero.
    if (total > 0)
        t->request->SetProgress(std::clamp(static_cast<float>(now) / static_cast<float>(total), 0.0f, 1.0f));
    return 0;
}

// One thread runs every network transfer of the runtime through a curl multi handle.
class CurlThread {
  public:
    // The multi handle must exist before the thread starts, because Run uses it straight away.
    CurlThread(IoWorker& io, std::shared_ptr<Pending> pending) : io_(io), pending_(std::move(pending)) {
        multi_ = curl_multi_init();
        thread_ = std::thread([this] { Run(); });
    }
    ~CurlThread() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        Wake();
        // After the join no other thread uses active_ or the multi handle, so the rest of the
        // shutdown needs no hand-over.
        thread_.join();
        // Transfers never started or cut off by the shutdown: nobody is left to receive them.
        for (auto& t : active_) {
            // An easy handle must leave the multi handle before it is cleaned up, which happens
            // when active_ is cleared below.
            curl_multi_remove_handle(multi_, t->easy);
            pending_->Done();
        }
        // Queued transfers were counted by Start as well; without these calls a thread in
        // WaitForRequests would wait out its full time.
        for (size_t i = 0; i < incoming_.size(); ++i) pending_->Done();
        active_.clear();
        incoming_.clear();
        curl_multi_cleanup(multi_);
    }
    void Add(std::unique_ptr<Transfer> t) {
        {
            std::lock_guard lock(mutex_);
            incoming_.push_back(std::move(t));
        }
        Wake();
    }
    // Callable from any thread, unlike most curl multi calls. A wake-up that comes before the poll
    // is remembered and makes the next poll return at once, so an Add just before it is not left
    // waiting.
    void Wake() { curl_multi_wakeup(multi_); }

  private:
    // Sets up the easy handle for a transfer's first request; later hops reuse it with a new URL
    // and timeout. On false the transfer still owns what was made, and its destructor frees it.
    bool Configure(Transfer& t) {
        t.easy = curl_easy_init();
        if (!t.easy) return false;
        CURL* e = t.easy;
        bool ok = curl_easy_setopt(e, CURLOPT_URL, t.request->url().c_str()) == CURLE_OK;
        curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorBuffer);
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &OnBody);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, &OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, &t);
        // Keeps curl from using signals for its time-outs, which would be unsuitable on a thread
        // of a larger program.
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        // A reply that announces more than the limit is refused before its body is read.
        curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(t.request->maxBodyBytes()));
        // Only the web, never a local file, a mail server or anything a redirect may name.
        // Redirects are followed here, hop by hop, so that every address is checked (Redirect).
        ok = ok && curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK;
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        curl_easy_setopt(e, CURLOPT_NOPROXY, "localhost,127.0.0.0/8,::1");
        curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl_easy_setopt(e, CURLOPT_USERAGENT, "glimmerdeck");
        double timeout = t.request->timeoutSeconds();
        // Zero or less sets no limit. A tiny positive value is raised to 1 ms: 0.0004 s would
        // truncate to 0, which curl takes as no time-out at all.
        if (timeout > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(timeout * 1000.0)));
        if (const auto& post = detail::WebAccess::PostOf(*t.request)) {
            const auto& [body, options] = *post;
            // The size is set before the copy, because curl otherwise measures the body as a C
            // string and would cut it at its first zero byte.
            ok = ok && curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                        static_cast<curl_off_t>(body.size())) == CURLE_OK;
            ok = ok && curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, body.c_str()) == CURLE_OK;
            for (const auto& [name, value] : options.headers) {
                // A failed append returns null and leaves the old list intact. Storing the result
                // only on success keeps that list reachable for the destructor.
                curl_slist* more = curl_slist_append(t.headers, (name + ": " + value).c_str());
                if (!more) return false;
                t.headers = more;
            }
            // Without it curl would send "Expect: 100-continue" and wait for the server first.
            if (curl_slist* more = curl_slist_append(t.headers, "Expect:")) t.headers = more;
            ok = ok && curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headers) == CURLE_OK;
            // The extra certificate is applied only when the URL names this machine, so it cannot
            // vouch for a host on the network. CURL_BLOB_COPY makes curl keep its own copy of the
            // bytes.
            if (!options.loopbackTrustedCertificatePem.empty() && IsLoopbackUrl(t.request->url())) {
                curl_blob blob{const_cast<char*>(options.loopbackTrustedCertificatePem.data()),
                               options.loopbackTrustedCertificatePem.size(), CURL_BLOB_COPY};
                ok = ok && curl_easy_setopt(e, CURLOPT_CAINFO_BLOB, &blob) == CURLE_OK;
            }
        }
        return ok;
    }

    // Turns curl's outcome into a payload, logs a failure and passes the work on. The order of the
    // tests matters: an abort, a refused redirect or an oversized body is recorded in the
    // transfer, and curl's code alone would describe it wrongly.
    void Finish(std::unique_ptr<Transfer> t, CURLcode code) {
        auto payload = std::make_shared<WebPayload>();
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        payload->responseCode = status;
        if (t->abort->set.load()) {
            payload->result = WebResult::ConnectionError;
            payload->error = "aborted";
        } else if (!t->refused.empty()) {
            payload->result = WebResult::ConnectionError;
            payload->error = t->refused;
            payload->responseCode = 0;
        } else if (t->tooLarge || code == CURLE_FILESIZE_EXCEEDED) {
            payload->result = WebResult::DataError;
            payload->error = TooLarge(*t->request);
        } else if (code != CURLE_OK) {
            payload->result = WebResult::ConnectionError;
            // The buffer holds the more detailed message when curl wrote one; otherwise the
            // general text for the code is used.
            payload->error = t->errorBuffer[0] ? t->errorBuffer : curl_easy_strerror(code);
            if (code == CURLE_UNSUPPORTED_PROTOCOL) payload->error += " (only http and https are followed)";
            payload->responseCode = 0;
        } else if (status >= 400) {
            payload->result = WebResult::ProtocolError;
            payload->error = Log::Cat("HTTP ", status);
            payload->body = std::move(t->body);
        } else {
            payload->result = WebResult::Success;
            payload->body = std::move(t->body);
        }
        // An abort was asked for by the caller and is not logged. This must run before Deliver,
        // which takes the request out of the transfer.
        if (payload->result != WebResult::Success && !t->abort->set.load())
            Log::Warning("Web", Log::Cat(detail::WebAccess::PostOf(*t->request) ? "POST " : "GET ",
                                         ForLog(t->request->url()), " failed: ", payload->error));
        Deliver(io_, pending_, std::move(t->request), std::move(payload), std::move(t->process));
    }

    // A finished answer that sends the transfer elsewhere: the next address is checked and the
    // same transfer asked of it, in what is left of its time. False when the transfer ends here
    // (not a redirect, or one refused: t.refused says why).
    bool Redirect(std::unique_ptr<Transfer>& t) {
        long status = 0;
        curl_easy_getinfo(t->easy, CURLINFO_RESPONSE_CODE, &status);
        // Answers outside 300 to 399 end the transfer here, and Finish judges their status.
        if (status < 300 || status >= 400) return false;
        if (detail::WebAccess::PostOf(*t->request)) {
            t->refused = Log::Cat("HTTP ", status, ": a POST is not redirected");
            return false;
        }
        char* location = nullptr;
        // With automatic following off, curl still works out the target as a full address, even
        // when the server sent a relative one.
        curl_easy_getinfo(t->easy, CURLINFO_REDIRECT_URL, &location);
        if (!location) {
            t->refused = Log::Cat("HTTP ", status, " without an address to go to");
            return false;
        }
        // Copied, because the returned string belongs to the easy handle, which is changed below.
        const std::string next = location;
        if (++t->redirects > kMaxRedirects) {
            t->refused = Log::Cat("more than ", kMaxRedirects, " redirects");
            return false;
        }
        if (std::string why = RefusedHop(next); !why.empty()) {
            t->refused =
                Log::Cat("the redirect to ", Log::Excerpt(ForLog(next), 120), " is refused (", why, ")");
            return false;
        }
        if (double total = t->request->timeoutSeconds(); total > 0) {
            // curl's limit starts afresh with each hop, so it is lowered to the remainder: with 10
            // s in total and 4 s gone, the next hop gets 6000 ms. The limit thus covers the whole
            // chain.
            double left =
                total - std::chrono::duration<double>(std::chrono::steady_clock::now() - t->started).count();
            if (left <= 0) return false;  // curl has reported the time-out already, or will
            curl_easy_setopt(t->easy, CURLOPT_TIMEOUT_MS, std::max(1L, static_cast<long>(left * 1000.0)));
        }
        // Drops the redirect answer's own body, which would otherwise stand in front of the final
        // one and count towards the size limit.
        t->body.clear();
        t->tooLarge = false;
        if (curl_easy_setopt(t->easy, CURLOPT_URL, next.c_str()) != CURLE_OK ||
            curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
            t->refused = "the redirect could not be followed";
            return false;
        }
        // Ownership moves only after curl has accepted the handle; on the failures above the
        // caller still holds t and passes it to Finish.
        active_.push_back(std::move(t));
        return true;
    }

    // Each round takes in new transfers, ends aborted ones, lets curl work, handles what finished
    // and then sleeps. The lock is held only for the swap, so Add does not wait for network work.
    void Run() {
        for (;;) {
            std::vector<std::unique_ptr<Transfer>> fresh;
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                fresh.swap(incoming_);
            }
            for (auto& t : fresh) {
                if (!Configure(*t) || curl_multi_add_handle(multi_, t->easy) != CURLM_OK) {
                    // Written over the error buffer so that Finish reports this text instead of
                    // curl's general one.
                    std::snprintf(t->errorBuffer, sizeof t->errorBuffer, "the request could not be set up");
                    Finish(std::move(t), CURLE_FAILED_INIT);
                    continue;
                }
                active_.push_back(std::move(t));
            }
            // Aborted transfers end now rather than at their next progress call.
            for (auto it = active_.begin(); it != active_.end();) {
                // Runs before curl_multi_perform, so a request aborted while still queued is set
                // up and removed again without sending anything.
                if ((*it)->abort->set.load()) {
                    auto t = std::move(*it);
                    it = active_.erase(it);
                    curl_multi_remove_handle(multi_, t->easy);
                    Finish(std::move(t), CURLE_ABORTED_BY_CALLBACK);
                } else {
                    ++it;
                }
            }
            int running = 0;
            curl_multi_perform(multi_, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
                if (msg->msg != CURLMSG_DONE) continue;
                auto it = std::find_if(
                    active_.begin(), active_.end(),
                    [&](const std::unique_ptr<Transfer>& t) { return t->easy == msg->easy_handle; });
                if (it == active_.end()) continue;
                // The result is copied out first, because the message is no longer valid once its
                // handle has been removed.
                CURLcode code = msg->data.result;
                auto t = std::move(*it);
                active_.erase(it);
                curl_multi_remove_handle(multi_, t->easy);
                // On true the transfer is back in active_ and t is empty, so it must not reach
                // Finish.
                if (code == CURLE_OK && Redirect(t)) continue;
                Finish(std::move(t), code);
            }
            // Sleeps until a socket is ready, a wake-up arrives or curl has a timer due, for one
            // second at most.
            curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
        }
    }

    IoWorker& io_;
    std::shared_ptr<Pending> pending_;
    CURLM* multi_ = nullptr;
    std::mutex mutex_;
    // Guarded by mutex_, as is incoming_, the queue through which other threads hand over
    // transfers.
    bool stopping_ = false;
    std::vector<std::unique_ptr<Transfer>> incoming_;
    std::vector<std::unique_ptr<Transfer>> active_;  // the curl thread's own
    std::thread thread_;
};

// The web state of one runtime. The network thread starts with the first http or https request, so
// a program that reads only file URLs never starts it.
struct WebService : RuntimeService {
    // The worker is made first, so it is destroyed after this service (and its curl thread).
    WebService() : io(Runtime::Current().Service<IoWorker>()) {
        // curl's global set-up belongs to the process, while this service is made anew with each
        // runtime, hence the static flag.
        static std::once_flag once;
        std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    }
    // Joins the curl thread while io and pending still exist, since finished transfers use both.
    ~WebService() override { curl.reset(); }
    CurlThread& Curl() {
        if (!curl) curl = std::make_unique<CurlThread>(io, pending);
        return *curl;
    }
    IoWorker& io;
    // Consulted only for http and https requests; file URLs are still read when it is false.
    bool reachable = true;
    std::shared_ptr<Pending> pending = std::make_shared<Pending>();
    std::unique_ptr<CurlThread> curl;
};

// Null when no runtime is running; each caller chooses its own answer for that case.
WebService* Service() {
    Runtime* rt = Runtime::TryCurrent();
    return rt ? &rt->Service<WebService>() : nullptr;
}

// Completes the request inside the caller's own call, without the worker or the pending count. Get
// or Post then returns a finished request, and a handler added later runs immediately.
void FailAtOnce(WebRequest& request, std::string error) {
    WebPayload p;
    p.result = WebResult::ConnectionError;
    p.error = std::move(error);
    detail::WebAccess::Complete(request, std::move(p));
}

}  // namespace

// ---- WebRequest ---------------------------------------------------------------------------------

WebRequest::WebRequest(std::string url, double timeoutSeconds)
    : url_(std::move(url)), timeout_(timeoutSeconds), maxBodyBytes_(Web::kMaxBodyBytes) {}

WebRequest::~WebRequest() = default;

void WebRequest::Complete(detail::WebPayload&& p) {
    if (finished_) return;  // aborted before the transfer's own completion arrived
    finished_ = true;
    // The worker did the decoding; the remaining step belongs to the main thread and happens here.
    // If it fails, a successful download becomes a data error with no asset.
    if (p.result == WebResult::Success && p.asset) {
        Resources::Decoded d;
        d.asset = std::move(p.asset);
        d.finish = std::move(p.finishAsset);
        if (Resources::FinishDecoded(d, p.assetPath)) {
            asset_ = std::move(d.asset);
        } else {
            p.result = WebResult::DataError;
            p.error = d.error;
        }
    }
    if (p.result == WebResult::Success && p.bundle) {
        std::string why;
        if (AssetBundle::MarkLoaded(p.bundle, &why)) {
            bundle_ = std::move(p.bundle);
        } else {
            p.result = WebResult::DataError;
            p.error = why;
            Log::Error("Bundle", Log::Cat("cannot open the bundle from ", ForLog(url_), ": ", why));
        }
    }
    // The results are stored before OnFinished, Finish and the handler, so that all of them see
    // the final state.
    result_ = p.result;
    responseCode_ = p.responseCode;
    error_ = std::move(p.error);
    body_ = std::move(p.body);
    try {
        OnFinished();
    } catch (const std::exception& e) {
        Log::Error("Web", Log::Cat("finishing ", ForLog(url_), " threw: ", e.what()));
    }
    Finish();
    if (handler_) {
        // Moved out before the call, so the handler runs once and whatever it captured is released
        // afterwards, even if it held the request itself.
        auto handler = std::move(handler_);
        handler_ = nullptr;
        try {
            handler(*this);
        } catch (const std::exception& e) {
            Log::Error("Web", Log::Cat("the completion handler of ", ForLog(url_), " threw: ", e.what()));
        } catch (...) {
            Log::Error("Web", Log::Cat("the completion handler of ", ForLog(url_), " threw"));
        }
    }
}

void WebRequest::Abort() {
    if (finished_) return;
    aborted_ = true;
    // Empty for file requests and for those refused at the start. A file job already queued still
    // runs, and its late result is dropped by Complete.
    if (auto flag = std::static_pointer_cast<AbortFlag>(transfer_)) {
        // Set before the wake-up, so the curl thread finds it in the round that follows.
        flag->set = true;
        if (Runtime* rt = Runtime::TryCurrent())
            if (auto* s = rt->TryService<WebService>(); s && s->curl) s->curl->Wake();
    }
    // The request is finished when Abort returns. Its place in the pending count is freed only
    // later, when the background work has ended.
    FailAtOnce(*this, "aborted");
}

void WebRequest::OnCompleted(std::function<void(WebRequest&)> handler) {
    if (!handler) return;
    if (!finished_) {
        // There is one slot: a second handler given before completion replaces the first.
        handler_ = std::move(handler);
        return;
    }
    try {
        handler(*this);
    } catch (const std::exception& e) {
        Log::Error("Web", Log::Cat("the completion handler of ", ForLog(url_), " threw: ", e.what()));
    }
}

// ---- starting requests --------------------------------------------------------------------------

void detail::WebAccess::Start(const std::shared_ptr<WebRequest>& request, WebProcessor process) {
    const std::string& url = request->url();
    WebService* s = Service();
    if (!s) {
        Log::Error("Web", Log::Cat("GET ", ForLog(url), " needs a running Runtime"));
        return FailAtOnce(*request, "no runtime is running");
    }
    if (StartsWithNoCase(url, "file://")) {
        auto path = FilePath(url);
        if (!path || !AllowedPath(*path)) {
            Log::Error("Web", Log::Cat("refused ", ForLog(url),
                                       ": only files inside the game's own folders may be read"));
            return FailAtOnce(*request, "file URL outside the game's folders");
        }
        // Counted before the job is posted, so WaitForRequests cannot miss it.
        s->pending->Add();
        auto pending = s->pending;
        IoWorker& io = s->io;
        // The job holds the request by shared pointer, so the caller may drop its own while the
        // file is being read.
        io.Post([&io, pending, request, process, file = *path] {
            auto payload = std::make_shared<WebPayload>();
            FileSystem::ReadResult r = FileSystem::Read(file);
            if (r.ok() && r.bytes.size() > request->maxBodyBytes()) {
                payload->result = WebResult::DataError;
                payload->error = TooLarge(*request);
                Log::Warning("Web", Log::Cat("GET ", ForLog(request->url()), " failed: ", payload->error));
            } else if (r.ok()) {
                payload->result = WebResult::Success;
                payload->body = std::move(r.bytes);
            } else {
                payload->result = WebResult::ConnectionError;
                payload->error = r.missing() ? "no such file" : "cannot read the file: " + r.error;
                Log::Warning("Web", Log::Cat("GET ", ForLog(request->url()), " failed: ", payload->error));
            }
            // Already on the worker: process here, in this job's turn.
            ProcessAndComplete(io, *pending, request, payload, process);
        });
        return;
    }
    if (!StartsWithNoCase(url, "http://") && !StartsWithNoCase(url, "https://")) {
        Log::Error("Web", Log::Cat("refused ", ForLog(url),
                                   ": only http, https and the game's file URLs are fetched"));
        return FailAtOnce(*request, "unsupported URL");
    }
    // Tested after the URL checks, so an unsupported URL is reported as such even when the network
    // is marked unreachable.
    if (!s->reachable) return FailAtOnce(*request, "the network is unreachable");
    auto t = std::make_unique<Transfer>();
    t->request = request;
    t->abort = std::make_shared<AbortFlag>();
    t->process = std::move(process);
    // Stored before the transfer is handed over, so a later Abort reaches the same flag that the
    // curl thread watches.
    request->transfer_ = t->abort;
    s->pending->Add();
    s->Curl().Add(std::move(t));
}

namespace Web {

std::shared_ptr<WebRequest> Get(const std::string& url, double timeoutSeconds, size_t maxBodyBytes) {
    auto request = std::make_shared<WebRequest>(url, timeoutSeconds);
    detail::WebAccess::SetMaxBodyBytes(*request, maxBodyBytes);
    detail::WebAccess::Start(request, {});
    return request;
}

std::shared_ptr<WebRequest> GetAssetOfType(const std::string& url, double timeoutSeconds,
                                           std::type_index type, size_t maxBodyBytes) {
    auto request = std::make_shared<WebRequest>(url, timeoutSeconds);
    detail::WebAccess::SetMaxBodyBytes(*request, maxBodyBytes);
    std::string file = FileNameOf(url);
    // Runs on the I/O worker and only decodes; the finish step travels in the payload to Complete.
    // The type and file name are captured by value because the caller has returned by then.
    detail::WebAccess::Start(request, [type, file](WebPayload& p) {
        static const MemoryContentSource nothing;  // a download has no files beside it
        Resources::Decoded d = Resources::DecodeAny(type, p.body, file, nothing);
        if (!d) {
            p.result = WebResult::DataError;
            p.error = d.error;
            return;
        }
        p.asset = std::move(d.asset);
        p.finishAsset = std::move(d.finish);
        p.assetPath = file;
    });
    return request;
}

std::shared_ptr<WebRequest> GetAssetBundle(const std::string& url, double timeoutSeconds,
                                           size_t maxBodyBytes) {
    auto request = std::make_shared<WebRequest>(url, timeoutSeconds);
    detail::WebAccess::SetMaxBodyBytes(*request, maxBodyBytes);
    // Opens the bundle on the worker. Complete then registers it through MarkLoaded on the main
    // thread, which can still turn the result into a data error.
    detail::WebAccess::Start(request, [url](WebPayload& p) {
        std::string why;
        p.bundle = AssetBundle::OpenMemory(p.body, &why);
        if (!p.bundle) {
            p.result = WebResult::DataError;
            p.error = "not an asset bundle: " + why;
            Log::Error("Bundle", Log::Cat("cannot open the bundle from ", ForLog(url), ": ", why));
        }
    });
    return request;
}

std::shared_ptr<WebRequest> Post(const std::string& url, std::string body, double timeoutSeconds,
                                 WebPostOptions options) {
    auto request = std::make_shared<WebRequest>(url, timeoutSeconds);
    // Read before the options are moved away on the next line.
    detail::WebAccess::SetMaxBodyBytes(*request, options.maxBodyBytes);
    detail::WebAccess::SetPost(*request, std::move(body), std::move(options));
    // Refused here because Start would treat the request as an ordinary file read and ignore its
    // body.
    if (StartsWithNoCase(url, "file://")) {
        Log::Error("Web", Log::Cat("refused ", ForLog(url), ": a file URL takes no POST"));
        FailAtOnce(*request, "unsupported URL");
        return request;
    }
    detail::WebAccess::Start(request, {});
    return request;
}

// Affects requests started afterwards; transfers already running carry on. Without a runtime it
// does nothing.
void SetReachable(bool reachable) {
    if (WebService* s = Service()) s->reachable = reachable;
}

bool isReachable() {
    WebService* s = Service();
    return s ? s->reachable : true;
}

// Applies the same test as Start without reading the file, so callers can ask beforehand; the file
// itself may still be missing.
bool IsAllowedFileUrl(const std::string& url) {
    if (!StartsWithNoCase(url, "file://")) return false;
    auto path = FilePath(url);
    return path && AllowedPath(*path);
}

// Blocks until at most atMostPending requests remain, and returns false if the time runs out
// first. With 3 pending and a limit of 1 it returns after two are done. True means their results
// are queued for the main thread, not that Complete has run.
bool WaitForRequests(double maxSeconds, int atMostPending) {
    WebService* s = Service();
    if (!s) return true;
    Pending& p = *s->pending;
    std::unique_lock lock(p.mutex);
    return p.changed.wait_for(lock, std::chrono::duration<double>(maxSeconds),
                              [&] { return p.count <= atMostPending; });
}

// Counts requests still in the background; one whose result is posted but not yet completed is no
// longer included.
int pendingCount() {
    WebService* s = Service();
    if (!s) return 0;
    std::lock_guard lock(s->pending->mutex);
    return s->pending->count;
}

}  // namespace Web
}  // namespace Engine
