/*
 * Gives PowderTool the `liangaoguang` layer to paint, or null while no layer is bound; the
 * painting itself is inherited.
 */
#include "game/makeover/tools/lian_gao_guang_tool.h"

#include "engine/serial/component_registry.h"
#include "game/makeover/target_layer.h"

ENGINE_COMPONENT(LianGaoGuangTool, "LianGaoGuangTool")

void LianGaoGuangTool::Describe(Engine::TypeBuilder<LianGaoGuangTool>& t) {
    t.Base<PowderTool>();
}

Engine::SpriteRenderer* LianGaoGuangTool::PaintLayer() const {
    return layer ? layer->liangaoguang.Get() : nullptr;
}
