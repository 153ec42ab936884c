#pragma once
// ParticleSystem: a simple emitter of sprite particles, simulated once a frame in the Animation
// phase ("anim.particles", after tweens and skeletons) and drawn like any renderer.
//
//   auto* ps = obj->Add<ParticleSystem>();
//   ps->main.startLifetime = {0.5f, 1.0f};          // seconds, random between the two
//   ps->emission.rateOverTime = 20;                 // particles per second
//   ps->emission.bursts.push_back({0.0f, 30});      // 30 at once at the start of each cycle
//   ps->shape.direction = 90; ps->shape.spread = 45; // upwards, within a 45 degree cone
//   ps->colorOverLifetime = {{0, Color::white()}, {1, Color::clear()}};
//   ps->Play();
//
// Exactly:
// - Units: positions and sizes in the object's units (world units for World space), speeds in
//   units per second, gravity in units per second squared, angles in degrees (0 = +x, 90 = up).
// - Time: a cycle lasts main.duration seconds after main.startDelay; a looping system starts
//   the next cycle at once, a non-looping one stops emitting at the end of its cycle and stops
//   playing when its last particle dies.
// - Emission: rateOverTime * elapsed, accumulated — 10 per second at 60 frames a second gives
//   exactly one particle every 6 frames; bursts fire `count` particles at `time` into each
//   cycle, `cycles` times `interval` apart. Nothing is emitted past main.maxParticles.
// - A particle emitted in an update appears at the emitter in that update and starts moving
//   at the next; it lives while its age < its lifetime (a 1 s particle made on frame k is gone
//   on frame k + 60).
// - Randomness comes from the system's own generator, seeded with randomSeed at every Play
//   from a stopped state: the same seed gives the same particles, frame for frame. The seed and
//   the start delay are read at the first step after Play (so settings made right after Add,
//   which plays on awake, count).
// - Local space: particles move with the object. World space: they are left behind where they
//   were emitted.
// - Over lifetime: colour and size keys on the particle's normalised age (0 at birth, 1 at
//   death), multiplied into the start values; no keys: unchanged.
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "engine/anim/skeleton_data.h"
#include "engine/core/color.h"
#include "engine/core/runtime.h"
#include "engine/core/vector.h"
#include "engine/render/quad_batch.h"
#include "engine/render/renderer_component.h"

namespace Engine {

class Sprite;
template <class C>
class TypeBuilder;

// A value picked uniformly between min and max for each particle (equal: a constant).
struct MinMax {
    float min = 0, max = 0;
    constexpr MinMax() = default;
    constexpr MinMax(float v) : min(v), max(v) {}  // NOLINT: a constant converts
    constexpr MinMax(float lo, float hi) : min(lo), max(hi) {}
    bool operator==(const MinMax&) const = default;
};

struct ParticleBurst {
    float time = 0;  // seconds into the cycle
    int count = 1;
    int cycles = 1;  // how many times it fires per cycle
    float interval = 0.01f;
};

enum class ParticleSpace { Local, World };

struct Particle {
    Vector2 position;
    Vector2 velocity;
    float rotation = 0;         // degrees
    float angularVelocity = 0;  // degrees per second
    float size = 1;
    Color color = Color::white();
    float age = 0;
    float lifetime = 1;
};

class ParticleSystem : public RendererComponent {
  public:
    struct Main {
        float duration = 5;
        bool looping = true;
        bool playOnAwake = true;
        float startDelay = 0;
        MinMax startLifetime{5};
        MinMax startSpeed{5};
        MinMax startSize{1};
        MinMax startRotation{0};
        MinMax angularVelocity{0};
        Color startColor = Color::white();
        Color startColorAlt = Color::white();  // the start colour is picked between the two
        Vector2 gravity{0, 0};
        int maxParticles = 1000;
        ParticleSpace simulationSpace = ParticleSpace::Local;
        bool useUnscaledTime = false;
    };
    struct Emission {
        bool enabled = true;
        float rateOverTime = 10;
        std::vector<ParticleBurst> bursts;
    };
    struct Shape {
        float direction = 90;  // degrees
        float spread = 0;      // full cone angle, degrees
        float radius = 0;      // emit from a random point in this circle
    };

    Main main;
    Emission emission;
    Shape shape;
    std::vector<ColorKey> colorOverLifetime;  // key times 0..1
    std::vector<FloatKey> sizeOverLifetime;   // multipliers, key times 0..1
    uint32_t randomSeed = 1;

    const std::shared_ptr<Sprite>& sprite() const { return sprite_; }
    void SetSprite(std::shared_ptr<Sprite> sprite) { sprite_ = std::move(sprite); }

    // Starts (or resumes emitting); from a stopped state the time and the generator restart.
    void Play();
    // Stops emitting; the particles alive finish their lives unless `clear`.
    void Stop(bool clear = false);
    void Clear();
    // Emits `count` particles now (limited by maxParticles), playing or not.
    void Emit(int count);
    bool IsPlaying() const { return playing_; }
    bool IsEmitting() const { return emitting_; }
    // Playing, or particles still alive.
    bool IsAlive() const { return playing_ || !particles_.empty(); }
    int particleCount() const { return static_cast<int>(particles_.size()); }
    const std::vector<Particle>& particles() const { return particles_; }
    // Seconds into the current cycle (the start delay excluded).
    float time() const { return static_cast<float>(cycleTime_); }

    // One simulation step (the system hook calls it each frame).
    void Simulate(double dt);

    void Submit(QuadBatch& batch, const Camera& camera) override;
    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Describe(TypeBuilder<ParticleSystem>& t);

  private:
    float Random01();
    float Pick(const MinMax& m);
    void Spawn(int count);
    void BeginIfPending();
    void EmitOverTime(double from, double to);
    void BuildQuads(std::vector<Vertex>& out) const;

    std::shared_ptr<Sprite> sprite_;
    std::vector<Particle> particles_;
    std::mt19937 rng_{1};
    double delayLeft_ = 0;
    double cycleTime_ = 0;
    double rateCarry_ = 0;
    bool cycleFresh_ = true;     // bursts at time 0 of this cycle have not fired
    bool pendingStart_ = false;  // seed and delay are taken at the first step after Play
    bool playing_ = false;
    bool emitting_ = false;
};

class ParticleSystems : public RuntimeService {
  public:
    static ParticleSystems& Of(Runtime& runtime);
    static ParticleSystems& Current() { return Of(Runtime::Current()); }
    void Add(ParticleSystem* ps);
    void Remove(ParticleSystem* ps);
    void Update(double scaledDelta, double unscaledDelta);
    ~ParticleSystems() override;

  private:
    Runtime* runtime_ = nullptr;
    std::vector<Ref<ParticleSystem>> systems_;
};

}  // namespace Engine
