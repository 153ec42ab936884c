#pragma once
// HostBridge: how the game reaches the phone's host activity and its client SDK, and hears
// back from them.
//
// Calls go to a target object by exact, case-sensitive method name, with explicitly typed
// arguments (so a JNI bridge can build the signature later). A method that takes an array gets
// exactly ONE argument, the whole array, even when it is empty. Calls are fire-and-forget;
// queries return a typed result. A target the host does not have makes calls do nothing and
// queries answer false / 0 / "" (HasTarget tells which).
//
// Messages back are (object name, method name, optional string payload). Any thread may post
// them; they are queued (payloads over kMaxPayload bytes are refused, the queue holds at most
// kMaxQueued) and delivered on the main thread at the start of each frame, in the order sent,
// through the engine's message table to the active scene object of that name — but only for
// (object, method) pairs the game allowed with AllowMessage. Anything else is logged and dropped.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace Engine {

enum class HostTarget {
    Activity,         // the host activity itself
    AdsManager,       // the SDK's ads manager
    Analytics,        // the SDK's analytics object
    AnalyticsClient,  // the SDK's analytics client
    Utilities,        // the SDK's static utility class
};
const char* HostTargetName(HostTarget t);

// An opaque host-side object passed as an argument ("the activity", "the application context").
struct HostHandle {
    std::string name;
    bool operator==(const HostHandle&) const = default;
};

using HostValue = std::variant<bool, int32_t, int64_t, double, std::string, std::vector<std::string>,
                               std::vector<double>, HostHandle>;
std::string DescribeHostValue(const HostValue& v);

struct HostCall {
    HostTarget target = HostTarget::Activity;
    std::string method;
    std::vector<HostValue> args;
};

struct HostMessage {
    std::string object;
    std::string method;
    std::string payload;
};

class HostBridge {
  public:
    static constexpr size_t kMaxPayload = 64 * 1024;
    static constexpr size_t kMaxQueued = 1024;

    virtual ~HostBridge() = default;
    virtual bool HasTarget(HostTarget target) const = 0;
    virtual void Call(const HostCall& call) = 0;
    virtual bool QueryBool(const HostCall& call) = 0;
    virtual int64_t QueryInt(const HostCall& call) = 0;
    virtual std::string QueryString(const HostCall& call) = 0;
    // Called once per frame before messages are delivered (hosts that answer later use it).
    virtual void Tick() {}
    // Whether the device reports any internet reachability (a network it could reach the
    // internet through; not a check that a server answers). A host that cannot tell answers
    // true, so nothing is refused for want of an answer.
    virtual bool InternetReachable() { return true; }

    // Thread-safe. Returns false when the message was refused (too large, queue full).
    bool Post(HostMessage message);
    void AllowMessage(const std::string& object, const std::string& method);
    bool IsAllowed(const std::string& object, const std::string& method) const;
    // Main thread: delivers every queued message (the frame's HostMessages phase).
    void DeliverMessages();
    size_t queuedCount() const;

  private:
    mutable std::mutex mutex_;
    std::deque<HostMessage> queue_;
    std::set<std::pair<std::string, std::string>> allowed_;
};

// The bridge of the running game (a NullHost until one is installed). Installing registers the
// delivery in the frame's HostMessages phase of the current runtime.
HostBridge& Host();
void InstallHost(std::unique_ptr<HostBridge> host);

}  // namespace Engine
