#pragma once
// The geometry a graphic hands to the canvas renderer: quads in the graphic's local space
// (canvas units, relative to its pivot), each four vertices in the order bottom-left,
// top-left, top-right, bottom-right. A vertex colour multiplies the graphic's colour.
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"

namespace Engine {

struct UIVertex {
    Vector3 position;
    Color color = Color::white();
    Vector2 uv;
};

struct UIMesh {
    std::vector<UIVertex> vertices;  // 4 per quad

    void Clear() { vertices.clear(); }
    size_t quadCount() const { return vertices.size() / 4; }
    // An axis-aligned quad: `r` in local units, `uv` the matching texture rect (0..1).
    void AddQuad(const Rect& r, const Rect& uv, Color c = Color::white()) {
        vertices.push_back({{r.xMin(), r.yMin(), 0}, c, {uv.xMin(), uv.yMin()}});
        vertices.push_back({{r.xMin(), r.yMax(), 0}, c, {uv.xMin(), uv.yMax()}});
        vertices.push_back({{r.xMax(), r.yMax(), 0}, c, {uv.xMax(), uv.yMax()}});
        vertices.push_back({{r.xMax(), r.yMin(), 0}, c, {uv.xMax(), uv.yMin()}});
    }
    // Any four corners (radial fills cut quads into other shapes; a corner may repeat).
    void AddQuad(const UIVertex& bl, const UIVertex& tl, const UIVertex& tr, const UIVertex& br) {
        vertices.push_back(bl);
        vertices.push_back(tl);
        vertices.push_back(tr);
        vertices.push_back(br);
    }
};

}  // namespace Engine
