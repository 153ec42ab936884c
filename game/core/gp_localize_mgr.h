#pragma once
// GPLocalizeMgr: the language table in the device's system language, and the font for that
// language. A scene singleton: the game scene carries one. The configuration loader fills it
// once at start-up (OnInit with the text of "MultiLanguage.txt"); every screen is made after
// that, so their labels find it ready. When the table arrives before this object has woken,
// the loader keeps the text and the object takes it when it wakes.
//
// The system language is read once per run (a device language change shows on the next start).
// Fonts: chineseFont for "ChineseSimplified", "Chinese" and "English", thaiFont for "Thai",
// otherFont for every other language. The scene may set them; one left unset is the Debian font
// for it: WenQuanYi Micro Hei (CJK, Latin included) for chineseFont, DejaVu Sans otherwise.
// Main thread only.
#include <memory>
#include <string>
#include <unordered_map>

#include "game/core/zu_single_mono.h"

namespace Engine {
class Font;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class GPLocalizeMgr : public ZuSingleMono<GPLocalizeMgr> {
  public:
    static constexpr const char* kCjkFontPath = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";
    static constexpr const char* kLatinFontPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    std::unordered_map<std::string, std::string> localizedText;  // key -> text in the chosen language
    bool isReady = false;                                        // false until the table is loaded
    std::string missingTextString;  // the answer for a key not in the table (scene value)
    std::string _systemLanguage;    // the system language, cached on first use; "" until then
    std::shared_ptr<Engine::Font> chineseFont, thaiFont, otherFont;  // scene values (see above)
    std::string EditorLanguage = "ChineseSimplified";                // not read

    // Fills the table from the language file's text (format: core/language_table.h). Entries
    // the file should not hold (a short line, a key again) are written to the development log.
    void OnInit(const std::string& fileData);
    // The key's text, or missingTextString when the key is not in the table (no log).
    const std::string& GetLocalizedValue(const std::string& key) const;
    // The system language name ("English", "ChineseSimplified", "Thai", ...).
    const std::string& systemLanguage();
    // The font for the system language; nullptr only when the system font is missing too.
    std::shared_ptr<Engine::Font> CurFont();
    bool GetIsReady() const { return isReady; }

    // Sets the label's font to CurFont() and its text to the key's text. Does nothing without
    // a label or without a GPLocalizeMgr.
    static void SetLocalizedText(Engine::Text* label, const std::string& key);

    void Awake() override;
    static void Describe(Engine::TypeBuilder<GPLocalizeMgr>& t);

  private:
    static std::shared_ptr<Engine::Font> OrDefault(std::shared_ptr<Engine::Font>& font, const char* path);
};
