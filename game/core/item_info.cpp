/*
 * Registers ItemInfo as a component and describes its three values as fields that templates and
 * scenes can set.
 */
#include "game/core/item_info.h"

#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(ItemInfo, "ItemInfo")

void ItemInfo::Describe(Engine::TypeBuilder<ItemInfo>& t) {
    t.Base<Engine::Behaviour>()
        .Field("intValue", &ItemInfo::intValue)
        .Field("stringValue", &ItemInfo::stringValue)
        .Field("vectorValue", &ItemInfo::vectorValue);
}
