#pragma once
// RenderStats: what the GPU was asked to do. `current()` counts since the Renderer began the
// frame (or since Reset); `lastFrame()` keeps the totals of the previous rendered frame.
// A draw call is one glDraw of a batch; clears and read-backs are not draw calls.
namespace Engine {

struct RenderStats {
    int drawCalls = 0;
    int vertices = 0;
    int triangles = 0;
    int skippedDraws = 0;  // batches dropped because their shader is unsupported

    static RenderStats& current();
    static const RenderStats& lastFrame();
    // The Renderer calls this as a frame's rendering starts: current moves to lastFrame.
    static void BeginFrame();
    static void Reset();  // zeroes current (tests count one render this way)
};

}  // namespace Engine
