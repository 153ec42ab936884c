#pragma once
// PanelWidgets: the few building blocks the desktop shell draws its own panels with (the host's
// dialogs, the ad placeholders, the splash page): rectangles under a canvas, images from the
// shared "Common" sprite group, and texts in the language table's font.
#include <string>

#include "engine/core/color.h"
#include "engine/core/vector.h"
#include "engine/ui/text.h"

namespace Engine {
class Image;
class RectTransform;
class Transform;
}  // namespace Engine

namespace App {

// The studio's palette (the same as the game's own cards).
inline constexpr Engine::Color kInk{0.36f, 0.20f, 0.27f, 1};
inline constexpr Engine::Color kSoftInk{0.52f, 0.36f, 0.43f, 1};
inline constexpr Engine::Color kDim{0.16f, 0.08f, 0.12f, 0.62f};

Engine::RectTransform* MakeRect(const std::string& name, Engine::Transform* parent, Engine::Vector2 anchorMin,
                                Engine::Vector2 anchorMax, Engine::Vector2 size, Engine::Vector2 pos,
                                Engine::Vector2 pivot = {0.5f, 0.5f});
// `sprite` of the "Common" group (nullptr: a plain rectangle); `hits`: it takes pointer hits.
Engine::Image* AddImage(Engine::RectTransform* rt, const char* sprite, bool sliced, bool hits);
Engine::Text* AddText(Engine::RectTransform* rt, const std::string& text, int size, Engine::Color color,
                      Engine::TextAnchor anchor = Engine::TextAnchor::MiddleCenter);

}  // namespace App
