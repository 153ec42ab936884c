/*
 * Simulates particles on the CPU and submits them as textured or plain quads. Play arms a start
 * that the first Simulate or Emit completes; each Simulate then moves the living particles and
 * emits new ones for the stretch of the cycle the step covers. emitting_ says whether new
 * particles are due, while playing_ lasts until the remaining ones are gone. ParticleSystems runs
 * every enabled system in the Animation phase, and Submit builds the vertices from the state that
 * leaves behind.
 */
#include "engine/anim/particles.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/transform.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_mesh.h"
#include "engine/render/texture2d.h"

namespace Engine {
namespace {
constexpr double kEps = 1e-6;
constexpr int kMaxCyclesPerStep = 1000;
// A zero duration would let the cycle loop in Simulate run without using up any time.
constexpr double kMinDuration = 0.01;
}  // namespace

// ---- control -----------------------------------------------------------------------------------

void ParticleSystem::Play() {
    // Play on a system that is already playing neither rewinds its cycle nor reseeds it.
    if (!playing_) {
        cycleTime_ = 0;
        rateCarry_ = 0;
        cycleFresh_ = true;
        pendingStart_ = true;
    }
    playing_ = true;
    emitting_ = true;
}

// Without clear, living particles keep moving and ageing, because Simulate updates them whatever
// playing_ says.
void ParticleSystem::Stop(bool clear) {
    playing_ = false;
    emitting_ = false;
    if (clear) Clear();
}

void ParticleSystem::Clear() {
    particles_.clear();
}

void ParticleSystem::Emit(int count) {
    // Seeding has to come before the draws; left to the next Simulate, it would restart the
    // sequence after these particles had used it. Emit needs neither Play nor emission.enabled.
    BeginIfPending();
    Spawn(count);
}

// Seed and delay are read at the first step after Play, so settings made right after Add
// (which plays on awake) still count.
void ParticleSystem::BeginIfPending() {
    if (!pendingStart_) return;
    pendingStart_ = false;
    rng_.seed(randomSeed);
    delayLeft_ = std::max(0.0f, main.startDelay);
}

void ParticleSystem::Awake() {
    if (main.playOnAwake) Play();
}

void ParticleSystem::OnEnable() {
    ParticleSystems::Current().Add(this);
}

void ParticleSystem::OnDisable() {
    if (auto* rt = Runtime::TryCurrent())
        if (auto* s = rt->TryService<ParticleSystems>()) s->Remove(this);
}

// ---- simulation --------------------------------------------------------------------------------

float ParticleSystem::Random01() {
    // 24 bits of the generator: the same on every standard library, unlike its distributions.
    return static_cast<float>(rng_() >> 8) / static_cast<float>(1u << 24);
}

// Takes one draw even when min equals max, so narrowing a range does not shift the draws that
// follow.
float ParticleSystem::Pick(const MinMax& m) {
    const float u = Random01();
    return m.min + (m.max - m.min) * u;
}

void ParticleSystem::Spawn(int count) {
    // With 95 of 100 particles alive, a request for 10 yields 5; the other 5 are dropped, not
    // postponed.
    const int room = std::max(0, main.maxParticles - static_cast<int>(particles_.size()));
    count = std::min(count, room);
    const bool world = main.simulationSpace == ParticleSpace::World;
    for (int i = 0; i < count; ++i) {
        Particle p;
        // Always the same draws in the same order, so a seed means the same particles.
        p.lifetime = Pick(main.startLifetime);
        const float speed = Pick(main.startSpeed);
        p.size = Pick(main.startSize);
        p.rotation = Pick(main.startRotation);
        p.angularVelocity = Pick(main.angularVelocity);
        p.color = Color::Lerp(main.startColor, main.startColorAlt, Random01());
        // The spread is centred on the direction: 90 with a spread of 30 gives angles from 75 to
        // 105 degrees.
        const float angle = (shape.direction + (Random01() - 0.5f) * shape.spread) * Mathf::Deg2Rad;
        // The square root spreads points evenly over the disc; a plain random radius would crowd
        // them at the centre.
        const float r = shape.radius * std::sqrt(Random01());
        const float theta = Random01() * 2.0f * Mathf::PI;
        p.position = {r * std::cos(theta), r * std::sin(theta)};
        p.velocity = {std::cos(angle) * speed, std::sin(angle) * speed};
        // World particles are converted once, at birth, so moving the object later leaves them
        // behind. Local ones are converted at drawing time.
        if (world && transform()) {
            p.position = transform()->TransformPoint(Vector3(p.position)).xy();
            p.velocity = transform()->TransformDirection(Vector3(p.velocity)).xy();
        }
        particles_.push_back(p);
    }
}

void ParticleSystem::EmitOverTime(double from, double to) {
    if (!emission.enabled) return;
    // Fractions carry over between steps. At 10 per second and steps of 0.016 s each step adds
    // 0.16, so the seventh reaches 1.12, spawns one and keeps 0.12.
    rateCarry_ += std::max(0.0f, emission.rateOverTime) * (to - from);
    const int n = static_cast<int>(std::floor(rateCarry_ + kEps));
    if (n > 0) {
        // kEps can round a carry just under a whole number up, which would leave it slightly
        // negative.
        rateCarry_ = std::max(0.0, rateCarry_ - n);
        Spawn(n);
    }
    for (const auto& b : emission.bursts) {
        for (int k = 0; k < std::max(1, b.cycles); ++k) {
            // A burst at 0.5 with interval 0.2 and 3 cycles fires at 0.5, 0.7 and 0.9.
            const double at = b.time + k * std::max(0.0f, b.interval);
            // The window excludes its start and includes its end, so a burst on the border of two
            // steps fires once. The first window of a cycle includes its start too, or a burst at
            // time 0 would be missed.
            const bool reached = cycleFresh_ ? at >= from - kEps : at > from + kEps;
            if (reached && at <= to + kEps) Spawn(b.count);
        }
    }
    cycleFresh_ = false;
}

void ParticleSystem::Simulate(double dt) {
    if (dt < 0) dt = 0;
    BeginIfPending();
    // Existing particles age and move first, so the ones emitted below wait for the next step.
    const Vector2 g = main.gravity;
    const float step = static_cast<float>(dt);
    // Survivors are packed towards the front in one pass, in their old order. keep never passes i,
    // so no unread particle is overwritten.
    size_t keep = 0;
    for (size_t i = 0; i < particles_.size(); ++i) {
        Particle& p = particles_[i];
        p.age += step;
        if (p.age >= p.lifetime - kEps) continue;
        // Velocity changes before position, so gravity already acts in the same step: at -10 and a
        // step of 0.1, a resting particle moves by -0.1.
        p.velocity += g * step;
        p.position += p.velocity * step;
        p.rotation += p.angularVelocity * step;
        particles_[keep++] = p;
    }
    particles_.resize(keep);

    if (emitting_) {
        double t = dt;
        if (delayLeft_ > 0) {
            // Only the time left after the delay is emitted: a delay of 0.05 in a step of 0.12
            // leaves 0.07.
            const double use = std::min(t, delayLeft_);
            delayLeft_ -= use;
            t -= use;
            if (delayLeft_ > kEps)
                t = -1;
            else
                delayLeft_ = 0;
        }
        const double duration = std::max(kMinDuration, static_cast<double>(main.duration));
        // A long step is cut at cycle ends: 2.5 s with a looping duration of 1 runs spans of 1, 1
        // and 0.5. The guard bounds the work, and time beyond it is dropped.
        for (int guard = 0; t >= 0 && emitting_ && guard < kMaxCyclesPerStep; ++guard) {
            const double span = std::min(t, duration - cycleTime_);
            EmitOverTime(cycleTime_, cycleTime_ + span);
            cycleTime_ += span;
            t -= span;
            if (cycleTime_ < duration - kEps) break;
            if (main.looping) {
                cycleTime_ = 0;
                cycleFresh_ = true;
                // A step ending on the cycle border leaves the new cycle's opening bursts to the
                // next step.
                if (t <= kEps) break;
            } else {
                emitting_ = false;
            }
        }
    }
    // A finished system stops playing only when its last particle has died; from then on Play
    // starts a new run.
    if (playing_ && !emitting_ && particles_.empty()) playing_ = false;
}

// ---- drawing -----------------------------------------------------------------------------------

void ParticleSystem::BuildQuads(std::vector<Vertex>& out) const {
    std::vector<Vertex> one;
    for (const Particle& p : particles_) {
        const float life = p.lifetime > 0 ? p.age / p.lifetime : 1.0f;
        const float size = p.size * SampleKeys(sizeOverLifetime, life, 1.0f);
        const Color c = p.color * SampleKeys(colorOverLifetime, life, Color::white());
        const float h = size * 0.5f;
        // Centred on the origin, so the rotation below turns the quad about its middle before the
        // position is added.
        const Rect box(-h, -h, size, size);
        one.clear();
        if (sprite_) {
            SpriteMesh::Simple(*sprite_, box, Color32::From(c), one);
        } else {
            const Color32 c32 = Color32::From(c);
            one.push_back({{box.xMin(), box.yMin(), 0}, {0, 0}, c32});
            one.push_back({{box.xMin(), box.yMax(), 0}, {0, 1}, c32});
            one.push_back({{box.xMax(), box.yMax(), 0}, {1, 1}, c32});
            one.push_back({{box.xMax(), box.yMin(), 0}, {1, 0}, c32});
        }
        const float r = p.rotation * Mathf::Deg2Rad;
        const float cs = std::cos(r), sn = std::sin(r);
        for (Vertex& v : one) {
            const float x = v.position.x, y = v.position.y;
            v.position = {cs * x - sn * y + p.position.x, sn * x + cs * y + p.position.y, 0};
        }
        out.insert(out.end(), one.begin(), one.end());
    }
}

void ParticleSystem::Submit(QuadBatch& batch, const Camera&) {
    if (particles_.empty()) return;
    thread_local std::vector<Vertex> quads;
    quads.clear();
    BuildQuads(quads);
    // Only local particles need the object's matrix; applying it to world ones would transform
    // them twice.
    if (main.simulationSpace == ParticleSpace::Local)
        SpriteMesh::TransformVertices(quads, 0, transform()->localToWorldMatrix());
    DrawState state;
    if (sprite_) state.texture = sprite_->texture();
    state.material = material();
    // Takes vertices in groups of four and ignores an incomplete group at the end.
    for (size_t i = 0; i + 3 < quads.size(); i += 4) batch.AddQuad(state, &quads[i]);
}

// ---- the service -------------------------------------------------------------------------------

ParticleSystems& ParticleSystems::Of(Runtime& runtime) {
    ParticleSystems& s = runtime.Service<ParticleSystems>();
    if (!s.runtime_) {
        s.runtime_ = &runtime;
        runtime.AddFrameHook(
            FramePhase::Animation, "anim.particles",
            [&s] {
                const TimeState& t = s.runtime_->time();
                // Both deltas are passed on because each system chooses its own clock.
                s.Update(t.deltaTime, t.unscaledDeltaTime);
            },
            20);
    }
    return s;
}

ParticleSystems::~ParticleSystems() {
    if (runtime_) runtime_->RemoveFrameHook("anim.particles");
}

void ParticleSystems::Add(ParticleSystem* ps) {
    for (auto& r : systems_)
        if (r == ps) return;
    systems_.push_back(ps);
}

void ParticleSystems::Remove(ParticleSystem* ps) {
    std::erase_if(systems_, [ps](const Ref<ParticleSystem>& r) { return r == ps; });
}

void ParticleSystems::Update(double scaledDelta, double unscaledDelta) {
    std::erase_if(systems_, [](const Ref<ParticleSystem>& r) { return !r; });
    // A copy is walked so that systems can be added or removed during the update without upsetting
    // the loop.
    auto walk = systems_;
    for (auto& r : walk) {
        ParticleSystem* ps = r.Get();
        if (!ps) continue;
        // A system that throws a standard exception is logged, and the rest still get their step.
        try {
            ps->Simulate(ps->main.useUnscaledTime ? unscaledDelta : scaledDelta);
        } catch (const std::exception& e) {
            Log::Error("Particles", Log::Cat("'", ps->objectName(), "' failed: ", e.what()));
        }
    }
}

}  // namespace Engine
