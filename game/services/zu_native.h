#pragma once
// ZuNative: the native-utility stub (a scene singleton). Nothing in the game calls it.
//   CheckIDFAState()              -10 (no advertising-id prompt on this platform)
//   RequestIDFAUI()               nothing
//   IDFARequestCallBack(result)   engine log "IDFARequestCallBack: " + result
#include <string>

#include "game/core/zu_single_mono.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

class ZuNative : public ZuSingleMono<ZuNative> {
  public:
    int CheckIDFAState() const { return -10; }
    void RequestIDFAUI() {}
    void IDFARequestCallBack(const std::string& result);
    static void Describe(Engine::TypeBuilder<ZuNative>& t);
};
