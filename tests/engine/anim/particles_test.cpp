/*
 * Checks the particle system by counting particles frame by frame at 60 frames a second. Each test
 * makes an emitter that plays by itself, sets its modules and steps time to just before and just
 * after an expected change. The counts are exact, so an emission or a death that comes one frame
 * early or late fails. Other tests compare the particles' own values, for seeds, motion and the
 * two simulation spaces.
 */
#include <gtest/gtest.h>

#include "engine/anim/particles.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class ParticlesTest : public TestSupport::EngineTest {
  protected:
    // A lifetime of 100 seconds keeps particles from dying while a test counts them, and a rate of
    // 0 leaves emission to what the test adds.
    ParticleSystem* Make(const char* name = "Emitter") {
        auto* ps = SceneObject::Create(name)->Add<ParticleSystem>();
        ps->main.startLifetime = 100;
        ps->emission.rateOverTime = 0;
        return ps;
    }
};

TEST_F(ParticlesTest, RateOverTimeCountsExactly) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 10;
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 0);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 1) << "one every 6 frames";
    Frames(54);
    EXPECT_EQ(ps->particleCount(), 10);
    // The fractions of a particle carry over between frames without drift: 660 frames are 11
    // seconds, so 110 particles.
    Frames(600);
    EXPECT_EQ(ps->particleCount(), 110);
}

TEST_F(ParticlesTest, BurstsFirePerCycle) {
    ParticleSystem* ps = Make();
    ps->main.duration = 1;
    // In order: time, count, cycles and interval. The interval of 0.1 s is 6 frames, so the burst
    // fires on frames 1, 6 and 12.
    ps->emission.bursts.push_back({0.0f, 30, 3, 0.1f});
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 30) << "a burst at 0 fires on the first frame";
    Frames(5);
    EXPECT_EQ(ps->particleCount(), 60);
    Frames(6);
    EXPECT_EQ(ps->particleCount(), 90);
    // Frame 60 ends exactly at the duration and still belongs to the old cycle; the burst at 0
    // comes again on frame 61.
    Frames(48);
    EXPECT_EQ(ps->particleCount(), 90);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 120) << "the next cycle fires again";
}

TEST_F(ParticlesTest, LifetimeEndsOnTime) {
    ParticleSystem* ps = Make();
    ps->main.startLifetime = 1;
    // Emit adds its particles at once, without waiting for a frame.
    ps->Emit(5);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(59);
    EXPECT_EQ(ps->particleCount(), 5);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, MaxParticlesCapsEmission) {
    ParticleSystem* ps = Make();
    ps->main.maxParticles = 50;
    ps->emission.rateOverTime = 1000;
    // The rate asks for 1000 particles in this second; emission stops at the cap.
    Frames(60);
    EXPECT_EQ(ps->particleCount(), 50);
}

TEST_F(ParticlesTest, NonLoopingStopsEmittingThenPlaying) {
    ParticleSystem* ps = Make();
    ps->main.looping = false;
    ps->main.duration = 0.5f;
    ps->main.startLifetime = 0.25f;
    ps->emission.rateOverTime = 20;
    // Thirty frames are the whole duration, so emission has ended. The youngest particles live
    // 0.25 s more, 15 frames, and the system counts as playing until they are gone.
    Frames(30);
    EXPECT_FALSE(ps->IsEmitting());
    EXPECT_TRUE(ps->IsPlaying()) << "particles are still alive";
    EXPECT_GT(ps->particleCount(), 0);
    Frames(15);
    EXPECT_EQ(ps->particleCount(), 0);
    EXPECT_FALSE(ps->IsPlaying());
    EXPECT_FALSE(ps->IsAlive());
}

TEST_F(ParticlesTest, StopPlayAndClear) {
    ParticleSystem* ps = Make();
    ps->emission.rateOverTime = 60;
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
    // A plain stop ends emission but keeps the living particles; with true it removes them too.
    ps->Stop();
    Frames(10);
    EXPECT_EQ(ps->particleCount(), 10);
    EXPECT_TRUE(ps->IsAlive());
    ps->Stop(true);
    EXPECT_EQ(ps->particleCount(), 0);
    ps->Play();
    Frames(3);
    EXPECT_EQ(ps->particleCount(), 3);
    ps->Clear();
    EXPECT_EQ(ps->particleCount(), 0);
}

TEST_F(ParticlesTest, TheSameSeedGivesTheSameParticles) {
    // Speed and size are ranges and the shape has spread and radius, so the seed has something to
    // decide.
    auto setup = [&](ParticleSystem* ps, uint32_t seed) {
        ps->randomSeed = seed;
        ps->main.startSpeed = {1, 5};
        ps->main.startSize = {0.5f, 2};
        ps->shape.spread = 90;
        ps->shape.radius = 1;
        ps->emission.rateOverTime = 30;
    };
    ParticleSystem* a = Make("A");
    ParticleSystem* b = Make("B");
    ParticleSystem* c = Make("C");
    setup(a, 7);
    setup(b, 7);
    setup(c, 8);
    Frames(30);
    ASSERT_EQ(a->particleCount(), 15);
    ASSERT_EQ(b->particleCount(), 15);
    bool differs = false;
    for (int i = 0; i < a->particleCount(); ++i) {
        EXPECT_EQ(a->particles()[i].position, b->particles()[i].position);
        EXPECT_EQ(a->particles()[i].size, b->particles()[i].size);
        differs |= !(a->particles()[i].position == c->particles()[i].position);
        EXPECT_GE(a->particles()[i].size, 0.5f);
        EXPECT_LE(a->particles()[i].size, 2.0f);
    }
    EXPECT_TRUE(differs);
    // Playing again from a stop repeats the same particles.
    const Vector2 first = a->particles()[0].velocity;
    a->Stop(true);
    a->Play();
    // At 30 a second the first particle is born on the second frame. Its velocity matches because
    // playing from a stop starts the random sequence again from the seed.
    Frames(2);
    ASSERT_EQ(a->particleCount(), 1);
    EXPECT_EQ(a->particles()[0].velocity, first);
}

TEST_F(ParticlesTest, MotionGravityAndSpaces) {
    ParticleSystem* local = Make("Local");
    ParticleSystem* world = Make("World");
    world->main.simulationSpace = ParticleSpace::World;
    for (ParticleSystem* ps : {local, world}) {
        ps->main.startSpeed = 2;
        // Direction 0 points along +x, so speed and gravity act on separate axes and can be
        // checked apart.
        ps->shape.direction = 0;
        ps->main.gravity = {0, -10};
    }
    // The emitter is placed before Emit, which takes the start position for world particles at
    // that moment.
    world->transform()->SetPosition({5, 5, 0});
    local->Emit(1);
    world->Emit(1);
    EXPECT_EQ(world->particles()[0].position, Vector2(5, 5)) << "world particles start where the emitter is";
    EXPECT_EQ(local->particles()[0].position, Vector2(0, 0));
    Frames(60);
    const Particle& p = local->particles()[0];
    // One second later the speed along x is unchanged, and gravity has added -10 along y.
    EXPECT_NEAR(p.velocity.x, 2, 1e-5);
    EXPECT_NEAR(p.velocity.y, -10, 1e-3);
    EXPECT_NEAR(p.position.x, 2, 1e-4);
    // The world particle is near x = 7 by now. If it followed the emitter back to the origin it
    // would be near 2.
    world->transform()->SetPosition({0, 0, 0});
    Frames(1);
    EXPECT_GT(world->particles()[0].position.x, 5) << "moving the emitter leaves world particles behind";
}

TEST_F(ParticlesTest, StartDelayAndPlayOnAwakeOff) {
    ParticleSystem* ps = Make();
    ps->main.startDelay = 0.5f;
    // The burst's time counts from the end of the delay, so time 0 comes on frame 30.
    ps->emission.bursts.push_back({0.0f, 4});
    Frames(29);
    EXPECT_EQ(ps->particleCount(), 0);
    Frames(1);
    EXPECT_EQ(ps->particleCount(), 4);

    auto* o = SceneObject::Create("Quiet");
    // The object is inactive while the flag is changed, so it becomes active with playOnAwake
    // already off. On an active object the system could start before the flag is set.
    o->SetActive(false);
    auto* quiet = o->Add<ParticleSystem>();
    quiet->main.playOnAwake = false;
    o->SetActive(true);
    Frames(30);
    EXPECT_FALSE(quiet->IsPlaying());
    EXPECT_EQ(quiet->particleCount(), 0);
}

}  // namespace
