#pragma once
// ZorbSDK::AndroidManager: the host activity and its application context, as the arguments the
// host's methods take. The host bridge carries them as opaque handles ("activity", "context");
// a JNI bridge puts the real objects in their place.
#include "engine/host/host_bridge.h"

namespace ZorbSDK {

struct AndroidManager {
    static Engine::HostHandle currentlyActivity() { return Engine::HostHandle{"activity"}; }
    static Engine::HostHandle GetContext() { return Engine::HostHandle{"context"}; }
};

}  // namespace ZorbSDK
