#pragma once
// Texts a story scene names (task lines, dialogue lines, floating messages, win messages) are
// keys of the language table ("ID_4101"); StoryText answers the key's text in the player's
// language, or the string itself when the table has no such key (so a scene may also name a
// plain text). SetStoryText also gives the label the language's font.
#include <string>

namespace Engine {
class Text;
}

std::string StoryText(const std::string& keyOrText);
void SetStoryText(Engine::Text* label, const std::string& keyOrText);
