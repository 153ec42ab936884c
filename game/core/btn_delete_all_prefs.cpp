/*
 * Development tool that wipes the stored preferences and reloads the active scene by name, reached
 * through a message registered at load time.
 */
#ifdef GD_DEV_TOOLS
#include "game/core/btn_delete_all_prefs.h"

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/io/prefs.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(BtnDeleteAllPrefs, "BtnDeleteAllPrefs")
ENGINE_ON_LOAD {
    Engine::MessageTable::Register("Active", &BtnDeleteAllPrefs::Active);
}

void BtnDeleteAllPrefs::Describe(Engine::TypeBuilder<BtnDeleteAllPrefs>& t) {
    t.Base<Engine::Behaviour>();
}

void BtnDeleteAllPrefs::Active() {
    Engine::Prefs::DeleteAll();
    Engine::SceneManager& scenes = Engine::Runtime::Current().scenes();
    Engine::Scene* scene = scenes.activeScene();
    // The preferences are already deleted at this point; without an active scene only the reload
    // is left out.
    if (!scene) {
        Engine::Log::Error("BtnDeleteAllPrefs", "no loaded scene to reload");
        return;
    }
    scenes.LoadScene(scene->name());
}
#endif
