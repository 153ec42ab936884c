/*
 * Points the shared PowderTool step at the layer's `fenbing` sprite, or at nothing when no layer
 * is set.
 */
#include "game/makeover/tools/fen_bing_tool.h"

#include "engine/serial/component_registry.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(FenBingTool, "FenBingTool")

void FenBingTool::Describe(Engine::TypeBuilder<FenBingTool>& t) {
    t.Base<PowderTool>();
}

Engine::SpriteRenderer* FenBingTool::PaintLayer() const {
    return layer ? layer->fenbing.Get() : nullptr;
}
