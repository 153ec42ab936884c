/*
 * Looks strings up in the language table and shows them on labels; without a table or a matching
 * key the string itself is used.
 */
#include "game/story/story_text.h"

#include "game/core/gp_localize_mgr.h"
#include "engine/ui/text.h"

std::string StoryText(const std::string& keyOrText) {
    GPLocalizeMgr* table = GPLocalizeMgr::Ins();
    if (!table) return keyOrText;
    auto it = table->localizedText.find(keyOrText);
    return it != table->localizedText.end() ? it->second : keyOrText;
}

void SetStoryText(Engine::Text* label, const std::string& keyOrText) {
    if (!label) return;
    // An empty string keeps the label's current font.
    if (GPLocalizeMgr* table = GPLocalizeMgr::Ins(); table && !keyOrText.empty())
        if (auto font = table->CurFont()) label->SetFont(font);
    label->SetText(StoryText(keyOrText));
}
