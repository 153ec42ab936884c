// The screen manager's start-up step: put right what a photo store cut short by a kill left in
// the gallery, register the screen templates, then raise the toast layer, which stays up for
// the rest of the run. (The makeover controller opens the layer again at its own step; opening
// an open screen only runs its OnOpen again.)
#include "game/core/game_root.h"
#include "game/core/startup_steps.h"
#include "game/core/ui_mgr.h"
#include "engine/core/log.h"
#include "engine/core/static_init.h"
#include "game/screens/gallery_model.h"
#include "game/screens/photo_store.h"
#include "game/screens/role_finish_ui.h"
#include "game/screens/tips_mgr_ui.h"

namespace {

void InitScreens() {
    using VivoZa::Scripts::UI::GalleryModel;
    // Before any photo is stored in this run.
    // A photo stored whole finishes her makeover, as the result would have.
    VivoZa::Scripts::UI::PhotoStore::RecoverGallery(
        GameRoot::GetFolderInPersist(GalleryModel::GalleryFolderName).value_or(""),
        [](const std::string& character, int score) {
            VivoZa::Scripts::UI::RoleFinishUI::FinishCharacter(character, score);
        });
    auto* mgr = Core::Mgrs::UIMgr::Ins();
    if (!mgr) {
        Engine::Log::Error("UIMgr", "the game scene has no UIMgr: no screens can open");
        return;
    }
    mgr->OnInit();
    mgr->OnOpen<TipsMgrUI>();
}

}  // namespace

ENGINE_ON_LOAD {
    Core::StartupSteps::Register(Core::StartupStep::UIMgrInit, &InitScreens);
}
