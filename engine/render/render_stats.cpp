#include "engine/render/render_stats.h"

namespace Engine {
namespace {
RenderStats& Last() {
    static RenderStats last;
    return last;
}
}  // namespace

RenderStats& RenderStats::current() {
    static RenderStats now;
    return now;
}

const RenderStats& RenderStats::lastFrame() {
    return Last();
}

void RenderStats::BeginFrame() {
    Last() = current();
    current() = RenderStats();
}

void RenderStats::Reset() {
    current() = RenderStats();
}

}  // namespace Engine
