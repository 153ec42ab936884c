/*
 * Registers three marker components and describes each with just the Behaviour base, adding no
 * fields.
 */
#include "game/core/scene_markers.h"

#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(LoadRoot, "LoadRoot")
ENGINE_COMPONENT(EditorExpan, "EditorExpan")
ENGINE_COMPONENT(Freez, "Freez")

void LoadRoot::Describe(Engine::TypeBuilder<LoadRoot>& t) {
    // Skips the ZuSingleMono layer that the class directly derives from.
    t.Base<Engine::Behaviour>();
}
void EditorExpan::Describe(Engine::TypeBuilder<EditorExpan>& t) {
    t.Base<Engine::Behaviour>();
}
void Freez::Describe(Engine::TypeBuilder<Freez>& t) {
    t.Base<Engine::Behaviour>();
}
