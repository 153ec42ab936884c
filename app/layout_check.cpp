#include "app/layout_check.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <optional>

#include "engine/core/log.h"
#include "engine/core/rect.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/render/camera.h"
#include "engine/render/sprite_renderer.h"
#include "engine/ui/canvas.h"
#include "engine/render/sprite.h"
#include "engine/render/texture2d.h"
#include "engine/ui/graphic.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"
#include "engine/ui/selectable.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"

namespace App::LayoutCheck {

namespace {

using Engine::Rect;
using Engine::SceneObject;
using Engine::Vector2;
using Engine::Vector3;

Rect Bounds(const std::vector<Vector2>& points) {
    float x0 = points[0].x, x1 = x0, y0 = points[0].y, y1 = y0;
    for (const Vector2& p : points) {
        x0 = std::min(x0, p.x);
        x1 = std::max(x1, p.x);
        y0 = std::min(y0, p.y);
        y1 = std::max(y1, p.y);
    }
    return {x0, y0, x1 - x0, y1 - y0};
}

std::optional<Rect> Intersect(const Rect& a, const Rect& b) {
    const float x0 = std::max(a.xMin(), b.xMin()), x1 = std::min(a.xMax(), b.xMax());
    const float y0 = std::max(a.yMin(), b.yMin()), y1 = std::min(a.yMax(), b.yMax());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    return Rect{x0, y0, x1 - x0, y1 - y0};
}

// Each graphic the frame draws, back to front, with its root canvas and its draw order (every
// item of a canvas counts, from 1).
template <class Fn>
void EachGraphic(const Engine::UIFrame& frame, Fn&& fn) {
    int order = 0;
    for (const Engine::UIDrawGroup& group : frame.groups) {
        const Engine::Canvas* canvas = group.rootCanvas ? group.rootCanvas : group.canvas;
        if (!canvas) continue;
        for (const Engine::UIDrawItem& item : group.items) {
            ++order;
            if (item.kind == Engine::UIDrawItem::Kind::Graphic && item.graphic) fn(canvas, item, order);
        }
    }
}

// A local rectangle placed by `world`, as screen pixels seen through `canvas`.
Rect ScreenRect(const Rect& local, const Engine::Matrix4x4& world, const Engine::Canvas* canvas) {
    std::vector<Vector2> pts;
    for (Vector2 c :
         {local.min(), Vector2{local.xMax(), local.yMin()}, local.max(), Vector2{local.xMin(), local.yMax()}})
        pts.push_back(canvas->WorldToScreenPoint(world.MultiplyPoint(Vector3(c))));
    return Bounds(pts);
}

bool IsAncestor(const SceneObject* a, const SceneObject* b) {  // a above (or equal to) b
    for (const Engine::Transform* t = b ? b->transform() : nullptr; t; t = t->parent())
        if (t->sceneObject() == a) return true;
    return false;
}

std::string PathBelow(const SceneObject* top, const SceneObject* o) {
    std::string path = o->name();
    for (const Engine::Transform* t = o->transform()->parent(); t && t->sceneObject() != top; t = t->parent())
        path = t->sceneObject()->name() + "/" + path;
    return top && top != o ? top->name() + "/" + path : path;
}

std::string Excerpt(const std::string& text) {
    std::string s = text.substr(0, 40);
    std::replace(s.begin(), s.end(), '\n', ' ');
    return s.size() < text.size() ? s + "..." : s;
}

// The child of the root canvas that holds `o`: the screen it belongs to.
SceneObject* ScreenOf(SceneObject* o, const Engine::Canvas* root) {
    SceneObject* rootObject = root ? root->sceneObject() : nullptr;
    Engine::Transform* t = o->transform();
    while (t->parent() && t->parent()->sceneObject() != rootObject) t = t->parent();
    return t->parent() ? t->sceneObject() : rootObject;
}

// The nearest control at or above `o` within its screen (a button, a toggle).
Engine::Selectable* ControlOf(SceneObject* o, SceneObject* screen) {
    for (Engine::Transform* t = o->transform(); t; t = t->parent()) {
        if (auto* s = t->sceneObject()->Get<Engine::Selectable>()) return s;
        if (t->sceneObject() == screen) break;
    }
    return nullptr;
}

struct Widget {
    SceneObject* object = nullptr;
    Engine::Graphic* graphic = nullptr;
    SceneObject* screen = nullptr;
    Engine::Selectable* control = nullptr;  // the control it belongs to, if any
    Rect rect;                              // what shows, in screen pixels (clipped by masks)
    int order = 0;                          // draw order, back to front
    bool sheet = false;                     // a picture over a third of the screen or more
    Rect whole;                             // a control's whole box, masks aside
    std::optional<Rect> clip;               // the mask it is drawn through, if any
    Engine::ScrollRect* scroll = nullptr;   // the scroll view whose content carries it
    std::optional<Rect> content;            // that content's box
    float pixelsPerUnit = 1;                // a text's canvas units to screen pixels (its canvas's scale)
    std::string Name() const {
        std::string n = PathBelow(screen, object);
        if (auto* t = object->Get<Engine::Text>()) n += " (\"" + Excerpt(t->text()) + "\")";
        return n;
    }
};

struct Scan {
    std::vector<Widget> texts, controls, pictures;
    std::vector<Widget> plates;  // masked pictures that carry a text of their own (a chat bubble)
    std::map<SceneObject*, int> coveringFrom;  // screen -> first draw order of a full-screen cover
    std::map<SceneObject*, float> coverAlpha;  // screen -> how opaque that cover is
    std::vector<Widget> fullScreen;            // opaque pictures over the whole screen, back to front
    std::map<SceneObject*, int> firstDrawn;    // screen -> draw order of the first thing it shows
    std::vector<Problem> problems;
};

// Whether the picture is the plate of a text of its own (a bubble, a row): a child text that
// shows words.
bool CarriesText(const SceneObject* o) {
    const Engine::Transform* t = o->transform();
    for (int i = 0; i < t->childCount(); ++i) {
        const SceneObject* child = t->GetChild(i)->sceneObject();
        const auto* text = child->Get<Engine::Text>();
        if (child->activeInHierarchy() && text && text->enabled() && !text->text().empty()) return true;
    }
    return false;
}

std::optional<Rect> ClipRect(const Engine::UIFrame& frame, int clip, const Engine::Canvas* canvas) {
    std::optional<Rect> r;
    for (int i = clip; i >= 0; i = frame.clips[static_cast<size_t>(i)].parent) {
        const Engine::UIClip& c = frame.clips[static_cast<size_t>(i)];
        if (!c.rect) continue;
        Rect here = ScreenRect(c.rect->rect(), c.world, canvas);
        r = r ? Intersect(*r, here).value_or(Rect{}) : here;
    }
    return r;
}

bool Passing(const SceneObject* screen, const Options& options) {
    return std::find(options.passingLayers.begin(), options.passingLayers.end(), screen->name()) !=
           options.passingLayers.end();
}

// A text or control drawn above another one of a different screen hides what it covers only
// when a dim or a background over the whole screen is drawn between them (its own screen's, or
// another screen's in between: a story level's scene between the home screen and the story HUD).
bool Covered(const Scan& scan, const Widget& lower, const Widget& upper) {
    for (const auto& [screen, from] : scan.coveringFrom)
        if (from > lower.order && from <= upper.order) return true;
    return false;
}

bool Overlapping(const Rect& a, const Rect& b, float tolerance) {
    std::optional<Rect> i = Intersect(a, b);
    return i && i->width > tolerance && i->height > tolerance;
}

void CheckText(Engine::Text& text, const Engine::Matrix4x4& world, const Engine::Canvas* canvas, Widget& w,
               float tolerance, std::vector<Problem>& problems) {
    const Engine::TextLayout& layout = text.layout();
    if (layout.quads.empty()) return;
    std::vector<Vector2> corners;
    for (const Engine::TextGlyphQuad& q : layout.quads) {
        corners.push_back(q.rect.min());
        corners.push_back(q.rect.max());
    }
    const Rect local = Bounds(corners);
    const Rect letters = ScreenRect(local, world, canvas);
    const Rect box = ScreenRect(text.rectTransform()->rect(), world, canvas);
    // The size the letters are set at on this screen; a card's passing scale-in does not make
    // them small.
    w.pixelsPerUnit = canvas->scaleFactor();
    const std::string screen = w.screen ? w.screen->name() : "";
    if (layout.totalLines > static_cast<int>(layout.lines.size()))
        problems.push_back({"clipped", screen, w.Name() + " loses lines to its box", ""});
    else if (letters.xMin() < box.xMin() - tolerance || letters.xMax() > box.xMax() + tolerance ||
             letters.yMin() < box.yMin() - tolerance || letters.yMax() > box.yMax() + tolerance)
        problems.push_back({"clipped", screen, w.Name() + " runs out of its box", ""});
    w.rect = letters;
}

float Luminance(const Engine::Color& c) {
    auto linear = [](float v) {
        v = std::clamp(v, 0.0f, 1.0f);
        return v <= 0.04045f ? v / 12.92f : std::pow((v + 0.055f) / 1.055f, 2.4f);
    };
    return 0.2126f * linear(c.r) + 0.7152f * linear(c.g) + 0.0722f * linear(c.b);
}

// Whether the texture's pixels can be read now: a page still loading, or one whose holds are off
// (a screen under another's still), has none to judge.
bool Readable(const Engine::Texture2D& texture) {
    return !texture.isLoading() && texture.isResident();
}

// The colour a picture shows over the middle of its sprite (sliced buttons: the body), its
// tint included; nullopt when it has no sprite to read.
std::optional<Engine::Color> PictureColour(const Engine::Image& image) {
    const std::shared_ptr<Engine::Sprite>& sprite = image.sprite();
    const std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
    if (!texture) return image.color();
    if (!Readable(*texture)) return std::nullopt;
    const Rect r = sprite->rect();
    const int x = static_cast<int>(r.x + r.width * 0.3f), y = static_cast<int>(r.y + r.height * 0.3f);
    const int w = std::max(1, static_cast<int>(r.width * 0.4f)),
              h = std::max(1, static_cast<int>(r.height * 0.4f));
    const std::vector<Engine::Color> pixels = texture->GetPixels(x, y, w, h);
    Engine::Color sum{0, 0, 0, 0};
    int n = 0;
    for (const Engine::Color& c : pixels)
        if (c.a >= 0.5f) {
            sum = sum + c;
            ++n;
        }
    if (n == 0) return std::nullopt;
    return Engine::Color(sum.r / n, sum.g / n, sum.b / n, 1) * image.color();
}

// The share of a picture's sprite that is solid (alpha 0.5 or more): a glow or a halo behind a
// title is mostly see-through, a badge or a button is not. Pictures without a sprite are solid.
float SolidShare(const Engine::Graphic* g) {
    auto* image = dynamic_cast<const Engine::Image*>(g);
    const std::shared_ptr<Engine::Sprite> sprite = image ? image->sprite() : nullptr;
    const std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
    if (!texture || !Readable(*texture)) return 1;
    static std::map<const Engine::Sprite*, float> known;  // sprites live as long as their atlas
    if (auto it = known.find(sprite.get()); it != known.end()) return it->second;
    const Rect r = sprite->rect();
    // About 1024 samples, read as 32 rows: a large sprite's whole block is never held at once.
    const int width = std::max(1, static_cast<int>(r.width)),
              height = std::max(1, static_cast<int>(r.height));
    const int rows = std::min(height, 32);
    const int step = std::max(1, width / 32);
    int solid = 0, seen = 0;
    for (int k = 0; k < rows; ++k) {
        const int y = static_cast<int>(r.y) + (k * height) / rows;
        const std::vector<Engine::Color> row = texture->GetPixels(static_cast<int>(r.x), y, width, 1);
        for (size_t i = 0; i < row.size(); i += static_cast<size_t>(step), ++seen) solid += row[i].a >= 0.5f;
    }
    const float share = seen ? static_cast<float>(solid) / seen : 1;
    known[sprite.get()] = share;
    return share;
}

bool Contains(const Rect& outer, const Rect& inner, float tolerance) {
    return inner.xMin() >= outer.xMin() - tolerance && inner.xMax() <= outer.xMax() + tolerance &&
           inner.yMin() >= outer.yMin() - tolerance && inner.yMax() <= outer.yMax() + tolerance;
}

// The share of the picture that is solid over `area` (screen pixels inside its drawn box),
// read from its sprite; 1 when there is no sprite to read.
float SolidShareIn(const Widget& p, const Rect& area) {
    auto* image = dynamic_cast<const Engine::Image*>(p.graphic);
    const std::shared_ptr<Engine::Sprite> sprite = image ? image->sprite() : nullptr;
    const std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
    if (!texture || !Readable(*texture) || p.rect.width <= 0 || p.rect.height <= 0) return 1;
    const Rect r = sprite->rect();
    const float u0 = (area.xMin() - p.rect.xMin()) / p.rect.width,
                u1 = (area.xMax() - p.rect.xMin()) / p.rect.width;
    const float v0 = (area.yMin() - p.rect.yMin()) / p.rect.height,
                v1 = (area.yMax() - p.rect.yMin()) / p.rect.height;
    const int x = static_cast<int>(r.x + r.width * std::clamp(u0, 0.0f, 1.0f));
    const int y = static_cast<int>(r.y + r.height * std::clamp(v0, 0.0f, 1.0f));
    const int w =
        std::max(1, static_cast<int>(r.width * (std::clamp(u1, 0.0f, 1.0f) - std::clamp(u0, 0.0f, 1.0f))));
    const int h =
        std::max(1, static_cast<int>(r.height * (std::clamp(v1, 0.0f, 1.0f) - std::clamp(v0, 0.0f, 1.0f))));
    const std::vector<Engine::Color> pixels = texture->GetPixels(x, y, w, h);
    if (pixels.empty()) return 1;
    int solid = 0, seen = 0;
    const size_t step = std::max<size_t>(1, pixels.size() / 512);
    for (size_t i = 0; i < pixels.size(); i += step, ++seen) solid += pixels[i].a >= 0.5f;
    return static_cast<float>(solid) / seen;
}

bool SheetBetween(const Scan& scan, int from, int to) {
    for (const Widget& q : scan.pictures)
        if (q.sheet && q.order > from && q.order < to) return true;
    return false;
}

// Whether a picture drawn between `below` and the text holds all of the text's letters: the
// text's own plate, which hides `below` under the letters.
bool BackedBetween(const Scan& scan, const Widget& below, const Widget& text, float tolerance) {
    for (const Widget& q : scan.pictures)
        if (q.order > below.order && q.order < text.order && Contains(q.rect, text.rect, tolerance))
            return true;
    return false;
}

// A picture over a good share of a text's letters: drawn after it (the letters are hidden), or
// drawn before it without holding all of them (not its background: the two collide).
void CheckCovered(Scan& scan, const Widget& text, const Options& options) {
    const float letters = text.rect.width * text.rect.height;
    if (letters <= 0) return;
    for (const Widget& p : scan.pictures) {
        if (p.sheet) continue;  // a dim or a white sheet over much of the screen covers on purpose
        // A panel of a screen drawn above (a dialogue box over the HUD) hides what lies under it
        // on purpose; a clash of its texts with those is an overlap, not a cover.
        if (p.screen != text.screen && p.order > text.order) continue;
        // A picture over a sheet drawn after the text belongs to a popup above it.
        if (p.order > text.order && SheetBetween(scan, text.order, p.order)) continue;
        // A large picture behind a small text is backdrop art (a logo, a scene), not a badge.
        if (p.order < text.order && p.rect.width * p.rect.height > 4 * letters) continue;
        if (p.order < text.order &&
            (p.screen != text.screen || Contains(p.rect, text.rect, options.tolerance) ||
             SolidShare(p.graphic) < 0.6f || BackedBetween(scan, p, text, options.tolerance)))
            continue;
        if (IsAncestor(p.object, text.object) || IsAncestor(text.object, p.object)) continue;
        if (text.control && text.control == p.control) continue;
        if (p.screen != text.screen &&
            (Passing(p.screen, options) || Passing(text.screen, options) || Covered(scan, text, p)))
            continue;
        std::optional<Rect> i = Intersect(text.rect, p.rect);
        if (!i || i->width <= options.tolerance || i->height <= options.tolerance) continue;
        if (i->width * i->height < letters * options.coveredShare) continue;
        if (SolidShareIn(p, *i) < 0.3f) continue;  // the picture's see-through margin
        scan.problems.push_back({"covered", text.screen->name(), text.Name(),
                                 p.screen == text.screen ? p.Name() : p.screen->name() + ": " + p.Name()});
        return;  // one picture names the fault
    }
}

// A label against the topmost picture drawn before it under the middle of its letters that it
// stands on: a button's label on that button's pictures, or a text on its own plate (the
// picture of the object that holds it, around all of its letters: a grade's title on its
// ribbon). Free texts on decorated backdrops are left to the eye. Small letters need more
// contrast to be read than a large label does.
void CheckContrast(Scan& scan, const Widget& text, const Rect& screen, const Options& options) {
    const SceneObject* holder =
        text.object->transform()->parent() ? text.object->transform()->parent()->sceneObject() : nullptr;
    const Vector2 middle = text.rect.center();
    const Widget* behind = nullptr;
    for (const Widget& p : scan.pictures) {
        if (p.order >= text.order) break;
        const bool plate =
            !text.control && p.object == holder && Contains(p.rect, text.rect, options.tolerance);
        if (!plate && (!text.control || p.control != text.control)) continue;
        if (middle.x < p.rect.xMin() || middle.x > p.rect.xMax() || middle.y < p.rect.yMin() ||
            middle.y > p.rect.yMax())
            continue;
        behind = &p;
    }
    auto* image = behind ? dynamic_cast<Engine::Image*>(behind->graphic) : nullptr;
    auto* label = dynamic_cast<Engine::Text*>(text.graphic);
    if (!image || !label) return;
    std::optional<Engine::Color> back = PictureColour(*image);
    if (!back) return;
    const float size = static_cast<float>(label->resizedFontSize()) * text.pixelsPerUnit;
    const bool small = size + 0.5f < screen.height * options.smallText;
    const float least = small ? options.minContrastSmall : options.minContrast;
    const float contrast = Contrast(label->color(), *back);
    if (contrast >= least) return;
    scan.problems.push_back({"faint", text.screen->name(),
                             text.Name() + " hardly shows on its background (contrast " +
                                 Engine::Log::Cat(std::round(contrast * 100) / 100, ", ",
                                                  small ? "small letters need " : "a label needs ", least) +
                                 ")",
                             behind->Name()});
}

// The scroll view that carries `o` in its content, if any.
Engine::ScrollRect* ScrollOf(SceneObject* o) {
    for (Engine::Transform* t = o->transform()->parent(); t; t = t->parent())
        if (auto* scroll = t->sceneObject()->Get<Engine::ScrollRect>();
            scroll && scroll->isActiveAndEnabled() && scroll->content() &&
            IsAncestor(scroll->content()->sceneObject(), o))
            return scroll;
    return nullptr;
}

// A control its mask (a list's frame, or the screen edge the frame runs to) shows only in part
// is cut for good when its list cannot bring it whole into view: no scroll view moves along
// that side, or its content ends before the control does. It is cut just as badly when it is
// the list's last control on that side: the cut reads as "more beyond" and nothing follows (a
// row laid out to fit that misses by part of an icon).
void CheckCut(Scan& scan, const std::vector<Widget>& widgets, const Rect& screen, float tol) {
    for (const Widget& c : widgets) {
        if (!c.clip) continue;  // unmasked: "offscreen" speaks for it
        const std::optional<Rect> view = Intersect(*c.clip, screen);
        if (!view || !Overlapping(c.whole, *view, tol)) continue;
        const float out[4] = {view->xMin() - c.whole.xMin(), c.whole.xMax() - view->xMax(),
                              view->yMin() - c.whole.yMin(), c.whole.yMax() - view->yMax()};
        Engine::ScrollRect* scroll = c.scroll;
        const std::optional<Rect>& content = c.content;
        for (int side = 0; side < 4; ++side) {
            if (out[side] <= tol) continue;
            const bool horizontal = side < 2;
            bool scrolls = false, last = true;
            if (scroll && content && (horizontal ? scroll->horizontal : scroll->vertical)) {
                // How far the content runs on past the view, and past the control itself.
                const float reach = side == 0   ? view->xMin() - content->xMin()
                                    : side == 1 ? content->xMax() - view->xMax()
                                    : side == 2 ? view->yMin() - content->yMin()
                                                : content->yMax() - view->yMax();
                const float after = side == 0   ? c.whole.xMin() - content->xMin()
                                    : side == 1 ? content->xMax() - c.whole.xMax()
                                    : side == 2 ? c.whole.yMin() - content->yMin()
                                                : content->yMax() - c.whole.yMax();
                scrolls = reach >= out[side] - tol;
                // Room for no other control of its size beyond it: it ends the list.
                last = after < (horizontal ? c.whole.width : c.whole.height);
            }
            if (scrolls && !last) continue;
            scan.problems.push_back(
                {"cut", c.screen->name(),
                 c.Name() + (scrolls ? " is cut by its list's edge at the list's end"
                                     : " is cut by its list's edge and cannot be scrolled in"),
                 ""});
            break;
        }
    }
}

// A popup that dims what lies below it only lightly (less than half: a level's card keeps her
// in sight) leaves the controls below it reading as live. One that the popup's panel covers in
// part shows around the panel as if drawn with it (style icons peeking out beside a score
// card). Under a heavier dim the screen below reads as put away; wholly under the panel a
// control is hidden, and so is one under an opaque picture over the whole screen.
void CheckUnder(Scan& scan, const Options& options) {
    for (const Widget& c : scan.controls) {
        if (Passing(c.screen, options)) continue;
        for (const Widget& p : scan.pictures) {
            if (p.order <= c.order || p.screen == c.screen || p.sheet || Passing(p.screen, options)) continue;
            // Only a popup: a light dim over the whole screen drawn between the control and the panel.
            auto dim = scan.coveringFrom.find(p.screen);
            if (dim == scan.coveringFrom.end() || dim->second <= c.order || dim->second > p.order ||
                scan.coverAlpha[p.screen] >= 0.5f)
                continue;
            if (std::any_of(scan.fullScreen.begin(), scan.fullScreen.end(),
                            [&](const Widget& f) { return f.order > c.order && f.order < p.order; }))
                continue;
            std::optional<Rect> i = Intersect(c.rect, p.rect);
            if (!i || i->width <= options.tolerance || i->height <= options.tolerance) continue;
            if (Contains(p.rect, c.rect, options.tolerance)) continue;
            if (SolidShareIn(p, *i) < 0.6f) continue;
            scan.problems.push_back({"under", c.screen->name(), c.Name() + " shows from under a popup",
                                     p.screen->name() + ": " + p.Name()});
            break;
        }
    }
}

bool Named(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

// The toast a widget belongs to, if any: the child of a toast layer that holds it, or a toast
// screen itself.
SceneObject* ToastOf(const Widget& w, const Options& options) {
    if (!w.screen) return nullptr;
    if (Named(options.toastScreens, w.screen->name())) return w.screen;
    if (!Named(options.toastLayers, w.screen->name()) || w.object == w.screen) return nullptr;
    Engine::Transform* t = w.object->transform();
    while (t->parent() && t->parent()->sceneObject() != w.screen) t = t->parent();
    return t->sceneObject();
}

// One toast at a time, and none over a control of a screen below it (a control under a dim
// drawn before the toast is put away, and does not count).
void CheckToasts(Scan& scan, const Options& options) {
    struct Shown {
        SceneObject* toast;
        const Widget* first;  // its first text
        Rect rect;            // its pictures and texts together
    };
    std::vector<Shown> shown;
    auto add = [&](const Widget& w, bool text) {
        SceneObject* toast = ToastOf(w, options);
        if (!toast) return;
        auto it = std::find_if(shown.begin(), shown.end(), [&](const Shown& s) { return s.toast == toast; });
        if (it == shown.end()) {
            if (!text) return;  // a toast shows once its words do
            shown.push_back({toast, &w, w.rect});
            return;
        }
        const float x0 = std::min(it->rect.xMin(), w.rect.xMin()),
                    y0 = std::min(it->rect.yMin(), w.rect.yMin());
        const float x1 = std::max(it->rect.xMax(), w.rect.xMax()),
                    y1 = std::max(it->rect.yMax(), w.rect.yMax());
        it->rect = {x0, y0, x1 - x0, y1 - y0};
    };
    for (const Widget& t : scan.texts) add(t, true);
    for (const Widget& p : scan.pictures) add(p, false);
    if (shown.size() > 1)
        scan.problems.push_back({"toasts", shown[0].first->screen->name(),
                                 "two toasts at once: " + shown[0].first->Name(),
                                 shown[1].first->screen->name() + ": " + shown[1].first->Name()});
    for (const Shown& s : shown)
        for (const Widget& c : scan.controls) {
            if (c.screen == s.first->screen || Named(options.toastScreens, c.screen->name()) ||
                Named(options.toastLayers, c.screen->name()))
                continue;
            if (!Overlapping(c.rect, s.rect, options.tolerance) || Covered(scan, c, *s.first)) continue;
            scan.problems.push_back({"covers", s.first->screen->name(),
                                     PathBelow(s.first->screen, s.toast) + " covers a control",
                                     c.screen->name() + ": " + c.Name()});
            break;  // one control names the fault
        }
}

// Whether an image shows one flat colour: no picture (it draws its tint), the white stand-in of
// a texture, or a sprite whose pixels are all of one colour. A texture still loading, or one
// whose pages hold no pixels now, is not judged.
bool FlatColour(const Engine::Image& image) {
    const std::shared_ptr<Engine::Sprite>& sprite = image.sprite();
    const std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
    if (!texture || texture == Engine::Texture2D::whiteTexture()) return true;
    if (!Readable(*texture)) return false;  // no pixels to judge
    const Rect r = sprite->rect();
    const std::vector<Engine::Color> pixels =
        texture->GetPixels(static_cast<int>(r.x), static_cast<int>(r.y),
                           std::max(1, static_cast<int>(r.width)), std::max(1, static_cast<int>(r.height)));
    if (pixels.empty()) return false;
    const Engine::Color first = pixels.front();
    const size_t step = std::max<size_t>(1, pixels.size() / 4096);
    for (size_t i = 0; i < pixels.size(); i += step) {
        const Engine::Color& c = pixels[i];
        if (std::abs(c.r - first.r) > 0.02f || std::abs(c.g - first.g) > 0.02f ||
            std::abs(c.b - first.b) > 0.02f || std::abs(c.a - first.a) > 0.02f)
            return false;
    }
    return true;
}

// The backdrop the player sees is the topmost opaque picture over the whole screen, when it is
// the first thing its screen draws (one drawn over its screen's own content is an overlay: a
// flash, a fade). Shown as one flat colour with no art laid over it (the studio's walls over
// the stage colour), it is a stand-in where the screen's picture belongs.
void CheckBackdrop(Scan& scan, const Rect& screen, const Options& options) {
    if (scan.fullScreen.empty()) return;
    const Widget& back = scan.fullScreen.back();
    if (scan.firstDrawn[back.screen] != back.order) return;
    const SceneObject* canvas = back.screen->parent();
    if (canvas && std::find(options.hostCanvases.begin(), options.hostCanvases.end(), canvas->name()) !=
                      options.hostCanvases.end())
        return;
    auto* image = dynamic_cast<Engine::Image*>(back.graphic);
    if (!image || !FlatColour(*image)) return;
    for (const Widget& p : scan.pictures) {
        if (p.order <= back.order || p.rect.width < screen.width * 0.95f ||
            p.rect.height < screen.height * 0.95f)
            continue;
        auto* art = dynamic_cast<Engine::Image*>(p.graphic);
        if (!art || !FlatColour(*art)) return;
    }
    scan.problems.push_back({"flat", back.screen->name(),
                             back.Name() + " shows one flat colour where the screen's backdrop goes", ""});
}

}  // namespace

float Contrast(const Engine::Color& a, const Engine::Color& b) {
    const float la = Luminance(a), lb = Luminance(b);
    return (std::max(la, lb) + 0.05f) / (std::min(la, lb) + 0.05f);
}

std::string Problem::Line() const {
    std::string s = "Layout: " + screen + ": " + kind + ": " + first;
    if (!second.empty()) s += " <-> " + second;
    return s;
}

std::vector<Problem> CheckCanvases(const Options& options) {
    Engine::UISystem* ui = Engine::UISystem::TryCurrent();
    if (!ui) return {};
    ui->UpdateCanvases();
    ui->RunLayout();
    Engine::UIFrame frame;
    ui->BuildFrame(frame);
    const Vector2 screenSize = ui->screenSize();
    const Rect screen{0, 0, screenSize.x, screenSize.y};

    Scan scan;
    std::map<Engine::Selectable*, size_t> seenControls;
    EachGraphic(frame, [&](const Engine::Canvas* canvas, const Engine::UIDrawItem& item, int order) {
        Engine::Graphic* g = item.graphic;
        if (item.alpha * g->color().a < 0.05f) return;
        // A tap area that draws nothing (a "tap outside to close" panel) is nothing a player sees.
        if (dynamic_cast<Engine::EmptyRaycast*>(g)) return;
        SceneObject* o = g->sceneObject();
        Widget w;
        w.object = o;
        w.screen = ScreenOf(o, canvas);
        w.control = ControlOf(o, w.screen);
        w.order = order;
        const std::optional<Rect> clip = ClipRect(frame, item.clip, canvas);
        const Rect drawn = ScreenRect(g->rectTransform()->rect(), item.world, canvas);
        const bool wholeScreen = drawn.width >= screen.width * 0.95f && drawn.height >= screen.height * 0.95f;
        // A dim or a background over the whole screen hides what lies below it.
        if (item.alpha * g->color().a >= 0.25f && wholeScreen && !scan.coveringFrom.count(w.screen)) {
            scan.coveringFrom[w.screen] = order;
            scan.coverAlpha[w.screen] = item.alpha * g->color().a;
        }
        scan.firstDrawn.emplace(w.screen, order);

        w.graphic = g;
        if (wholeScreen && item.alpha * g->color().a >= 0.95f && (!clip || Contains(*clip, screen, 0))) {
            Widget back = w;
            back.rect = drawn;
            scan.fullScreen.push_back(back);
        }
        if (auto* image = dynamic_cast<Engine::Image*>(g);
            image && item.alpha * g->color().a >= 0.5f && drawn.width > 0 && drawn.height > 0) {
            Widget p = w;
            p.rect = drawn;
            p.sheet = drawn.width * drawn.height >= screen.width * screen.height / 3;
            if (clip) {
                std::optional<Rect> shown = Intersect(drawn, *clip);
                if (shown) p.rect = *shown;
            }
            if (!clip || Intersect(drawn, *clip)) scan.pictures.push_back(p);
            if (clip && Intersect(drawn, *clip) && CarriesText(o)) {
                Widget plate = p;
                plate.whole = drawn;
                plate.clip = clip;
                plate.scroll = ScrollOf(o);
                if (Engine::RectTransform* content = plate.scroll ? plate.scroll->content() : nullptr)
                    plate.content = ScreenRect(content->rect(), content->localToWorldMatrix(), canvas);
                scan.plates.push_back(plate);
            }
        }
        if (auto* text = dynamic_cast<Engine::Text*>(g)) {
            CheckText(*text, item.world, canvas, w, options.tolerance, scan.problems);
            if (w.rect.width <= 0) return;
            if (clip) {
                std::optional<Rect> shown = Intersect(w.rect, *clip);
                if (!shown) return;  // scrolled out of its list
                w.rect = *shown;
            }
            scan.texts.push_back(w);
        }
        if (Engine::Selectable* control = w.control; control && !seenControls.count(control)) {
            auto* rt = dynamic_cast<Engine::RectTransform*>(control->transform());
            if (!rt) return;
            Widget c = w;
            c.object = control->sceneObject();
            Rect r = ScreenRect(rt->rect(), rt->localToWorldMatrix(), canvas);
            if (clip) {
                std::optional<Rect> shown = Intersect(r, *clip);
                if (!shown) return;
                r = *shown;
            }
            c.whole = ScreenRect(rt->rect(), rt->localToWorldMatrix(), canvas);
            c.clip = clip;
            c.scroll = ScrollOf(c.object);
            if (Engine::RectTransform* content = c.scroll ? c.scroll->content() : nullptr)
                c.content = ScreenRect(content->rect(), content->localToWorldMatrix(), canvas);
            c.rect = r;
            seenControls[control] = scan.controls.size();
            scan.controls.push_back(c);
        }
    });

    const float tol = options.tolerance;
    for (const Widget& c : scan.controls) {
        // Wholly outside, it is parked there (a folded list, a panel slid away): nothing shows.
        if (!Overlapping(c.rect, screen, tol)) continue;
        if (c.rect.xMin() < -tol || c.rect.yMin() < -tol || c.rect.xMax() > screen.width + tol ||
            c.rect.yMax() > screen.height + tol)
            scan.problems.push_back(
                {"offscreen", c.screen->name(), c.Name() + " reaches outside the screen", ""});
    }
    auto compare = [&](const Widget& a, const Widget& b) {
        // `a` drawn first.
        if (a.object == b.object || IsAncestor(a.object, b.object) || IsAncestor(b.object, a.object)) return;
        if (a.control && a.control == b.control) return;
        if (a.screen != b.screen) {
            if (Passing(a.screen, options) || Passing(b.screen, options)) return;
            if (Covered(scan, a, b)) return;
        }
        if (!Overlapping(a.rect, b.rect, tol)) return;
        scan.problems.push_back({"overlaps", b.screen->name(), b.Name(),
                                 PathBelow(nullptr, a.screen) == b.screen->name()
                                     ? a.Name()
                                     : a.screen->name() + ": " + a.Name()});
    };
    for (size_t i = 0; i < scan.texts.size(); ++i)
        for (size_t j = i + 1; j < scan.texts.size(); ++j) compare(scan.texts[i], scan.texts[j]);
    for (const Widget& t : scan.texts)
        for (const Widget& c : scan.controls) {
            if (t.control == c.control) continue;  // its own button
            if (t.order < c.order)
                compare(t, c);
            else
                compare(c, t);
        }
    for (const Widget& t : scan.texts) {
        CheckCovered(scan, t, options);
        CheckContrast(scan, t, screen, options);
    }
    CheckCut(scan, scan.controls, screen, tol);
    CheckCut(scan, scan.plates, screen, tol);
    CheckUnder(scan, options);
    CheckBackdrop(scan, screen, options);
    CheckToasts(scan, options);
    return scan.problems;
}

std::vector<Problem> CheckClearOf(const Rect& area, const std::string& what,
                                  const std::vector<std::string>& except,
                                  const std::function<bool(const Rect&)>& shows, const Options& options) {
    std::vector<Problem> problems;
    Engine::UISystem* ui = Engine::UISystem::TryCurrent();
    if (!ui || area.width <= 0 || area.height <= 0) return problems;
    ui->UpdateCanvases();
    ui->RunLayout();
    Engine::UIFrame frame;
    ui->BuildFrame(frame);
    const Vector2 screenSize = ui->screenSize();
    for (const Engine::UIDrawGroup& group : frame.groups) {
        const Engine::Canvas* canvas = group.rootCanvas ? group.rootCanvas : group.canvas;
        if (!canvas) continue;
        for (const Engine::UIDrawItem& item : group.items) {
            if (item.kind != Engine::UIDrawItem::Kind::Graphic || !item.graphic) continue;
            Engine::Graphic* g = item.graphic;
            if (item.alpha * g->color().a < 0.5f) continue;
            SceneObject* o = g->sceneObject();
            SceneObject* screen = ScreenOf(o, canvas);
            if (Passing(screen, options) ||
                std::find(except.begin(), except.end(), screen->name()) != except.end())
                continue;
            Rect drawn = ScreenRect(g->rectTransform()->rect(), item.world, canvas);
            if (auto* text = dynamic_cast<Engine::Text*>(g)) {
                const Engine::TextLayout& layout = text->layout();
                if (layout.quads.empty()) continue;
                std::vector<Vector2> corners;
                for (const Engine::TextGlyphQuad& q : layout.quads) {
                    corners.push_back(q.rect.min());
                    corners.push_back(q.rect.max());
                }
                drawn = ScreenRect(Bounds(corners), item.world, canvas);
            }
            if (drawn.width >= screenSize.x * 0.95f && drawn.height >= screenSize.y * 0.95f) continue;
            std::optional<Rect> onScreen = Intersect(drawn, {0, 0, screenSize.x, screenSize.y});
            if (!onScreen) continue;  // waiting below the edge (a folded list)
            drawn = *onScreen;
            if (std::optional<Rect> clip = ClipRect(frame, item.clip, canvas)) {
                std::optional<Rect> shown = Intersect(drawn, *clip);
                if (!shown) continue;
                drawn = *shown;
            }
            if (!Overlapping(drawn, area, options.tolerance)) continue;
            if (shows && !shows(*Intersect(drawn, area))) continue;
            problems.push_back({"hides", screen->name(), PathBelow(screen, o) + " hides her " + what, ""});
        }
    }
    return problems;
}

std::vector<Problem> CheckRestsClear(SceneObject* root, const Engine::Camera* camera,
                                     const std::vector<std::pair<std::string, Rect>>& parts,
                                     const Options& options) {
    std::vector<Problem> problems;
    if (!root || !camera || !root->activeInHierarchy()) return problems;
    auto check = [&](const Engine::Component* what, const Rect& b) {
        if (b.width <= 0 || b.height <= 0) return;
        const Vector3 lo = camera->WorldToScreenPoint({b.xMin(), b.yMin(), 0});
        const Vector3 hi = camera->WorldToScreenPoint({b.xMax(), b.yMax(), 0});
        const Rect drawn{std::min(lo.x, hi.x), std::min(lo.y, hi.y), std::abs(hi.x - lo.x),
                         std::abs(hi.y - lo.y)};
        for (const auto& [name, part] : parts)
            if (Overlapping(drawn, part, options.tolerance))
                problems.push_back({"rests on", "stage",
                                    PathBelow(root, what->sceneObject()) + " rests on her " + name, ""});
    };
    for (Engine::SkeletonAnimation* s : root->GetAllInChildren<Engine::SkeletonAnimation>())
        if (s->enabled() && s->sceneObject()->activeInHierarchy() && s->color().a >= 0.05f)
            check(s, s->bounds());
    for (Engine::SpriteRenderer* s : root->GetAllInChildren<Engine::SpriteRenderer>())
        if (s->enabled() && s->sceneObject()->activeInHierarchy() && s->sprite() && s->color().a >= 0.05f)
            check(s, s->bounds());
    return problems;
}

namespace {

// A block of a texture's texels, read once and then looked up by uv.
struct Texels {
    std::vector<Engine::Color> pixels;
    int x = 0, y = 0, width = 0, height = 0;
    bool read = false;  // false: nothing to judge by, taken as solid
    bool Solid(float u, float v, int textureWidth, int textureHeight) const {
        if (!read) return true;
        const int tx = std::clamp(static_cast<int>(u * textureWidth) - x, 0, width - 1);
        const int ty = std::clamp(static_cast<int>(v * textureHeight) - y, 0, height - 1);
        return pixels[static_cast<size_t>(ty * width + tx)].a >= 0.5f;
    }
};

Texels ReadTexels(const std::shared_ptr<Engine::Texture2D>& texture, float u0, float v0, float u1, float v1) {
    Texels t;
    if (!texture || !Readable(*texture)) return t;
    const int w = texture->width(), h = texture->height();
    t.x = std::clamp(static_cast<int>(std::floor(u0 * w)), 0, std::max(0, w - 1));
    t.y = std::clamp(static_cast<int>(std::floor(v0 * h)), 0, std::max(0, h - 1));
    t.width = std::clamp(static_cast<int>(std::ceil(u1 * w)) - t.x, 1, w - t.x);
    t.height = std::clamp(static_cast<int>(std::ceil(v1 * h)) - t.y, 1, h - t.y);
    t.pixels = texture->GetPixels(t.x, t.y, t.width, t.height);
    t.read = t.pixels.size() == static_cast<size_t>(t.width) * static_cast<size_t>(t.height);
    return t;
}

// One picture a tool draws (a sprite, or one attachment of its skeleton) as it lies on screen.
struct Piece {
    const SceneObject* object = nullptr;
    Vector2 origin, edgeA, edgeB;  // screen pixels: the quad's first corner and its two edges
    Vector2 uv0, uvA, uvB;         // the texture coordinates along the same
    Rect box;
    std::shared_ptr<Engine::Texture2D> texture;
    Texels texels;
    // Whether the piece shows a solid texel at screen point p (false off the piece).
    bool SolidAt(Vector2 p) const {
        const float det = edgeA.x * edgeB.y - edgeA.y * edgeB.x;
        if (std::abs(det) < 1e-6f) return false;
        const Vector2 d{p.x - origin.x, p.y - origin.y};
        const float a = (d.x * edgeB.y - d.y * edgeB.x) / det, b = (edgeA.x * d.y - edgeA.y * d.x) / det;
        if (a < 0 || a > 1 || b < 0 || b > 1) return false;
        if (!texture) return true;
        return texels.Solid(uv0.x + a * uvA.x + b * uvB.x, uv0.y + a * uvA.y + b * uvB.y, texture->width(),
                            texture->height());
    }
};

void AddPieces(const SceneObject* object, const std::vector<Engine::Vertex>& quads,
               const std::vector<std::shared_ptr<Engine::Texture>>& textures, const Engine::Camera& camera,
               std::vector<Piece>& pieces) {
    for (size_t q = 0; q + 3 < quads.size(); q += 4) {
        auto screen = [&](size_t i) {
            const Vector3 s = camera.WorldToScreenPoint(quads[q + i].position);
            return Vector2{s.x, s.y};
        };
        const Vector2 p0 = screen(0), p1 = screen(1), p3 = screen(3);
        Piece piece;
        piece.object = object;
        piece.origin = p0;
        piece.edgeA = {p1.x - p0.x, p1.y - p0.y};
        piece.edgeB = {p3.x - p0.x, p3.y - p0.y};
        const Vector2 u0 = quads[q].uv, u1 = quads[q + 1].uv, u3 = quads[q + 3].uv;
        piece.uv0 = u0;
        piece.uvA = {u1.x - u0.x, u1.y - u0.y};
        piece.uvB = {u3.x - u0.x, u3.y - u0.y};
        piece.box = Bounds({p0, p1, screen(2), p3});
        const size_t t = q / 4;
        if (t < textures.size()) piece.texture = std::dynamic_pointer_cast<Engine::Texture2D>(textures[t]);
        float umin = 1, vmin = 1, umax = 0, vmax = 0;
        for (size_t i = 0; i < 4; ++i) {
            umin = std::min(umin, quads[q + i].uv.x);
            umax = std::max(umax, quads[q + i].uv.x);
            vmin = std::min(vmin, quads[q + i].uv.y);
            vmax = std::max(vmax, quads[q + i].uv.y);
        }
        if (piece.box.width > 0 && piece.box.height > 0) {
            piece.texels = ReadTexels(piece.texture, umin, vmin, umax, vmax);
            pieces.push_back(std::move(piece));
        }
    }
}

// A UI picture as it lies on screen, with what its sprite shows where.
struct Cover {
    SceneObject* object = nullptr;
    SceneObject* screen = nullptr;
    Rect drawn;  // the picture's whole box, screen pixels
    Rect shown;  // the part a mask lets through
    Engine::Image* image = nullptr;
    Texels texels;
    // Whether the picture is solid at screen point p: a sliced sprite keeps its borders at their
    // size (scaled to the screen), the middle stretches.
    bool SolidAt(Vector2 p) const {
        const std::shared_ptr<Engine::Sprite>& sprite = image ? image->sprite() : nullptr;
        const std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
        if (!texture) return true;
        const Rect r = sprite->rect();
        float sx, sy;
        if (image->type() == Engine::Image::Type::Sliced && sprite->hasBorder() &&
            image->pixelsPerUnit() > 0) {
            const Rect local = image->rectTransform()->rect();
            const float toScreen = local.width > 0 ? drawn.width / local.width : 1;
            const Engine::Vector4 b = sprite->border();         // sprite pixels
            const float k = toScreen / image->pixelsPerUnit();  // screen pixels per border pixel
            auto place = [&](float at, float from, float size, float low, float high, float spriteSize) {
                float lo = low * k, hi = high * k;
                const float total = lo + hi;
                if (total > size && total > 0) {
                    lo *= size / total;
                    hi *= size / total;
                }
                const float d = at - from;
                if (lo > 0 && d < lo) return d / lo * low;
                if (hi > 0 && d > size - hi) return spriteSize - (size - d) / hi * high;
                const float middle = size - lo - hi;
                return low + (middle > 0 ? (d - lo) / middle : 0.5f) * (spriteSize - low - high);
            };
            sx = place(p.x, drawn.xMin(), drawn.width, b.x, b.z, r.width);
            sy = place(p.y, drawn.yMin(), drawn.height, b.y, b.w, r.height);
        } else {
            sx = drawn.width > 0 ? (p.x - drawn.xMin()) / drawn.width * r.width : 0;
            sy = drawn.height > 0 ? (p.y - drawn.yMin()) / drawn.height * r.height : 0;
        }
        return texels.Solid((r.x + sx) / texture->width(), (r.y + sy) / texture->height(), texture->width(),
                            texture->height());
    }
};

}  // namespace

std::vector<Problem> CheckRestsInSight(SceneObject* root, const Engine::Camera* camera,
                                       const Options& options) {
    std::vector<Problem> problems;
    Engine::UISystem* ui = Engine::UISystem::TryCurrent();
    if (!ui || !root || !camera || !root->activeInHierarchy()) return problems;
    // What the tool draws: each sprite, and each attachment of its skeletons, not a skeleton's
    // whole box (a long brush's box reaches far past its bristles).
    std::vector<Piece> pieces;
    std::vector<Engine::Vertex> quads;
    std::vector<std::shared_ptr<Engine::Texture>> textures;
    for (Engine::SkeletonAnimation* s : root->GetAllInChildren<Engine::SkeletonAnimation>()) {
        if (!s->enabled() || !s->sceneObject()->activeInHierarchy() || s->color().a < 0.05f) continue;
        s->DrawnQuads(quads, textures);
        AddPieces(s->sceneObject(), quads, textures, *camera, pieces);
    }
    for (Engine::SpriteRenderer* s : root->GetAllInChildren<Engine::SpriteRenderer>()) {
        if (!s->enabled() || !s->sceneObject()->activeInHierarchy() || !s->sprite() || s->color().a < 0.05f)
            continue;
        quads.clear();
        s->BuildLocalQuads(quads);
        const Engine::Matrix4x4 m = s->transform()->localToWorldMatrix();
        for (Engine::Vertex& v : quads) v.position = m.MultiplyPoint(v.position);
        textures.assign(quads.size() / 4, s->sprite()->texture());
        AddPieces(s->sceneObject(), quads, textures, *camera, pieces);
    }
    if (pieces.empty()) return problems;

    ui->UpdateCanvases();
    ui->RunLayout();
    Engine::UIFrame frame;
    ui->BuildFrame(frame);
    const Vector2 screenSize = ui->screenSize();
    // What a dim or a backdrop over the whole screen is drawn over, the player does not see, nor
    // the tool under it: only what is drawn after the last one counts.
    int lastCover = 0;
    EachGraphic(frame, [&](const Engine::Canvas* canvas, const Engine::UIDrawItem& item, int order) {
        if (item.alpha * item.graphic->color().a < 0.25f ||
            dynamic_cast<Engine::EmptyRaycast*>(item.graphic) ||
            Passing(ScreenOf(item.graphic->sceneObject(), canvas), options))
            return;
        const Rect drawn = ScreenRect(item.graphic->rectTransform()->rect(), item.world, canvas);
        if (drawn.width >= screenSize.x * 0.95f && drawn.height >= screenSize.y * 0.95f) lastCover = order;
    });
    std::map<std::pair<const SceneObject*, const SceneObject*>, bool> seen;
    EachGraphic(frame, [&](const Engine::Canvas* canvas, const Engine::UIDrawItem& item, int order) {
        if (order <= lastCover) return;
        auto* image = dynamic_cast<Engine::Image*>(item.graphic);
        if (!image || item.alpha * image->color().a < 0.5f) return;
        Cover cover;
        cover.object = image->sceneObject();
        cover.screen = ScreenOf(cover.object, canvas);
        if (Passing(cover.screen, options)) return;
        cover.image = image;
        cover.drawn = ScreenRect(image->rectTransform()->rect(), item.world, canvas);
        std::optional<Rect> shown = Intersect(cover.drawn, {0, 0, screenSize.x, screenSize.y});
        if (shown)
            if (std::optional<Rect> clip = ClipRect(frame, item.clip, canvas))
                shown = Intersect(*shown, *clip);
        if (!shown) return;
        cover.shown = *shown;
        bool texelsRead = false;
        for (const Piece& piece : pieces) {
            std::optional<Rect> both = Intersect(piece.box, cover.shown);
            if (!both || both->width <= options.tolerance || both->height <= options.tolerance) continue;
            if (!texelsRead) {
                const std::shared_ptr<Engine::Sprite>& sprite = image->sprite();
                if (sprite && sprite->texture()) {
                    const Rect r = sprite->rect();
                    const float w = static_cast<float>(sprite->texture()->width()),
                                h = static_cast<float>(sprite->texture()->height());
                    cover.texels =
                        ReadTexels(sprite->texture(), r.xMin() / w, r.yMin() / h, r.xMax() / w, r.yMax() / h);
                }
                texelsRead = true;
            }
            // Sampled on a grid of at most 24 x 24 points: the screen pixels where the
            // tool shows and the picture is drawn over it.
            const int nx = std::clamp(static_cast<int>(both->width / 2), 1, 24);
            const int ny = std::clamp(static_cast<int>(both->height / 2), 1, 24);
            int hidden = 0;
            for (int j = 0; j < ny; ++j)
                for (int i = 0; i < nx; ++i) {
                    const Vector2 p{both->xMin() + (i + 0.5f) * both->width / nx,
                                    both->yMin() + (j + 0.5f) * both->height / ny};
                    hidden += piece.SolidAt(p) && cover.SolidAt(p);
                }
            const float area = hidden * (both->width / nx) * (both->height / ny);
            if (area < options.hiddenToolArea) continue;
            if (!seen.emplace(std::pair{piece.object, cover.object}, true).second) continue;
            problems.push_back(
                {"rests under", cover.screen->name(),
                 PathBelow(root, piece.object) + " rests under " + PathBelow(cover.screen, cover.object),
                 ""});
        }
    });
    return problems;
}

std::vector<Problem> CheckInView(SceneObject* root, const Engine::Camera* camera, const Options& options) {
    std::vector<Problem> problems;
    if (!root || !camera || !root->activeInHierarchy()) return problems;
    const float h = camera->orthographicSize();
    const float w = h * camera->aspect();
    const Vector3 c = camera->transform()->position();
    const Rect view{c.x - w, c.y - h, 2 * w, 2 * h};
    const float tol = options.tolerance * (2 * h) / static_cast<float>(std::max(1, camera->pixelHeight()));
    auto check = [&](const Engine::Component* what, const Rect& b) {
        if (b.width <= 0 || b.height <= 0) return;
        if (b.xMin() < view.xMin() - tol || b.xMax() > view.xMax() + tol || b.yMin() < view.yMin() - tol ||
            b.yMax() > view.yMax() + tol)
            problems.push_back({"offscreen", "stage",
                                PathBelow(root, what->sceneObject()) + " reaches outside the screen", ""});
    };
    const std::vector<Engine::SkeletonAnimation*> skeletons =
        root->GetAllInChildren<Engine::SkeletonAnimation>();
    for (Engine::SkeletonAnimation* s : skeletons)
        if (s->enabled() && s->sceneObject()->activeInHierarchy() && s->color().a >= 0.05f)
            check(s, s->bounds());
    const std::vector<Engine::SpriteRenderer*> sprites = root->GetAllInChildren<Engine::SpriteRenderer>();
    for (Engine::SpriteRenderer* s : sprites)
        if (s->enabled() && s->sceneObject()->activeInHierarchy() && s->sprite() && s->color().a >= 0.05f)
            check(s, s->bounds());
    return problems;
}

}  // namespace App::LayoutCheck
