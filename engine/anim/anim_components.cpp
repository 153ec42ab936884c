// The animation module's components as files and Instantiate see them.
#include <vector>

#include "engine/anim/page_curl.h"
#include "engine/anim/particles.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"

namespace Engine {

// The string is the component's type name in files, so it stays the same even if the class is
// renamed. Each property pairs a getter with a setter, which lets a loaded value take the same
// path as a call from code.
ENGINE_COMPONENT(SkeletonAnimation, "SkeletonAnimation")
void SkeletonAnimation::Describe(TypeBuilder<SkeletonAnimation>& t) {
    // The data comes last: setting it builds the skeleton with the settings before it.
    t.Base<RendererComponent>()
        .Property("initialSkin", &SkeletonAnimation::initialSkin, &SkeletonAnimation::SetInitialSkin)
        .Property("initialAnimation", &SkeletonAnimation::initialAnimation,
                  &SkeletonAnimation::SetInitialAnimation)
        .Property("loop", &SkeletonAnimation::loop, &SkeletonAnimation::SetLoop)
        .Property("timeScale", &SkeletonAnimation::timeScale, &SkeletonAnimation::SetTimeScale)
        .Property("unscaledTime", &SkeletonAnimation::unscaledTime, &SkeletonAnimation::SetUnscaledTime)
        .Property("color", &SkeletonAnimation::color, &SkeletonAnimation::SetColor)
        .Property("skeletonData", &SkeletonAnimation::skeletonData, &SkeletonAnimation::SetSkeletonData);
}

ENGINE_COMPONENT(SkeletonGraphic, "SkeletonGraphic")
void SkeletonGraphic::Describe(TypeBuilder<SkeletonGraphic>& t) {
    // The order matters here as it does for SkeletonAnimation: skeletonData stays last, so that
    // the skin, animation and scale are known when it is set. This one lists pixelsPerUnit and has
    // no color entry of its own.
    t.Base<Graphic>()
        .Property("initialSkin", &SkeletonGraphic::initialSkin, &SkeletonGraphic::SetInitialSkin)
        .Property("initialAnimation", &SkeletonGraphic::initialAnimation,
                  &SkeletonGraphic::SetInitialAnimation)
        .Property("loop", &SkeletonGraphic::loop, &SkeletonGraphic::SetLoop)
        .Property("timeScale", &SkeletonGraphic::timeScale, &SkeletonGraphic::SetTimeScale)
        .Property("unscaledTime", &SkeletonGraphic::unscaledTime, &SkeletonGraphic::SetUnscaledTime)
        .Property("pixelsPerUnit", &SkeletonGraphic::pixelsPerUnit, &SkeletonGraphic::SetPixelsPerUnit)
        .Property("skeletonData", &SkeletonGraphic::skeletonData, &SkeletonGraphic::SetSkeletonData);
}

namespace {

// A MinMax is written as a Vector2 (min, max).
template <MinMax ParticleSystem::Main::*M>
Vector2 GetRange(const ParticleSystem& p) {
    // M is a member pointer fixed at compile time, so each range gets its own plain function,
    // whose address can be handed to Property without a lambda for every field.
    return {(p.main.*M).min, (p.main.*M).max};
}
template <MinMax ParticleSystem::Main::*M>
void SetRange(ParticleSystem& p, Vector2 v) {
    // x becomes the lower end and y the upper: (2, 5) gives min 2 and max 5, and a constant is
    // written with both ends equal, such as (3, 3).
    p.main.*M = MinMax(v.x, v.y);
}
// T has to come first, because the type of M is spelled with it; that is why the uses below name
// both, as in GetMain<float, &M::duration>.
template <class T, T ParticleSystem::Main::*M>
T GetMain(const ParticleSystem& p) {
    return p.main.*M;
}
template <class T, T ParticleSystem::Main::*M>
void SetMain(ParticleSystem& p, T v) {
    // A plain store with no other effect, so it suits only settings that need no follow-up work
    // when they change.
    p.main.*M = v;
}

}  // namespace

// The settings sit in nested structs (main, emission, shape), but a file sees one flat list of
// names, so a new name must not clash with one from another struct.
ENGINE_COMPONENT(ParticleSystem, "ParticleSystem")
void ParticleSystem::Describe(TypeBuilder<ParticleSystem>& t) {
    using PS = ParticleSystem;
    using M = PS::Main;
    // Settings in main use the templates above, those in emission and shape use lambdas, and the
    // sprite goes through its own setter. The random seed is unsigned but passes through int:
    // 4,294,967,295 is written as -1, and the cast on the way back restores it.
    t.Base<RendererComponent>()
        .Property("duration", &GetMain<float, &M::duration>, &SetMain<float, &M::duration>)
        .Property("looping", &GetMain<bool, &M::looping>, &SetMain<bool, &M::looping>)
        .Property("playOnAwake", &GetMain<bool, &M::playOnAwake>, &SetMain<bool, &M::playOnAwake>)
        .Property("startDelay", &GetMain<float, &M::startDelay>, &SetMain<float, &M::startDelay>)
        .Property("startLifetime", &GetRange<&M::startLifetime>, &SetRange<&M::startLifetime>)
        .Property("startSpeed", &GetRange<&M::startSpeed>, &SetRange<&M::startSpeed>)
        .Property("startSize", &GetRange<&M::startSize>, &SetRange<&M::startSize>)
        .Property("startRotation", &GetRange<&M::startRotation>, &SetRange<&M::startRotation>)
        .Property("angularVelocity", &GetRange<&M::angularVelocity>, &SetRange<&M::angularVelocity>)
        .Property("startColor", &GetMain<Color, &M::startColor>, &SetMain<Color, &M::startColor>)
        .Property("startColorAlt", &GetMain<Color, &M::startColorAlt>, &SetMain<Color, &M::startColorAlt>)
        .Property("gravity", &GetMain<Vector2, &M::gravity>, &SetMain<Vector2, &M::gravity>)
        .Property("maxParticles", &GetMain<int, &M::maxParticles>, &SetMain<int, &M::maxParticles>)
        .Property("simulationSpace", &GetMain<ParticleSpace, &M::simulationSpace>,
                  &SetMain<ParticleSpace, &M::simulationSpace>)
        .Enum<ParticleSpace>({{"Local", ParticleSpace::Local}, {"World", ParticleSpace::World}})
        .Property("useUnscaledTime", &GetMain<bool, &M::useUnscaledTime>, &SetMain<bool, &M::useUnscaledTime>)
        .Property(
            "emissionEnabled", [](const PS& p) { return p.emission.enabled; },
            [](PS& p, bool v) { p.emission.enabled = v; })
        .Property(
            "rateOverTime", [](const PS& p) { return p.emission.rateOverTime; },
            [](PS& p, float v) { p.emission.rateOverTime = v; })
        // Each burst as (time, count, cycles, interval).
        .Property(
            "bursts",
            [](const PS& p) {
                // Packs a burst into four floats: time 0.5, count 20, cycles 3 and interval 0.1
                // become (0.5, 20, 3, 0.1). Whole numbers survive the trip through float exactly
                // up to 16,777,216.
                std::vector<Vector4> out;
                for (const auto& b : p.emission.bursts)
                    out.push_back(
                        {b.time, static_cast<float>(b.count), static_cast<float>(b.cycles), b.interval});
                return out;
            },
            [](PS& p, std::vector<Vector4> v) {
                // The list is replaced and not added to, so setting it twice leaves no doubles,
                // and an empty list removes every burst. The casts below drop fractions: a count
                // of 20.9 becomes 20.
                p.emission.bursts.clear();
                for (const auto& b : v)
                    p.emission.bursts.push_back({b.x, static_cast<int>(b.y), static_cast<int>(b.z), b.w});
            })
        .Property(
            "direction", [](const PS& p) { return p.shape.direction; },
            [](PS& p, float v) { p.shape.direction = v; })
        .Property(
            "spread", [](const PS& p) { return p.shape.spread; }, [](PS& p, float v) { p.shape.spread = v; })
        .Property(
            "radius", [](const PS& p) { return p.shape.radius; }, [](PS& p, float v) { p.shape.radius = v; })
        // Colour keys as two lists of equal length: times (0..1) and colours.
        .Property(
            "colorOverLifetimeTimes",
            [](const PS& p) {
                // Times and colours are two views of the same keys, so entry i of this list
                // belongs with entry i of colorOverLifetime.
                std::vector<float> out;
                for (const auto& k : p.colorOverLifetime) out.push_back(k.time);
                return out;
            },
            [](PS& p, std::vector<float> v) {
                // Resized and not cleared, so colours that were set first are kept and the two
                // properties can arrive in either order. With times (0, 1) and no colours yet,
                // this makes two keys whose colours are filled in later.
                p.colorOverLifetime.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i) p.colorOverLifetime[i].time = v[i];
            })
        .Property(
            "colorOverLifetime",
            [](const PS& p) {
                std::vector<Color> out;
                for (const auto& k : p.colorOverLifetime) out.push_back(k.value);
                return out;
            },
            [](PS& p, std::vector<Color> v) {
                // The mirror image of the times setter: existing times stay. Whichever list is set
                // last decides the number of keys, so three times followed by two colours leave
                // two keys, and the third time is lost.
                p.colorOverLifetime.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i) p.colorOverLifetime[i].value = v[i];
            })
        // Size keys as (time 0..1, multiplier).
        .Property(
            "sizeOverLifetime",
            [](const PS& p) {
                std::vector<Vector2> out;
                for (const auto& k : p.sizeOverLifetime) out.push_back({k.time, k.value});
                return out;
            },
            [](PS& p, std::vector<Vector2> v) {
                // Time and multiplier come in one vector, so the keys can be rebuilt from nothing,
                // unlike the colour keys: (0.5, 2) is double size halfway through the lifetime.
                // The third value of a key is not part of the file form; the getter leaves it out
                // and every key set here gets false.
                p.sizeOverLifetime.clear();
                for (const auto& k : v) p.sizeOverLifetime.push_back({k.x, k.y, false});
            })
        .Property(
            "randomSeed", [](const PS& p) { return static_cast<int>(p.randomSeed); },
            [](PS& p, int v) { p.randomSeed = static_cast<uint32_t>(v); })
        .Property("sprite", &PS::sprite, &PS::SetSprite);
}

ENGINE_COMPONENT(PageCurl, "PageCurl")
void PageCurl::Describe(TypeBuilder<PageCurl>& t) {
    // The sheet's settings are written in place through the reference that sheet() returns, while
    // the sprites, color and usePointer go through the component's setters. The file key "onFlip"
    // is bound to the member onFlipCalls, so renaming the member must leave the key as it is.
    t.Base<RendererComponent>()
        .Property("sprite", &PageCurl::sprite, &PageCurl::SetSprite)
        .Property("backSprite", &PageCurl::backSprite, &PageCurl::SetBackSprite)
        .Property("color", &PageCurl::color, &PageCurl::SetColor)
        .Property("usePointer", &PageCurl::usePointer, &PageCurl::SetUsePointer)
        .Property(
            "size", [](const PageCurl& p) { return p.sheet().size; },
            [](PageCurl& p, Vector2 v) { p.sheet().size = v; })
        .Property(
            "curlRadius", [](const PageCurl& p) { return p.sheet().curlRadius; },
            [](PageCurl& p, float v) { p.sheet().curlRadius = v; })
        .Property(
            "flipThreshold", [](const PageCurl& p) { return p.sheet().flipThreshold; },
            [](PageCurl& p, float v) { p.sheet().flipThreshold = v; })
        .Property(
            "settleDuration", [](const PageCurl& p) { return p.sheet().settleDuration; },
            [](PageCurl& p, float v) { p.sheet().settleDuration = v; })
        .Field("onFlip", &PageCurl::onFlipCalls);
}

}  // namespace Engine
