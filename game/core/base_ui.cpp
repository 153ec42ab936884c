/*
 * Gives screens their common life: hidden on creation, activated on open, then hidden or destroyed
 * on close. OnClose notifies first and changes the object afterwards, so the handler still finds
 * the screen in place.
 */
#include "game/core/base_ui.h"

#include <exception>

#include "game/core/ui_mgr.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/serial/component_registry.h"

namespace Core::Base::UI {

ENGINE_ABSTRACT_COMPONENT(BaseUI, "BaseUI")

void BaseUI::Describe(Engine::TypeBuilder<BaseUI>& t) {
    t.Base<Engine::Behaviour>();
}

bool BaseUI::activeSelf() const {
    return sceneObject() && sceneObject()->activeSelf();
}

void BaseUI::OnInit() {
    sceneObject()->SetActive(false);
}

void BaseUI::OnOpen(const UIArgs&) {
    sceneObject()->SetActive(true);
}

void BaseUI::OnClose() {
    if (onUIClose) {
        // A copy: the handler may replace itself.
        auto handler = onUIClose;
        // A std::exception from the handler must not stop the close halfway, with the screen still
        // showing.
        try {
            handler();
        } catch (const std::exception& e) {
            Engine::Log::Error("UIMgr", Engine::Log::Cat(objectName(), ".onUIClose threw: ", e.what()));
        }
    }
    if (IsCache()) {
        sceneObject()->SetActive(false);
    } else {
        // Leaves the manager's list before the destroy, so the list does not keep a screen that is
        // going away.
        if (auto* mgr = Core::Mgrs::UIMgr::Ins()) mgr->MemoryListRemoveItem(this);
        Engine::SceneObject::Destroy(sceneObject());
    }
    Engine::Resources::UnloadUnusedAssets();
}

void BaseUI::CloseSelf() {
    // The check keeps a second click from running onUIClose again on a hidden screen.
    if (activeSelf()) OnClose();
}

}  // namespace Core::Base::UI
