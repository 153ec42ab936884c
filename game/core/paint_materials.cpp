/*
 * Hands painters a set of three materials, asking an installed source on each call and filling
 * what it leaves empty. The source and the built-in materials are static and shared, while the
 * returned struct holds its own shared pointers.
 */
#include "game/core/paint_materials.h"

#include <exception>

#include "engine/core/log.h"
#include "engine/render/material.h"

namespace {

PaintMaterials::Source& SourceSlot() {
    static PaintMaterials::Source source;
    return source;
}

// One built-in material per job, made on first use and shared (copies are what painters change).
const std::shared_ptr<Engine::Material>& BuiltinMask() {
    static const std::shared_ptr<Engine::Material> m =
        std::make_shared<Engine::Material>("Custom/SpriteMask");
    return m;
}
const std::shared_ptr<Engine::Material>& BuiltinBrush() {
    static const std::shared_ptr<Engine::Material> m = std::make_shared<Engine::Material>("Custom/Brush");
    return m;
}

}  // namespace

void PaintMaterials::SetSource(Source source) {
    SourceSlot() = std::move(source);
}

PaintMaterials PaintMaterials::Current() {
    PaintMaterials m;
    if (const Source& source = SourceSlot()) {
        try {
            m = source();
        } catch (const std::exception& e) {
            // A failed source counts as one that gave nothing, so the three checks below fill
            // every slot.
            Engine::Log::Error("Paint", Engine::Log::Cat("material source failed: ", e.what()));
            m = {};
        }
    }
    // Slots are filled one by one: a source with just a brush keeps it and gets the other two from
    // here.
    if (!m.spriteMask) m.spriteMask = BuiltinMask();
    if (!m.brushMat) m.brushMat = BuiltinBrush();
    if (!m.defaultMat) m.defaultMat = Engine::Material::DefaultSprite();
    return m;
}
