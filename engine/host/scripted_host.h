#pragma once
// ScriptedHost: the host for tests. It records every call and query, answers queries from a
// table the test fills, and sends messages when the test says: now, after N frames, or in
// reply to a call.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "engine/host/host_bridge.h"

namespace Engine {

class ScriptedHost final : public HostBridge {
  public:
    struct Record {
        HostCall call;
        bool query = false;
    };

    // Targets default to present; a test can remove one to act like a missing SDK object.
    void SetTargetPresent(HostTarget t, bool present) { missing_[t] = !present; }
    void Answer(HostTarget t, const std::string& method, HostValue value) {
        answers_[{t, method}] = std::move(value);
    }
    // Reply to every call of `method` with `message` after `frames` frames (0: delivered next frame).
    void ReplyTo(HostTarget t, const std::string& method, HostMessage message, int frames = 0);
    void SendAfterFrames(int frames, HostMessage message);
    // The device's internet reachability as the test wants it (reachable unless told otherwise).
    void SetInternetReachable(bool reachable) { reachable_ = reachable; }

    const std::vector<Record>& calls() const { return calls_; }
    std::vector<HostCall> CallsTo(const std::string& method) const;
    int CountCalls(const std::string& method) const;
    void ClearCalls() { calls_.clear(); }

    bool HasTarget(HostTarget t) const override;
    void Call(const HostCall& call) override;
    bool QueryBool(const HostCall& call) override;
    int64_t QueryInt(const HostCall& call) override;
    std::string QueryString(const HostCall& call) override;
    void Tick() override;
    bool InternetReachable() override { return reachable_; }

  private:
    const HostValue* Find(const HostCall& call);
    std::vector<Record> calls_;
    std::map<HostTarget, bool> missing_;
    std::map<std::pair<HostTarget, std::string>, HostValue> answers_;
    std::map<std::pair<HostTarget, std::string>, std::pair<HostMessage, int>> replies_;
    std::vector<std::pair<int, HostMessage>> scheduled_;
    bool reachable_ = true;
};

}  // namespace Engine
