#pragma once
// Small presentation components that screens carry; they act by themselves (when their object
// starts) or through operations bound in a template.
//
// FlashAnim     when its object starts: its image's alpha goes 1 -> 0 -> 1 ... (1 s each
//               way, endlessly).
// FontAutoSize  InitAutoSize() (bound in a template, or called by a screen after it set a
//               text): records the box size and the label's font size; with mAdaptiveSize it
//               then lowers the font size one step at a time while the text's preferred width
//               (Horizontal) or height (Vertical) exceeds the box — but never below
//               mMinFontSize, so a text that fits at no size still ends the shrinking.
//               A scene singleton, as the game's other scene-wide helpers.
// TouchHide     OnPointerClick() (bound to a button or trigger): with a CanvasGroup on its
//               object, alpha 0 and no longer blocking touches (the object stays active);
//               otherwise the object is deactivated.
#include "game/core/zu_single_mono.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class FlashAnim : public Engine::Behaviour {
public:
    void Start() override;
    static void Describe(Engine::TypeBuilder<FlashAnim>& t);
};

class FontAutoSize : public ZuSingleMono<FontAutoSize> {
public:
    enum class StartAxisType { Horizontal = 0, Vertical = 1 };
    static constexpr int kDefaultMinFontSize = 12;

    bool mAdaptiveSize = false;
    StartAxisType mStartAxis = StartAxisType::Horizontal;
    int mMinFontSize = kDefaultMinFontSize;  // the floor (scene value; at least 1)
    // Filled by InitAutoSize.
    int mBeginFontSize = 0;
    Engine::Vector2 mRectSize;
    Engine::Ref<Engine::Text> mText;

    void InitAutoSize();

    // Lowers `label`'s font size by 1 while its preferred width (or height) exceeds `box`,
    // stopping at max(minSize, 1). Returns the size it ends at; nullptr gives 0.
    static int ShrinkToFit(Engine::Text* label, Engine::Vector2 box, StartAxisType axis, int minSize);
    // The same against the label's own rect.
    static int ShrinkToFit(Engine::Text* label, StartAxisType axis, int minSize);

    static void Describe(Engine::TypeBuilder<FontAutoSize>& t);
};

class TouchHide : public Engine::Behaviour {
public:
    void OnPointerClick();
    static void Describe(Engine::TypeBuilder<TouchHide>& t);
};
