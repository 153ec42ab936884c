/*
 * Carries messages from any thread to scene objects on the main thread, and keeps the bridge of
 * the current runtime. Post puts a message in a queue guarded by a mutex; once a frame a hook runs
 * the bridge's Tick and then DeliverMessages, which empties the queue, checks each message against
 * the allowed pairs and hands it to its scene object. The hook belongs to the service that owns
 * the bridge, so delivery starts once that service exists.
 */
#include "engine/host/host_bridge.h"

#include <memory>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/host/null_host.h"

namespace Engine {

const char* HostTargetName(HostTarget t) {
    switch (t) {
        case HostTarget::Activity:
            return "activity";
        case HostTarget::AdsManager:
            return "ads";
        case HostTarget::Analytics:
            return "analytics";
        case HostTarget::AnalyticsClient:
            return "analytics-client";
        case HostTarget::Utilities:
            return "utils";
    }
    return "?";
}

std::string DescribeHostValue(const HostValue& v) {
    std::ostringstream s;
    std::visit(
        [&](const auto& x) {
            using T = std::decay_t<decltype(x)>;
            if constexpr (std::is_same_v<T, bool>)
                s << (x ? "true" : "false");
            else if constexpr (std::is_same_v<T, std::string>)
                s << '"' << x << '"';
            else if constexpr (std::is_same_v<T, std::vector<std::string>>) {
                s << '[';
                for (size_t i = 0; i < x.size(); ++i) s << (i ? "," : "") << '"' << x[i] << '"';
                s << ']';
            } else if constexpr (std::is_same_v<T, std::vector<double>>) {
                s << '[';
                for (size_t i = 0; i < x.size(); ++i) s << (i ? "," : "") << x[i];
                s << ']';
            } else if constexpr (std::is_same_v<T, HostHandle>)
                s << '<' << x.name << '>';
            else
                s << x;
        },
        v);
    return s.str();
}

bool HostBridge::Post(HostMessage message) {
    // The limit is inclusive: a payload of exactly 65536 bytes passes.
    if (message.payload.size() > kMaxPayload) {
        Log::Warning("Host", Log::Cat("refused a message to ", message.object, ".", message.method,
                                      ": payload of ", message.payload.size(), " bytes"));
        return false;
    }
    std::lock_guard lock(mutex_);
    if (queue_.size() >= kMaxQueued) {
        Log::Warning("Host", Log::Cat("message queue full; dropped ", message.object, ".", message.method));
        return false;
    }
    queue_.push_back(std::move(message));
    return true;
}

void HostBridge::AllowMessage(const std::string& object, const std::string& method) {
    std::lock_guard lock(mutex_);
    allowed_.emplace(object, method);
}

// Takes the mutex itself, and std::mutex is not recursive, so a caller must not already hold it.
bool HostBridge::IsAllowed(const std::string& object, const std::string& method) const {
    std::lock_guard lock(mutex_);
    return allowed_.count({object, method}) > 0;
}

size_t HostBridge::queuedCount() const {
    std::lock_guard lock(mutex_);
    return queue_.size();
}

void HostBridge::DeliverMessages() {
    std::deque<HostMessage> batch;
    {
        // The lock covers just the swap, so a receiver may call Post or AllowMessage without a
        // deadlock. What it posts lands in the emptied queue and waits for the next delivery.
        std::lock_guard lock(mutex_);
        batch.swap(queue_);
    }
    for (auto& m : batch) {
        // Permission is tested at delivery, not in Post, so a pair allowed after its message was
        // queued still gets through.
        if (!IsAllowed(m.object, m.method)) {
            Log::Warning("Host", Log::Cat("dropped a message nobody may receive: ", m.object, ".", m.method));
            continue;
        }
        SceneObject* target = SceneObject::Find(m.object);
        if (!target) {
            Log::Warning("Host", Log::Cat("no active object '", m.object, "' for ", m.method));
            continue;
        }
        if (!target->TrySendMessage(m.method, MessageArg{m.payload}))
            Log::Warning("Host", Log::Cat("'", m.object, "' has no receiver for ", m.method));
    }
}

namespace {
struct HostService : RuntimeService {
    std::unique_ptr<HostBridge> host = std::make_unique<NullHost>();
    HostService() {
        // The lambda reads host anew each frame, so a replaced bridge needs no new hook. Tick goes
        // first so that what it posts is delivered in the same frame.
        Runtime::Current().AddFrameHook(FramePhase::HostMessages, "host.messages", [this] {
            host->Tick();
            host->DeliverMessages();
        });
    }
};
}  // namespace

HostBridge& Host() {
    return *Runtime::Current().Service<HostService>().host;
}

// Replacing the bridge destroys the old one with its queue and allowed pairs, so call AllowMessage
// after installing, and keep no reference from Host() across it. A null pointer leaves the current
// bridge in place.
void InstallHost(std::unique_ptr<HostBridge> host) {
    if (host) Runtime::Current().Service<HostService>().host = std::move(host);
}

}  // namespace Engine
