/*
 * Holds the texts of one language by key and hands out texts and fonts for labels. The texts
 * arrive through OnInit, called either from outside or from Awake when the configuration was
 * loaded earlier. Until then each lookup gives the missing-text string. The system language picks
 * both the table column and the font, and is read once and kept.
 */
#include "game/core/gp_localize_mgr.h"

#include "game/core/config_mgr.h"
#include "game/core/fun.h"
#include "game/core/gp_localized_components.h"
#include "game/core/language_table.h"
#include "game/core/system_language.h"
#include "engine/core/log.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/font.h"
#include "engine/ui/text.h"

ENGINE_COMPONENT(GPLocalizeMgr, "GPLocalizeMgr")

void GPLocalizeMgr::Describe(Engine::TypeBuilder<GPLocalizeMgr>& t) {
    t.Base<Engine::Behaviour>()
        .Field("missingTextString", &GPLocalizeMgr::missingTextString)
        .Field("chineseFont", &GPLocalizeMgr::chineseFont)
        .Field("thaiFont", &GPLocalizeMgr::thaiFont)
        .Field("otherFont", &GPLocalizeMgr::otherFont);
}

void GPLocalizeMgr::Awake() {
    ZuSingleMono<GPLocalizeMgr>::Awake();
    // The table may have been loaded before this object woke.
    if (!isReady && Core::Mgrs::ConfigMgr::Exists()) {
        if (const std::string* text = Core::Mgrs::ConfigMgr::Ins().languageText()) OnInit(*text);
    }
}

void GPLocalizeMgr::OnInit(const std::string& fileData) {
    localizedText.clear();
    Core::LanguageTableContent table = Core::LanguageTable::Parse(fileData, systemLanguage());
    for (const std::string& note : table.notes) Fun::Log(Engine::Log::Cat("MultiLanguage.txt: ", note));
    localizedText = std::move(table.texts);
    isReady = true;
    // Runs after the texts and isReady are set, so labels filled now find the new table.
    GPLocalizedText::FillWaiting();
    Engine::Log::Info("GPLocalizeMgr",
                      Engine::Log::Cat(localizedText.size(), " texts in the column '", table.columnName,
                                       "' for the system language ", systemLanguage()));
}

// The reference points into the table or to missingTextString; copy the text if it must outlive a
// later OnInit, which replaces the table.
const std::string& GPLocalizeMgr::GetLocalizedValue(const std::string& key) const {
    auto it = localizedText.find(key);
    return it == localizedText.end() ? missingTextString : it->second;
}

const std::string& GPLocalizeMgr::systemLanguage() {
    // A language change on the device after the first read is not noticed while this object lives.
    if (_systemLanguage.empty()) _systemLanguage = Core::SystemLanguage::Current();
    return _systemLanguage;
}

std::shared_ptr<Engine::Font> GPLocalizeMgr::OrDefault(std::shared_ptr<Engine::Font>& font,
                                                       const char* path) {
    // The font is taken by reference, so a loaded one stays in its field and later calls reuse it.
    // A font set in the scene wins over the path.
    if (!font) font = Engine::Font::Load(path);  // logs when the file is missing
    return font;
}

std::shared_ptr<Engine::Font> GPLocalizeMgr::CurFont() {
    const std::string& language = systemLanguage();
    // English shares the font used for Chinese; a language named nowhere here, such as "French",
    // falls through to otherFont.
    if (language == "ChineseSimplified" || language == "Chinese" || language == "English")
        return OrDefault(chineseFont, kCjkFontPath);
    if (language == "Thai") return OrDefault(thaiFont, kLatinFontPath);
    return OrDefault(otherFont, kLatinFontPath);
}

void GPLocalizeMgr::SetLocalizedText(Engine::Text* label, const std::string& key) {
    GPLocalizeMgr* mgr = Ins();
    if (!label || !mgr) return;
    // Without a font the label keeps its present one and still gets its text.
    if (auto font = mgr->CurFont()) label->SetFont(std::move(font));
    label->SetText(mgr->GetLocalizedValue(key));
}
