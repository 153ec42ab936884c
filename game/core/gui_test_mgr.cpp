/*
 * Adds a render-phase frame hook while the component is enabled; the hook calls OnGUI, which asks
 * the installed drawer whether the button was pressed and, if so, raises the stored total.
 */
#ifdef GD_DEV_TOOLS
#include "game/core/gui_test_mgr.h"

#include "game/core/game_root.h"
#include "game/core/user_data_model.h"
#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(Core::Mgrs::GUITestMgr, "GUITestMgr")

namespace Core::Mgrs {
namespace {
// One drawer serves all instances. It is built on first use, so it can be installed before any
// component exists.
GUITestMgr::ButtonDrawer& Drawer() {
    static GUITestMgr::ButtonDrawer drawer;
    return drawer;
}
}  // namespace

void GUITestMgr::Describe(Engine::TypeBuilder<GUITestMgr>& t) {
    t.Base<Engine::Behaviour>();
}

void GUITestMgr::SetButtonDrawer(ButtonDrawer drawer) {
    Drawer() = std::move(drawer);
}

bool GUITestMgr::ShouldDraw() {
    GameRoot* root = GameRoot::Ins();
    return root && root->environment == GameRoot::Environment::Dev;
}

void GUITestMgr::OnGUI() {
    if (!ShouldDraw() || !Drawer()) return;
    if (Drawer()(Button{})) OnPress();
}

void GUITestMgr::OnPress() {
    auto& user = VivoZa::Scripts::UserDataModel::Ins();
    user.SetTotalEcpm(user.TotalEcpm() + 100);
    Engine::Log::Info("GUITestMgr", Engine::Log::Format("总Ecpm={0}", user.TotalEcpm()));
}

void GUITestMgr::OnEnable() {
    // The instance id keeps the hooks of several components apart; OnDisable needs the same key to
    // remove this one.
    hookKey_ = Engine::Log::Cat("GUITestMgr#", GetInstanceID());
    Engine::Ref<GUITestMgr> self(this);
    Engine::Runtime::Current().AddFrameHook(Engine::FramePhase::Render, hookKey_, [self] {
        // The hook holds a Ref, so it does nothing once the component is destroyed.
        if (self) self->OnGUI();
    });
}

void GUITestMgr::OnDisable() {
    if (Engine::Runtime* rt = Engine::Runtime::TryCurrent()) rt->RemoveFrameHook(hookKey_);
}

}  // namespace Core::Mgrs
#endif
