/*
 * Holds the counters of the running frame and of the one before it, plus two diagnostic switches,
 * in function-local statics made on first use. At a frame's start the running set moves to the
 * last one and begins again from zero.
 */
#include "engine/render/render_stats.h"

namespace Engine {
namespace {
RenderStats& Last() {
    static RenderStats last;
    return last;
}
bool& Tracing() {
    static bool on = false;
    return on;
}
bool& TimingDraws() {
    static bool on = false;
    return on;
}
}  // namespace

const char* BatchBreakName(BatchBreak reason) {
    switch (reason) {
        case BatchBreak::Texture:
            return "texture";
        case BatchBreak::Material:
            return "material";
        case BatchBreak::Stencil:
            return "stencil";
        case BatchBreak::ColorWrite:
            return "colorWrite";
        case BatchBreak::Clip:
            return "clip";
        case BatchBreak::Flush:
            return "flush";
    }
    return "?";
}

RenderStats& RenderStats::current() {
    static RenderStats now;
    return now;
}

const RenderStats& RenderStats::lastFrame() {
    return Last();
}

void RenderStats::BeginFrame() {
    Last() = std::move(current());
    // Moving leaves the plain counters at their old values, so this assignment is what restarts
    // the count.
    current() = RenderStats();
}

void RenderStats::Reset() {
    current() = RenderStats();
}

void RenderStats::SetTracing(bool on) {
    Tracing() = on;
}

bool RenderStats::tracing() {
    return Tracing();
}

void RenderStats::SetTimingDraws(bool on) {
    TimingDraws() = on;
}

bool RenderStats::timingDraws() {
    // Timing has effect only while tracing is on; its own switch keeps its value meanwhile.
    return Tracing() && TimingDraws();
}

}  // namespace Engine
