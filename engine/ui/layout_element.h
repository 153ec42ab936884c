#pragma once
// Layout inputs. A component that has a size to offer (Image, Text, a layout group,
// LayoutElement) implements ILayoutElement; one that sizes or places rectangles (layout groups,
// ContentSizeFitter) implements ILayoutController. Sizes are in the parent's canvas units.
//
// The layout pass of a canvas tree runs, in this order: CalculateLayoutInputHorizontal
// (children before parents), SetLayoutHorizontal (parents before children; on one object the
// fitters before the groups), then the same two for the vertical axis — so a text's preferred
// height is measured at the width its group gave it.
//
// Reading a property (LayoutUtility): among the enabled elements on the object, the value of
// the highest layoutPriority wins; on equal priority the largest; negative values mean "not
// set" and are skipped. Defaults: min 0, preferred 0, flexible 0. Preferred is never below min.
#include "engine/core/component.h"

namespace Engine {

template <class C>
class TypeBuilder;
class RectTransform;

struct ILayoutElement {
    virtual ~ILayoutElement() = default;
    virtual void CalculateLayoutInputHorizontal() {}
    virtual void CalculateLayoutInputVertical() {}
    virtual float minWidth() const { return -1; }
    virtual float preferredWidth() const { return -1; }
    virtual float flexibleWidth() const { return -1; }
    virtual float minHeight() const { return -1; }
    virtual float preferredHeight() const { return -1; }
    virtual float flexibleHeight() const { return -1; }
    virtual int layoutPriority() const { return 0; }
};

struct ILayoutController {
    virtual ~ILayoutController() = default;
    virtual void SetLayoutHorizontal() = 0;
    virtual void SetLayoutVertical() = 0;
    // Fitters size their own rect and run before the groups on the same object.
    virtual bool isSelfController() const { return false; }
};

// Lets a child stay out of its parent's layout group.
struct ILayoutIgnorer {
    virtual ~ILayoutIgnorer() = default;
    virtual bool ignoreLayout() const = 0;
};

// Overrides the sizes the other components of its object report (priority 1).
class LayoutElement : public Behaviour, public ILayoutElement, public ILayoutIgnorer {
  public:
    bool ignoreLayout() const override { return enabled() && ignoreLayout_; }
    void SetIgnoreLayout(bool on) { ignoreLayout_ = on; }
    float minWidth() const override { return minWidth_; }
    float minHeight() const override { return minHeight_; }
    float preferredWidth() const override { return preferredWidth_; }
    float preferredHeight() const override { return preferredHeight_; }
    float flexibleWidth() const override { return flexibleWidth_; }
    float flexibleHeight() const override { return flexibleHeight_; }
    int layoutPriority() const override { return layoutPriority_; }
    void SetMinWidth(float v) { minWidth_ = v; }
    void SetMinHeight(float v) { minHeight_ = v; }
    void SetPreferredWidth(float v) { preferredWidth_ = v; }
    void SetPreferredHeight(float v) { preferredHeight_ = v; }
    void SetFlexibleWidth(float v) { flexibleWidth_ = v; }
    void SetFlexibleHeight(float v) { flexibleHeight_ = v; }
    void SetLayoutPriority(int p) { layoutPriority_ = p; }
    static void Describe(TypeBuilder<LayoutElement>& t);

  private:
    bool ignoreLayout_ = false;
    float minWidth_ = -1, minHeight_ = -1;
    float preferredWidth_ = -1, preferredHeight_ = -1;
    float flexibleWidth_ = -1, flexibleHeight_ = -1;
    int layoutPriority_ = 1;
};

namespace LayoutUtility {
// axis 0 = horizontal, 1 = vertical.
float GetMinSize(const RectTransform* rect, int axis);
float GetPreferredSize(const RectTransform* rect, int axis);
float GetFlexibleSize(const RectTransform* rect, int axis);
inline float GetMinWidth(const RectTransform* r) {
    return GetMinSize(r, 0);
}
inline float GetMinHeight(const RectTransform* r) {
    return GetMinSize(r, 1);
}
inline float GetPreferredWidth(const RectTransform* r) {
    return GetPreferredSize(r, 0);
}
inline float GetPreferredHeight(const RectTransform* r) {
    return GetPreferredSize(r, 1);
}
inline float GetFlexibleWidth(const RectTransform* r) {
    return GetFlexibleSize(r, 0);
}
inline float GetFlexibleHeight(const RectTransform* r) {
    return GetFlexibleSize(r, 1);
}
bool IgnoresLayout(const RectTransform* rect);
// Min, preferred (never below min) and flexible size in one look at the components.
struct Sizes {
    float min = 0, preferred = 0, flexible = 0;
};
Sizes GetSizes(const RectTransform* rect, int axis);
}  // namespace LayoutUtility

}  // namespace Engine
