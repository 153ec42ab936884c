#pragma once
// NullHost: a build without the phone's SDK. Every call does nothing; every query answers
// false, 0 or "".
#include "engine/host/host_bridge.h"

namespace Engine {

class NullHost final : public HostBridge {
  public:
    bool HasTarget(HostTarget) const override { return false; }
    void Call(const HostCall&) override {}
    bool QueryBool(const HostCall&) override { return false; }
    int64_t QueryInt(const HostCall&) override { return 0; }
    std::string QueryString(const HostCall&) override { return ""; }
};

}  // namespace Engine
