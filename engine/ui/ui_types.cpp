// Field descriptions of the UI components: what prefab and scene files may set, and what
// Instantiate copies. Names follow the properties they stand for.
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/render/texture.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/font.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/mask.h"
#include "engine/ui/recycling_grid_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"

namespace Engine {

// All five entries here go through setters rather than into the members, so loading places the
// rect by the same code as a change at run time. The entries are applied in the order of the
// chain: add anything that affects size or anchors above anchoredPosition.
ENGINE_COMPONENT(RectTransform, "RectTransform")
void RectTransform::Describe(TypeBuilder<RectTransform>& t) {
    // The anchored position comes last: it places the rect once anchors, pivot and size are known.
    t.Base<Transform>()
        .Property("anchorMin", &RectTransform::anchorMin, &RectTransform::SetAnchorMin)
        .Property("anchorMax", &RectTransform::anchorMax, &RectTransform::SetAnchorMax)
        .Property("pivot", &RectTransform::pivot, &RectTransform::SetPivot)
        .Property("sizeDelta", &RectTransform::sizeDelta, &RectTransform::SetSizeDelta)
        .Property("anchoredPosition", &RectTransform::anchoredPosition, &RectTransform::SetAnchoredPosition);
}

// These entries are bound straight to the members, so no setter runs when a file is loaded or an
// object is copied. The draw walk asks the canvas for its sorting each time it builds a frame, so
// a value written this way is picked up by the next walk.
ENGINE_COMPONENT(Canvas, "Canvas")
void Canvas::Describe(TypeBuilder<Canvas>& t) {
    // An Enum call gives text names to the values of the entry just before it, so keep the pair
    // together when moving entries. The strings are what files contain: an enumerator can be
    // renamed in code, but changing its string breaks existing files. In the draw walk
    // overrideSorting counts only below a root canvas; a nested canvas with sortingOrder 10 and
    // overrideSorting off still draws at its place in the tree.
    t.Base<Behaviour>()
        .Field("renderMode", &Canvas::renderMode_)
        .Enum<RenderMode>({{"ScreenSpaceOverlay", RenderMode::ScreenSpaceOverlay},
                           {"ScreenSpaceCamera", RenderMode::ScreenSpaceCamera},
                           {"WorldSpace", RenderMode::WorldSpace}})
        .Field("worldCamera", &Canvas::worldCamera_)
        .Field("planeDistance", &Canvas::planeDistance_)
        .Field("overrideSorting", &Canvas::overrideSorting_)
        .Field("sortingOrder", &Canvas::sortingOrder_);
}

// The scaler is a component of its own beside the canvas, so its settings are described here and
// not among the canvas's.
ENGINE_COMPONENT(CanvasScaler, "CanvasScaler")
void CanvasScaler::Describe(TypeBuilder<CanvasScaler>& t) {
    // Values for both scale modes are stored side by side whatever the mode is, so switching
    // uiScaleMode in a file does not lose the others.
    t.Base<Behaviour>()
        .Field("uiScaleMode", &CanvasScaler::uiScaleMode)
        .Enum<ScaleMode>({{"ConstantPixelSize", ScaleMode::ConstantPixelSize},
                          {"ScaleWithScreenSize", ScaleMode::ScaleWithScreenSize}})
        .Field("referenceResolution", &CanvasScaler::referenceResolution)
        .Field("screenMatchMode", &CanvasScaler::screenMatchMode)
        .Enum<ScreenMatchMode>({{"MatchWidthOrHeight", ScreenMatchMode::MatchWidthOrHeight},
                                {"Expand", ScreenMatchMode::Expand},
                                {"Shrink", ScreenMatchMode::Shrink}})
        .Field("matchWidthOrHeight", &CanvasScaler::matchWidthOrHeight)
        .Field("scaleFactor", &CanvasScaler::scaleFactor);
}

// Only alpha goes through a setter; the three switches are written directly. The draw walk reads
// alpha, blocksRaycasts and ignoreParentGroups on each visit, but it takes no notice of
// interactable.
ENGINE_COMPONENT(CanvasGroup, "CanvasGroup")
void CanvasGroup::Describe(TypeBuilder<CanvasGroup>& t) {
    t.Base<Behaviour>()
        .Property("alpha", &CanvasGroup::alpha, &CanvasGroup::SetAlpha)
        .Field("interactable", &CanvasGroup::interactable_)
        .Field("blocksRaycasts", &CanvasGroup::blocksRaycasts_)
        .Field("ignoreParentGroups", &CanvasGroup::ignoreParentGroups_);
}

// Registered as abstract: it holds the entries that EmptyRaycast, Image, RawImage and Text take
// over through Base<Graphic>, so a key added here appears in all four and must not clash with one
// of theirs.
ENGINE_ABSTRACT_COMPONENT(Graphic, "Graphic")
void Graphic::Describe(TypeBuilder<Graphic>& t) {
    // Colour and material have setters that must run when they change, while raycastTarget is a
    // plain switch written in place.
    t.Base<Behaviour>()
        .Property("color", &Graphic::color, &Graphic::SetColor)
        .Field("raycastTarget", &Graphic::raycastTarget_)
        .Property("material", &Graphic::material, &Graphic::SetMaterial);
}

// Adds no keys of its own, but still needs this description to be registered and to inherit the
// graphic's entries, raycastTarget among them.
ENGINE_COMPONENT(EmptyRaycast, "EmptyRaycast")
void EmptyRaycast::Describe(TypeBuilder<EmptyRaycast>& t) {
    t.Base<Graphic>();
}

// Each entry goes through its setter, so loading an image changes it the same way as code does.
// The fill entries are accepted whatever the image type is, so a file may set fillAmount on a
// Simple image and the value is kept for a later switch to Filled. fillOrigin gets no table of
// names, unlike fillMethod above it.
ENGINE_COMPONENT(Image, "Image")
void Image::Describe(TypeBuilder<Image>& t) {
    t.Base<Graphic>()
        .Property("sprite", &Image::sprite, &Image::SetSprite)
        .Property("imageType", &Image::type, &Image::SetType)  // "type" names the component in files
        .Enum<Type>({{"Simple", Type::Simple}, {"Sliced", Type::Sliced}, {"Filled", Type::Filled}})
        .Property("fillMethod", &Image::fillMethod, &Image::SetFillMethod)
        .Enum<FillMethod>({{"Horizontal", FillMethod::Horizontal},
                           {"Vertical", FillMethod::Vertical},
                           {"Radial360", FillMethod::Radial360}})
        .Property("fillOrigin", &Image::fillOrigin, &Image::SetFillOrigin)
        .Property("fillClockwise", &Image::fillClockwise, &Image::SetFillClockwise)
        .Property("fillAmount", &Image::fillAmount, &Image::SetFillAmount)
        .Property("fillCenter", &Image::fillCenter, &Image::SetFillCenter)
        .Property("preserveAspect", &Image::preserveAspect, &Image::SetPreserveAspect);
}

// Takes a texture and a part of it directly, where Image takes a sprite; the two share only the
// entries of Graphic.
ENGINE_COMPONENT(RawImage, "RawImage")
void RawImage::Describe(TypeBuilder<RawImage>& t) {
    t.Base<Graphic>()
        .Property("texture", &RawImage::texture, &RawImage::SetTexture)
        .Property("uvRect", &RawImage::uvRect, &RawImage::SetUVRect);
}

// The entries line up with TextGenerationSettings: the two overflow modes with wrap and truncate,
// resizeTextForBestFit with bestFit, and the min and max sizes with the range best fit searches.
// That range has no effect while best fit is off.
ENGINE_COMPONENT(Text, "Text")
void Text::Describe(TypeBuilder<Text>& t) {
    // Both overflow modes have a value called "Overflow". The names do not clash, because each
    // table belongs to its own enum type and its own entry.
    t.Base<Graphic>()
        .Property("text", &Text::text, &Text::SetText)
        .Property("font", &Text::font, &Text::SetFont)
        .Property("fontSize", &Text::fontSize, &Text::SetFontSize)
        .Property("lineSpacing", &Text::lineSpacing, &Text::SetLineSpacing)
        .Property("alignment", &Text::alignment, &Text::SetAlignment)
        .Enum<TextAnchor>({{"UpperLeft", TextAnchor::UpperLeft},
                           {"UpperCenter", TextAnchor::UpperCenter},
                           {"UpperRight", TextAnchor::UpperRight},
                           {"MiddleLeft", TextAnchor::MiddleLeft},
                           {"MiddleCenter", TextAnchor::MiddleCenter},
                           {"MiddleRight", TextAnchor::MiddleRight},
                           {"LowerLeft", TextAnchor::LowerLeft},
                           {"LowerCenter", TextAnchor::LowerCenter},
                           {"LowerRight", TextAnchor::LowerRight}})
        .Property("horizontalOverflow", &Text::horizontalOverflow, &Text::SetHorizontalOverflow)
        .Enum<HorizontalWrapMode>(
            {{"Wrap", HorizontalWrapMode::Wrap}, {"Overflow", HorizontalWrapMode::Overflow}})
        .Property("verticalOverflow", &Text::verticalOverflow, &Text::SetVerticalOverflow)
        .Enum<VerticalWrapMode>(
            {{"Truncate", VerticalWrapMode::Truncate}, {"Overflow", VerticalWrapMode::Overflow}})
        .Property("resizeTextForBestFit", &Text::resizeTextForBestFit, &Text::SetResizeTextForBestFit)
        .Property("resizeTextMinSize", &Text::resizeTextMinSize, &Text::SetResizeTextMinSize)
        .Property("resizeTextMaxSize", &Text::resizeTextMaxSize, &Text::SetResizeTextMaxSize);
}

// The mask's shape is not a setting here: the draw walk asks the mask for its graphic. The flag is
// copied into both the push and the pop item, so the two agree on whether the graphic is seen.
ENGINE_COMPONENT(Mask, "Mask")
void Mask::Describe(TypeBuilder<Mask>& t) {
    t.Base<Behaviour>().Field("showMaskGraphic", &Mask::showMaskGraphic_);
}

// There is nothing to set: the clipping rectangle is the object's own RectTransform, so a file
// changes it by changing that rect.
ENGINE_COMPONENT(RectMask2D, "RectMask2D")
void RectMask2D::Describe(TypeBuilder<RectMask2D>& t) {
    t.Base<Behaviour>();
}

// Written straight into the members, without a setter that could ask for a new layout. RunLayout
// calls the rebuilder for each active root canvas every frame, after which a loaded value can take
// effect.
ENGINE_COMPONENT(LayoutElement, "LayoutElement")
void LayoutElement::Describe(TypeBuilder<LayoutElement>& t) {
    t.Base<Behaviour>()
        .Field("ignoreLayout", &LayoutElement::ignoreLayout_)
        .Field("minWidth", &LayoutElement::minWidth_)
        .Field("minHeight", &LayoutElement::minHeight_)
        .Field("preferredWidth", &LayoutElement::preferredWidth_)
        .Field("preferredHeight", &LayoutElement::preferredHeight_)
        .Field("flexibleWidth", &LayoutElement::flexibleWidth_)
        .Field("flexibleHeight", &LayoutElement::flexibleHeight_)
        .Field("layoutPriority", &LayoutElement::layoutPriority_);
}

namespace {
// Spreads one RectOffset member over four whole-number keys, so a file can set a single side:
// paddingLeft of 8 changes the left and leaves the other three as they were. The member is passed
// as a pointer so that classes with no common layout base can share this and offer the same key
// names.
template <class C>
void Padding(TypeBuilder<C>& t, RectOffset C::*member) {
    // The lambdas capture the member pointer by value, since the description may call them long
    // after this function has returned. A capture by reference would dangle.
    t.Property(
         "paddingLeft", [member](const C& c) { return (c.*member).left; },
         [member](C& c, int v) { (c.*member).left = v; })
        .Property(
            "paddingRight", [member](const C& c) { return (c.*member).right; },
            [member](C& c, int v) { (c.*member).right = v; })
        .Property(
            "paddingTop", [member](const C& c) { return (c.*member).top; },
            [member](C& c, int v) { (c.*member).top = v; })
        .Property(
            "paddingBottom", [member](const C& c) { return (c.*member).bottom; },
            [member](C& c, int v) { (c.*member).bottom = v; });
}
}  // namespace

// Abstract, and the common base of the row, column and grid groups: padding and childAlignment are
// described once here and reach all of them through Base.
ENGINE_ABSTRACT_COMPONENT(LayoutGroup, "LayoutGroup")
void LayoutGroup::Describe(TypeBuilder<LayoutGroup>& t) {
    t.Base<Behaviour>();
    // Padding is a free function that takes the builder, so it cannot be part of the chain and the
    // description is split into separate statements.
    Padding<LayoutGroup>(t, &LayoutGroup::padding);
    t.Field("childAlignment", &LayoutGroup::childAlignment);
}

// Second abstract step, for rows and columns only. The width and height switches are both kept for
// either direction, so a row can also control its children's height.
ENGINE_ABSTRACT_COMPONENT(HorizontalOrVerticalLayoutGroup, "HorizontalOrVerticalLayoutGroup")
void HorizontalOrVerticalLayoutGroup::Describe(TypeBuilder<HorizontalOrVerticalLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("spacing", &HorizontalOrVerticalLayoutGroup::spacing)
        .Field("childForceExpandWidth", &HorizontalOrVerticalLayoutGroup::childForceExpandWidth)
        .Field("childForceExpandHeight", &HorizontalOrVerticalLayoutGroup::childForceExpandHeight)
        .Field("childControlWidth", &HorizontalOrVerticalLayoutGroup::childControlWidth)
        .Field("childControlHeight", &HorizontalOrVerticalLayoutGroup::childControlHeight);
}

// Adds no keys: the direction is fixed by the class, so turning a row into a column in a file
// means naming the other component, and the remaining entries can stay as they are.
ENGINE_COMPONENT(HorizontalLayoutGroup, "HorizontalLayoutGroup")
void HorizontalLayoutGroup::Describe(TypeBuilder<HorizontalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}

// Same keys as the row, all inherited; only the registered name differs.
ENGINE_COMPONENT(VerticalLayoutGroup, "VerticalLayoutGroup")
void VerticalLayoutGroup::Describe(TypeBuilder<VerticalLayoutGroup>& t) {
    t.Base<HorizontalOrVerticalLayoutGroup>();
}

// Built on LayoutGroup directly, so it has none of the expand and control switches of rows and
// columns. Its children's size comes from cellSize, and spacing is described anew here because the
// shared base has none.
ENGINE_COMPONENT(GridLayoutGroup, "GridLayoutGroup")
void GridLayoutGroup::Describe(TypeBuilder<GridLayoutGroup>& t) {
    t.Base<LayoutGroup>()
        .Field("startCorner", &GridLayoutGroup::startCorner)
        .Enum<Corner>({{"UpperLeft", Corner::UpperLeft},
                       {"UpperRight", Corner::UpperRight},
                       {"LowerLeft", Corner::LowerLeft},
                       {"LowerRight", Corner::LowerRight}})
        .Field("startAxis", &GridLayoutGroup::startAxis)
        .Enum<Axis>({{"Horizontal", Axis::Horizontal}, {"Vertical", Axis::Vertical}})
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Enum<Constraint>({{"Flexible", Constraint::Flexible},
                           {"FixedColumnCount", Constraint::FixedColumnCount},
                           {"FixedRowCount", Constraint::FixedRowCount}})
        .Field("constraintCount", &GridLayoutGroup::constraintCount);
}

// Each axis has its own mode, so a text box can keep its width and fit only its height.
ENGINE_COMPONENT(ContentSizeFitter, "ContentSizeFitter")
void ContentSizeFitter::Describe(TypeBuilder<ContentSizeFitter>& t) {
    t.Base<Behaviour>()
        .Field("horizontalFit", &ContentSizeFitter::horizontalFit)
        .Enum<FitMode>({{"Unconstrained", FitMode::Unconstrained},
                        {"MinSize", FitMode::MinSize},
                        {"PreferredSize", FitMode::PreferredSize}})
        .Field("verticalFit", &ContentSizeFitter::verticalFit);
}

// Registered as a full component, not an abstract one, so it can be used alone as well as being
// the base of Button and Toggle.
ENGINE_COMPONENT(Selectable, "Selectable")
void Selectable::Describe(TypeBuilder<Selectable>& t) {
    // The colours live in a nested struct that a plain member pointer cannot reach, so small
    // lambdas lift each one to a key of its own. A file that sets only pressedColor leaves the
    // other colours at their defaults. The lambdas only store the value; they do not tint the
    // target graphic.
    t.Base<Behaviour>()
        .Field("interactable", &Selectable::interactable_)
        .Field("transition", &Selectable::transition)
        .Enum<Transition>({{"None", Transition::None}, {"ColorTint", Transition::ColorTint}})
        .Field("targetGraphic", &Selectable::targetGraphic_)
        .Property(
            "normalColor", [](const Selectable& s) { return s.colors.normalColor; },
            [](Selectable& s, Color c) { s.colors.normalColor = c; })
        .Property(
            "highlightedColor", [](const Selectable& s) { return s.colors.highlightedColor; },
            [](Selectable& s, Color c) { s.colors.highlightedColor = c; })
        .Property(
            "pressedColor", [](const Selectable& s) { return s.colors.pressedColor; },
            [](Selectable& s, Color c) { s.colors.pressedColor = c; })
        .Property(
            "selectedColor", [](const Selectable& s) { return s.colors.selectedColor; },
            [](Selectable& s, Color c) { s.colors.selectedColor = c; })
        .Property(
            "disabledColor", [](const Selectable& s) { return s.colors.disabledColor; },
            [](Selectable& s, Color c) { s.colors.disabledColor = c; })
        .Property(
            "colorMultiplier", [](const Selectable& s) { return s.colors.colorMultiplier; },
            [](Selectable& s, float v) { s.colors.colorMultiplier = v; })
        .Property(
            "fadeDuration", [](const Selectable& s) { return s.colors.fadeDuration; },
            [](Selectable& s, float v) { s.colors.fadeDuration = v; });
}

// What is described is the persistent part of the event. Listeners added in code are not part of
// it, so a copy made by Instantiate has the calls from the data but must have its code listeners
// added again.
ENGINE_COMPONENT(Button, "Button")
void Button::Describe(TypeBuilder<Button>& t) {
    // The getter returns a copy of the calls and the setter replaces the whole list, leaving
    // listeners already added in code in place.
    t.Base<Selectable>().Property(
        "onClick", [](const Button& b) { return b.onClick.persistentCalls(); },
        [](Button& b, PersistentEvent e) { b.onClick.persistentCalls() = std::move(e); });
}

ENGINE_COMPONENT(Toggle, "Toggle")
void Toggle::Describe(TypeBuilder<Toggle>& t) {
    // Loading sets the value quietly: a file describes a state, it does not toggle anything.
    t.Base<Selectable>()
        .Property("isOn", &Toggle::isOn,
                  [](Toggle& tg, bool on) {
                      // Writing the member directly keeps onValueChanged from being raised while a
                      // file is loaded.
                      tg.isOn_ = on;
                      // The write alone would leave the graphic showing the old state, so it is
                      // brought in line here.
                      tg.ShowGraphic(true);
                  })
        .Field("toggleTransition", &Toggle::toggleTransition)
        .Enum<ToggleTransition>({{"None", ToggleTransition::None}, {"Fade", ToggleTransition::Fade}})
        .Field("graphic", &Toggle::graphic_)
        .Field("group", &Toggle::group_)
        .Property(
            "onValueChanged", [](const Toggle& tg) { return tg.onValueChanged.persistentCalls(); },
            [](Toggle& tg, PersistentEvent e) { tg.onValueChanged.persistentCalls() = std::move(e); });
}

// The group lists no toggles. Membership is set from the other side, by the group entry of each
// Toggle, so adding a toggle to a group does not touch this component.
ENGINE_COMPONENT(ToggleGroup, "ToggleGroup")
void ToggleGroup::Describe(TypeBuilder<ToggleGroup>& t) {
    t.Base<Behaviour>().Field("allowSwitchOff", &ToggleGroup::allowSwitchOff);
}

// Only the set-up is described. There is no entry for the current speed or scroll position, so
// neither can be set here. As with Button, onValueChanged covers the persistent calls and not the
// listeners added in code.
ENGINE_COMPONENT(ScrollRect, "ScrollRect")
void ScrollRect::Describe(TypeBuilder<ScrollRect>& t) {
    t.Base<Behaviour>()
        .Field("content", &ScrollRect::content_)
        .Field("viewport", &ScrollRect::viewport_)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("movementType", &ScrollRect::movementType)
        .Enum<MovementType>({{"Unrestricted", MovementType::Unrestricted},
                             {"Elastic", MovementType::Elastic},
                             {"Clamped", MovementType::Clamped}})
        .Field("elasticity", &ScrollRect::elasticity)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate)
        .Field("scrollSensitivity", &ScrollRect::scrollSensitivity)
        .Property(
            "onValueChanged", [](const ScrollRect& s) { return s.onValueChanged.persistentCalls(); },
            [](ScrollRect& s, PersistentEvent e) { s.onValueChanged.persistentCalls() = std::move(e); });
}

// Describes where the cells go and what they are made from, not what they show: there is no entry
// for the items or their number, so those have to come from code.
ENGINE_COMPONENT(RecyclingGridView, "RecyclingGridView")
void RecyclingGridView::Describe(TypeBuilder<RecyclingGridView>& t) {
    t.Base<Behaviour>()
        .Field("scrollRect", &RecyclingGridView::scrollRect_)
        .Field("cellTemplate", &RecyclingGridView::cellTemplate_)
        .Field("cellsPerRow", &RecyclingGridView::cellsPerRow)
        .Field("cellSize", &RecyclingGridView::cellSize)
        .Field("spacing", &RecyclingGridView::spacing);
    // Not a LayoutGroup, yet it gets the same four padding keys through the shared helper, so
    // files spell padding alike for both.
    Padding<RecyclingGridView>(t, &RecyclingGridView::padding);
}

}  // namespace Engine
