/*
 * Slides a panel in on start and out on close, then hides and destroys its object when the
 * slide-out calls back.
 */
#include "game/services/warning_panel.h"

#include "game/core/object_extension.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "game/services/sa_util.h"

ENGINE_COMPONENT(WarningPanel, "WarningPanel")

namespace {
constexpr float kSlideOffset = 2560;
}

void WarningPanel::Describe(Engine::TypeBuilder<WarningPanel>& t) {
    t.Base<Engine::Behaviour>()
        .Field("movePanel", &WarningPanel::movePanel)
        .Field("btnClose", &WarningPanel::btnClose);
}

void WarningPanel::Awake() {
    if (btnClose) ObjectExtension::BindEvent(btnClose.Get(), [this] { HidePanel(); });
}

void WarningPanel::Start() {
    SAUtil::WindowMove(movePanel.Get(), kSlideOffset, 0.5f);
}

void WarningPanel::HidePanel() {
    // Further presses during the slide-out are ignored, so the move and the destruction are
    // requested once.
    if (hiding_) return;
    hiding_ = true;
    // The callback holds a Ref, so it does nothing if the object went away first.
    Engine::Ref<Engine::SceneObject> panel(sceneObject());
    SAUtil::HideWindowMove(movePanel.Get(), -kSlideOffset, 0.3f, [panel] {
        if (Engine::SceneObject* o = panel.Get()) {
            ObjectExtension::SetHide(o);
            Engine::SceneObject::Destroy(o);
        }
    });
}
