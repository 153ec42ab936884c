/*
 * Fills localised labels and pictures once, when they start. A label that finds no ready table
 * stores its present text and joins a shared waiting list; FillWaiting later takes over that list
 * and fills the labels whose text has not changed. Pictures depend on the system language and the
 * holiday switch, not on the table, so they do not wait.
 */
#include "game/core/gp_localized_components.h"

#include <vector>

#include "game/core/config_mgr.h"
#include "game/core/gp_localize_mgr.h"
#include "game/core/system_language.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(GPLocalizedText, "GPLocalizedText")
ENGINE_COMPONENT(GPLocalizedImage, "GPLocalizedImage")
ENGINE_COMPONENT(GPLocalizedRawImage, "GPLocalizedRawImage")

namespace {

// Prefers the manager's cached name, so pictures follow the same language as the labels; without a
// manager the language is read directly.
std::string CurrentLanguage() {
    if (GPLocalizeMgr* mgr = GPLocalizeMgr::Ins()) return mgr->systemLanguage();
    return Core::SystemLanguage::Current();
}

// Labels that started before the language table was ready.
std::vector<Engine::Ref<GPLocalizedText>>& Waiting() {
    static std::vector<Engine::Ref<GPLocalizedText>> waiting;
    return waiting;
}

// Holiday content counts as off until a ConfigMgr exists. ChooseLocalizedPicture accepts exactly
// 1, so any other value also means off.
int ShowHoliday() {
    return Core::Mgrs::ConfigMgr::Exists() ? Core::Mgrs::ConfigMgr::Ins().configModel.showHoliday : 0;
}

}  // namespace

void GPLocalizedText::Describe(Engine::TypeBuilder<GPLocalizedText>& t) {
    t.Base<Engine::Behaviour>().Field("key", &GPLocalizedText::key);
}

void GPLocalizedText::Awake() {
    // A label built in the middle of a frame is drawn in that frame, before it starts: with the
    // table ready it speaks the player's language, in the language's font, from its first frame.
    GPLocalizeMgr* mgr = GPLocalizeMgr::Ins();
    if (!mgr || !mgr->isReady || key.empty()) return;
    if (Engine::Text* label = Get<Engine::Text>()) GPLocalizeMgr::SetLocalizedText(label, key);
}

void GPLocalizedText::Start() {
    selfText = Engine::Ref<Engine::Text>(Get<Engine::Text>());
    if (!selfText) return;
    GPLocalizeMgr* mgr = GPLocalizeMgr::Ins();
    if (mgr && mgr->isReady) {
        GPLocalizeMgr::SetLocalizedText(selfText.Get(), key);
        return;
    }
    // Kept so that FillWaiting can tell whether other code has set the text in the meantime.
    sceneText_ = selfText->text();
    auto& waiting = Waiting();
    // Drops labels destroyed while waiting, so the list does not grow with screens that open and
    // close before the table arrives.
    std::erase_if(waiting, [](const Engine::Ref<GPLocalizedText>& r) { return !r; });
    waiting.emplace_back(this);
}

void GPLocalizedText::FillWaiting() {
    std::vector<Engine::Ref<GPLocalizedText>> waiting;
    // Empties the shared list before any label is touched: a label that joins it during the loop
    // cannot invalidate this iteration.
    waiting.swap(Waiting());
    for (const Engine::Ref<GPLocalizedText>& ref : waiting) {
        GPLocalizedText* label = ref.Get();
        if (!label || !label->selfText) continue;
        // A label that started as "Text" and was since set to "75%" no longer matches and keeps
        // "75%".
        if (label->selfText->text() == label->sceneText_)
            GPLocalizeMgr::SetLocalizedText(label->selfText.Get(), label->key);
    }
}

void GPLocalizedImage::Describe(Engine::TypeBuilder<GPLocalizedImage>& t) {
    t.Base<Engine::Behaviour>()
        .Field("cnImg", &GPLocalizedImage::cnImg)
        .Field("enImg", &GPLocalizedImage::enImg)
        .Field("enHdImg", &GPLocalizedImage::enHdImg);
}

void GPLocalizedImage::Start() {
    auto* image = Get<Engine::Image>();
    if (!image) return;
    // "ChineseTraditional" gives cnImg whatever the holiday value; "Thai" with showHoliday 1 gives
    // enHdImg, or enImg if enHdImg is null.
    image->SetSprite(Core::ChooseLocalizedPicture(CurrentLanguage(), ShowHoliday(), cnImg, enImg, enHdImg));
    // Has to follow SetSprite, because the size comes from the sprite just set.
    image->SetNativeSize();
}

void GPLocalizedRawImage::Describe(Engine::TypeBuilder<GPLocalizedRawImage>& t) {
    t.Base<Engine::Behaviour>()
        .Field("cnTex", &GPLocalizedRawImage::cnTex)
        .Field("enTex", &GPLocalizedRawImage::enTex)
        .Field("enHdTex", &GPLocalizedRawImage::enHdTex);
}

void GPLocalizedRawImage::Start() {
    auto* image = Get<Engine::RawImage>();
    if (!image) return;
    image->SetTexture(Core::ChooseLocalizedPicture(CurrentLanguage(), ShowHoliday(), cnTex, enTex, enHdTex));
    image->SetNativeSize();
}
