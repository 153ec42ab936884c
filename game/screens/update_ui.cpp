/*
 * Offers an update when the channel's record names a newer version than the running one. OnOpen
 * makes the comparison and closes the screen again if there is no record or the running version is
 * not older. OK opens the store page, and both buttons end by closing the screen.
 */
#include "game/screens/update_ui.h"

#include "game/core/app_const.h"
#include "game/core/object_extension.h"
#include "game/core/url_opener.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/rect_transform.h"
#include "game/core/links/screen_links.h"

ENGINE_COMPONENT(UpdateUI, "UpdateUI")

ENGINE_ON_LOAD {
    // Registered by name as well as bound in OnInit, so a message with this name also reaches the
    // handler.
    Engine::MessageTable::Register("OnClickOkBtn", &UpdateUI::OnClickOkBtn);
    Engine::MessageTable::Register("OnClickCancelBtn", &UpdateUI::OnClickCancelBtn);
}

void UpdateUI::Describe(Engine::TypeBuilder<UpdateUI>& t) {
    t.Base<Core::Base::UI::BaseUI>()
        .Field("btnOk", &UpdateUI::btnOk)
        .Field("btnCancel", &UpdateUI::btnCancel);
}

void UpdateUI::OnInit() {
    BaseUI::OnInit();
    if (auto* rt = dynamic_cast<Engine::RectTransform*>(transform())) rt->SetAnchoredPosition({0, 0});
    if (btnOk) ObjectExtension::BindEvent(btnOk.Get(), [this] { OnClickOkBtn(); });
    if (btnCancel) ObjectExtension::BindEvent(btnCancel.Get(), [this] { OnClickCancelBtn(); });
}

void UpdateUI::OnOpen(const Core::Base::UI::UIArgs& args) {
    BaseUI::OnOpen(args);
    auto record = ScreenLinks::ChannelRecord();
    const std::string current = VivoZa::Scripts::AppConst::CurVersion();
    // The record is tested first, so latestVersion is not read from an empty one.
    if (!record || !IsOlder(current, record->latestVersion)) {
        OnClose();  // up to date (or nothing to compare with)
        return;
    }
}

void UpdateUI::OnClickOkBtn() {
    // The record is fetched again at the click; without one, OK just closes the screen.
    if (auto record = ScreenLinks::ChannelRecord()) {
        if (record->storeUrl.empty())
            Engine::Log::Warning("UpdateUI", "the channel has no store page");
        else
            Core::UrlOpener::Open(record->storeUrl);
    }
    CloseSelf();
}

void UpdateUI::OnClickCancelBtn() {
    CloseSelf();
}
