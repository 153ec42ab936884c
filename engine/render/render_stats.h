#pragma once
// RenderStats: what the GPU was asked to do. `current()` counts since the Renderer began the
// frame (or since Reset); `lastFrame()` keeps the totals of the previous rendered frame.
// A draw call is one glDraw of a batch; clears and read-backs are not draw calls.
#include <cstdint>
#include <string>
#include <vector>

namespace Engine {

// Why a draw call's run of quads ended: the next submission needed other GPU state (the first
// of these that differs), or the batch itself was flushed (its end, or a new matrix).
enum class BatchBreak : uint8_t { Texture, Material, Stencil, ColorWrite, Clip, Flush };
inline constexpr int kBatchBreakKinds = 6;
const char* BatchBreakName(BatchBreak reason);

struct RenderStats {
    int drawCalls = 0;
    int vertices = 0;
    int triangles = 0;
    int skippedDraws = 0;               // batches dropped because their shader is unsupported
    int breaks[kBatchBreakKinds] = {};  // draw calls by what ended their run
    int splitDraws = 0;                 // draw calls added by drawing slotted runs one texture at a time
    // Texture uploads made after the frame's first draw call. A software driver waits for the
    // frame's drawing so far to finish before it changes a texture that drawing reads.
    int uploadsAfterDraws = 0;
    int clears = 0;  // clears of a target or a camera's viewport
    // The share of the screen the frame drew again (ScreenDamage): 1 when it drew all of it.
    double redrawnShare = 1.0;
    // Only while tracing: one line a draw call, "<reason> <textures> <material> <vertices> cover
    // <N>%" (the textures of its slots joined by '+'; N: the share of the viewport its triangles
    // cover, overdraw counted each time).
    std::vector<std::string> trace;

    static RenderStats& current();
    static const RenderStats& lastFrame();
    // The Renderer calls this as a frame's rendering starts: current moves to lastFrame.
    static void BeginFrame();
    static void Reset();  // zeroes current (tests count one render this way)
    // A diagnostic for finding what splits a screen's draw calls; off by default (it costs a
    // string a draw call).
    static void SetTracing(bool on);
    static bool tracing();
    // A diagnostic for finding what a frame's rasterising costs: while tracing, every draw call
    // (and every clear, as a "clear" line) waits for the GPU before and after itself and its trace
    // line ends in " <ms> ms", the time it took alone. Off by default: it serialises the GPU.
    static void SetTimingDraws(bool on);
    static bool timingDraws();
};

}  // namespace Engine
