/*
 * Plays the host from tables and keeps a log of what the game asked of it. Calls and queries are
 * logged first, then answered from the tables if their target is present. Replies and delayed
 * messages share one schedule, which Tick counts down and empties into the base class's Post, so
 * they meet the same size limit, queue limit and allowed pairs as real messages.
 */
#include "engine/host/scripted_host.h"

namespace Engine {

// Keeps one reply for each target and method; a second ReplyTo replaces the first.
void ScriptedHost::ReplyTo(HostTarget t, const std::string& method, HostMessage message, int frames) {
    replies_[{t, method}] = {std::move(message), frames};
}

void ScriptedHost::SendAfterFrames(int frames, HostMessage message) {
    scheduled_.emplace_back(frames, std::move(message));
}

// Matches by method name alone, so it mixes targets and includes queries as well as calls.
std::vector<HostCall> ScriptedHost::CallsTo(const std::string& method) const {
    std::vector<HostCall> out;
    for (auto& r : calls_)
        if (r.call.method == method) out.push_back(r.call);
    return out;
}

int ScriptedHost::CountCalls(const std::string& method) const {
    return static_cast<int>(CallsTo(method).size());
}

bool ScriptedHost::HasTarget(HostTarget t) const {
    auto it = missing_.find(t);
    return it == missing_.end() || !it->second;
}

const HostValue* ScriptedHost::Find(const HostCall& call) {
    auto it = answers_.find({call.target, call.method});
    return it == answers_.end() ? nullptr : &it->second;
}

void ScriptedHost::Call(const HostCall& call) {
    // Logged before the presence check, so a test can see calls made to a missing target.
    calls_.push_back({call, false});
    if (!HasTarget(call.target)) return;
    auto it = replies_.find({call.target, call.method});
    // The reply is stored as (message, frames) but scheduled as (frames, message). It is copied,
    // so later calls get it too.
    if (it != replies_.end()) scheduled_.emplace_back(it->second.second, it->second.first);
}

bool ScriptedHost::QueryBool(const HostCall& call) {
    calls_.push_back({call, true});
    if (!HasTarget(call.target)) return false;
    const HostValue* v = Find(call);
    if (const bool* b = v ? std::get_if<bool>(v) : nullptr) return *b;
    return false;
}

int64_t ScriptedHost::QueryInt(const HostCall& call) {
    calls_.push_back({call, true});
    if (!HasTarget(call.target)) return 0;
    const HostValue* v = Find(call);
    if (!v) return 0;
    // Either integer width is accepted; an answer of another type, such as a double, reads as 0.
    if (auto* i = std::get_if<int32_t>(v)) return *i;
    if (auto* l = std::get_if<int64_t>(v)) return *l;
    return 0;
}

std::string ScriptedHost::QueryString(const HostCall& call) {
    calls_.push_back({call, true});
    if (!HasTarget(call.target)) return "";
    const HostValue* v = Find(call);
    if (auto* s = v ? std::get_if<std::string>(v) : nullptr) return *s;
    return "";
}

void ScriptedHost::Tick() {
    // Messages due now are posted in the order they were scheduled; the rest count down.
    std::vector<std::pair<int, HostMessage>> later;
    // A message scheduled with 2 frames goes to 1, then 0, and is posted by the third Tick.
    for (auto& [frames, msg] : scheduled_) {
        if (frames <= 0)
            Post(msg);
        else
            later.emplace_back(frames - 1, msg);
    }
    scheduled_ = std::move(later);
}

}  // namespace Engine
