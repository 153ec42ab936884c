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
// AspectScale   when its object wakes: local scale = defaltAspect / the main camera's aspect
//               x k on all three axes (defaltAspect 2100 / 1080), so art made for one screen
//               shape keeps its size on others.
// UI_Raycast_throw  a layer that takes presses and releases and hands each to the first
//               object beneath it that handles that kind of event (itself skipped).
// SearchLight   an image that draws only where the stencil differs from its reference (a
//               dark overlay with a hole a mask cuts): its material is a copy of the base
//               material with "_StencilComp" 6 (not equal).
// CatDex        every 41st frame, while the int "AnimCatDex" is not 0: shows its animation,
//               hides `icon` and stores "AnimCatDex" = 0 (the store is read only then).
#include "game/core/zu_single_mono.h"
#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/image.h"

namespace Engine {
class Material;
class SceneObject;
class SkeletonGraphic;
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

class AspectScale : public Engine::Behaviour {
  public:
    static constexpr float kDefaultAspect = 2100.0f / 1080.0f;
    float k = 0.26448989f;
    float defaltAspect = kDefaultAspect;
    float curAspect = 0;

    void Awake() override;
    void CheckAspect();
    static void Describe(Engine::TypeBuilder<AspectScale>& t);
};

class UI_Raycast_throw : public Engine::Behaviour,
                         public Engine::IPointerDownHandler,
                         public Engine::IPointerUpHandler {
  public:
    void OnPointerDown(Engine::PointerEventData& e) override;
    void OnPointerUp(Engine::PointerEventData& e) override;
    static void Describe(Engine::TypeBuilder<UI_Raycast_throw>& t);

  private:
    template <class Handler, class Send>
    void PassOn(Engine::PointerEventData& e, Send send);
};

class SearchLight : public Engine::Image {
  public:
    static constexpr int kStencilNotEqual = 6;
    std::shared_ptr<Engine::Material> materialForRendering() override;
    static void Describe(Engine::TypeBuilder<SearchLight>& t);
};

class CatDex : public Engine::Behaviour {
  public:
    static constexpr int kEveryFrames = 41;
    static constexpr const char* kKey = "AnimCatDex";
    Engine::Ref<Engine::SkeletonGraphic> catDexAnim;
    Engine::Ref<Engine::SceneObject> icon;

    void Update() override;
    static void Describe(Engine::TypeBuilder<CatDex>& t);
};
