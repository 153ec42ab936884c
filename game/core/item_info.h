#pragma once
// ItemInfo: a small data component set in templates and scenes — an integer, a string and a
// vector that the code reading it gives a meaning (a concealer marker names the patch it
// reveals, a pimple the pit it leaves; story items carry their combine keys).
#include <string>

#include "engine/core/component.h"
#include "engine/core/vector.h"

namespace Engine {
template <class C>
class TypeBuilder;
}  // namespace Engine

class ItemInfo : public Engine::Behaviour {
  public:
    int intValue = 0;
    std::string stringValue;
    Engine::Vector3 vectorValue{0, 0, 0};

    static void Describe(Engine::TypeBuilder<ItemInfo>& t);
};
