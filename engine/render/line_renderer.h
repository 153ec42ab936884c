#pragma once
// LineRenderer: a polyline of `positions` drawn as a strip of quads `width` units wide
// (interpolated from startWidth to endWidth along its length), coloured from startColor to
// endColor. Corners are mitred (limited to twice the width, so sharp turns do not spike).
// Positions are world points with useWorldSpace (the default), else local to the transform.
// The material's _MainTex (white by default) runs along the line: u from 0 to 1, v across.
// A clip rectangle (world space) keeps every fragment of the line inside it, mitred corners
// included, with shaders that take _ClipRect (the default sprite shader does).
#include <optional>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "engine/render/quad_batch.h"
#include "engine/render/renderer_component.h"

namespace Engine {

class LineRenderer : public RendererComponent {
  public:
    int positionCount() const { return static_cast<int>(positions_.size()); }
    void SetPositionCount(int count);        // new points are (0, 0, 0)
    Vector3 GetPosition(int index) const;    // out of range: (0, 0, 0)
    void SetPosition(int index, Vector3 p);  // out of range: logged, ignored
    void SetPositions(std::vector<Vector3> points) { positions_ = std::move(points); }
    const std::vector<Vector3>& positions() const { return positions_; }

    float startWidth() const { return startWidth_; }
    float endWidth() const { return endWidth_; }
    void SetStartWidth(float w) { startWidth_ = w; }
    void SetEndWidth(float w) { endWidth_ = w; }
    void SetWidth(float w) { startWidth_ = endWidth_ = w; }
    float widthMultiplier() const { return widthMultiplier_; }
    void SetWidthMultiplier(float m) { widthMultiplier_ = m; }

    Color startColor() const { return startColor_; }
    Color endColor() const { return endColor_; }
    void SetStartColor(Color c) { startColor_ = c; }
    void SetEndColor(Color c) { endColor_ = c; }
    void SetColor(Color c) { startColor_ = endColor_ = c; }

    bool useWorldSpace() const { return useWorldSpace_; }
    void SetUseWorldSpace(bool world) { useWorldSpace_ = world; }
    bool loop() const { return loop_; }
    void SetLoop(bool loop) { loop_ = loop; }
    const std::optional<Rect>& clipRect() const { return clipRect_; }
    void SetClipRect(std::optional<Rect> worldRect) { clipRect_ = worldRect; }

    // World-space strip vertices and triangle indices (what Submit draws).
    void BuildMesh(std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) const;
    void Submit(QuadBatch& batch, const Camera& camera) override;

  private:
    std::vector<Vector3> positions_;
    float startWidth_ = 1, endWidth_ = 1, widthMultiplier_ = 1;
    Color startColor_ = Color::white(), endColor_ = Color::white();
    bool useWorldSpace_ = true;
    bool loop_ = false;
    std::optional<Rect> clipRect_;
};

}  // namespace Engine
