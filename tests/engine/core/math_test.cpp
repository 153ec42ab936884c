/*
 * Checks the value types and small services the engine computes with: rotations, matrices,
 * vectors, rectangles, colours, random numbers and log text. The tests share no fixture and need
 * no runtime. Results that pass through trigonometry or an inverse are compared with a tolerance,
 * while clamps, fallbacks and text are compared exactly. Random and Log keep global state, so
 * those tests set the seed or restore the console setting themselves.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/mathf.h"
#include "engine/core/matrix4x4.h"
#include "engine/core/quaternion.h"
#include "engine/core/random.h"
#include "engine/core/rect.h"
#include "engine/core/vector.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

void ExpectNear(Vector3 a, Vector3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(QuaternionTest, EulerAppliesZThenXThenY) {
    Quaternion q = Quaternion::Euler(90, 90, 90);
    Vector3 v{1, 0, 0};
    // The product nearest the vector acts first, so this spells out Z, then X, then Y. With three
    // turns of 90 degrees, another order would give a different vector.
    Vector3 stepwise =
        Quaternion::Euler(0, 90, 0) * (Quaternion::Euler(90, 0, 0) * (Quaternion::Euler(0, 0, 90) * v));
    ExpectNear(q * v, stepwise);
    ExpectNear(Quaternion::Euler(0, 0, 90) * Vector3(1, 0, 0), Vector3(0, 1, 0));
    ExpectNear(Quaternion::Euler(0, 180, 0) * Vector3(1, 0, 0), Vector3(-1, 0, 0));
}

TEST(QuaternionTest, EulerAnglesRoundTrip) {
    const Vector3 cases[] = {{0, 0, 0},    {0, 0, 45},     {0, 0, 270},  {30, 0, 0},  {0, 60, 0},
                             {10, 20, 30}, {350, 10, 200}, {0, 180, 30}, {45, 300, 5}};
    for (Vector3 e : cases) {
        Quaternion q = Quaternion::Euler(e);
        Quaternion back = Quaternion::Euler(q.EulerAngles());
        // Different angle triples can describe the same rotation, so the test compares what the
        // rotations do to a vector instead of the angles. The probe lies on no axis, so a turn
        // about any of them moves it.
        Vector3 probe{0.3f, -0.7f, 0.2f};
        ExpectNear(back * probe, q * probe);
    }
    // Angles come back as positive values: -90 reads as 270.
    ExpectNear(Quaternion::Euler(0, 0, -90).EulerAngles(), Vector3(0, 0, 270));
}

TEST(QuaternionTest, InverseUndoesAndProductComposes) {
    Quaternion a = Quaternion::Euler(0, 0, 30), b = Quaternion::Euler(0, 0, 45);
    ExpectNear((a * b).EulerAngles(), Vector3(0, 0, 75));
    ExpectNear((a.Inverse() * a) * Vector3(1, 2, 3), Vector3(1, 2, 3));
    // The axis has length 2, so it must be normalised to give a plain quarter turn.
    ExpectNear(Quaternion::AngleAxis(90, {0, 0, 2}) * Vector3(1, 0, 0), Vector3(0, 1, 0));
}

TEST(MatrixTest, TrsInverseAndPoints) {
    Matrix4x4 m = Matrix4x4::TRS({1, 2, 3}, Quaternion::Euler(0, 0, 90), {2, 3, 1});
    // Scale, then rotation, then translation: (1,0,0) becomes (2,0,0), turns to (0,2,0) and moves
    // to (1,4,3). MultiplyVector leaves out the move and stops at (0,2,0).
    ExpectNear(m.MultiplyPoint({1, 0, 0}), Vector3(1, 4, 3));
    ExpectNear(m.MultiplyVector({1, 0, 0}), Vector3(0, 2, 0));
    ExpectNear(m.Inverse().MultiplyPoint(m.MultiplyPoint({5, -1, 2})), Vector3(5, -1, 2));
    Matrix4x4 product = m * m.Inverse();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_NEAR(product.m[c][r], c == r ? 1.0f : 0.0f, 1e-5f);
}

// A zero scale on x flattens space and can't be undone. Dividing by the zero determinant would
// spread NaN or infinity, so the exact identity is returned.
TEST(MatrixTest, SingularInverseIsIdentityNotNaN) {
    Matrix4x4 inv = Matrix4x4::Scale({0, 1, 1}).Inverse();
    for (int c = 0; c < 4; ++c)
        for (int r = 0; r < 4; ++r) EXPECT_EQ(inv.m[c][r], c == r ? 1.0f : 0.0f);
}

TEST(MatrixTest, OrthoMapsTheBoxToClipSpace) {
    Matrix4x4 o = Matrix4x4::Ortho(0, 200, 0, 100, -1, 1);
    // The low corner of the box maps to -1 and the high corner to 1; a z of 0, halfway between -1
    // and 1, stays 0.
    ExpectNear(o.MultiplyPoint({0, 0, 0}), Vector3(-1, -1, 0));
    ExpectNear(o.MultiplyPoint({200, 100, 0}), Vector3(1, 1, 0));
}

TEST(VectorTest, ZeroNormalisesToZeroAndLerpClamps) {
    EXPECT_EQ(Vector2().Normalized(), Vector2());
    EXPECT_EQ(Vector3().Normalized(), Vector3());
    EXPECT_EQ(Vector2::Lerp({0, 0}, {10, 10}, 2), Vector2(10, 10));
    EXPECT_EQ(Vector2::LerpUnclamped({0, 0}, {10, 10}, 2), Vector2(20, 20));
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, 1}), 90.0f, 1e-4f);
    EXPECT_NEAR(Vector2::SignedAngle({1, 0}, {0, -1}), -90.0f, 1e-4f);
    // Equal ends leave no span to divide by, and the result is 0.
    EXPECT_EQ(Mathf::InverseLerp(2, 2, 5), 0.0f);
    // Halves go up here: rounding to even would give 2. Below, the floor of -0.5 is -1, where a
    // cast to int would give 0.
    EXPECT_EQ(Mathf::RoundToInt(2.5f), 3);
    EXPECT_EQ(Mathf::FloorToInt(-0.5f), -1);
}

// The low edges belong to the rectangle and the high ones don't, so a point on the border between
// two neighbours is in just one of them. Rectangles that merely share the edge at x = 10 don't
// overlap.
TEST(RectTest, ContainsIsHalfOpen) {
    Rect r(0, 0, 10, 5);
    EXPECT_TRUE(r.Contains({0, 0}));
    EXPECT_FALSE(r.Contains({10, 2}));
    EXPECT_FALSE(r.Contains({2, 5}));
    EXPECT_TRUE(r.Overlaps(Rect(9, 4, 5, 5)));
    EXPECT_FALSE(r.Overlaps(Rect(10, 0, 5, 5)));
}

TEST(ColorTest, Color32RoundsAndClamps) {
    // 0.5 * 255 = 127.5 rounds up to 128; 1.2 and -1 are clamped to 255 and 0.
    EXPECT_EQ(Color32::From(Color(1.2f, 0.5f, -1, 1)), (Color32{255, 128, 0, 255}));
}

TEST(RandomTest, RangesHonourTheirEndsAndSeedsRepeat) {
    Random::InitState(7);
    std::vector<int> first;
    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        // The integer range leaves out its upper end, so it yields 0, 1 or 2; in 2000 draws all
        // three are practically certain to turn up.
        int v = Random::Range(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 3);
        seen.insert(v);
        if (i < 10) first.push_back(v);
    }
    EXPECT_EQ(seen.size(), 3u);
    Random::InitState(7);
    for (int i = 0; i < 10; ++i) EXPECT_EQ(Random::Range(0, 3), first[i]);
    // An empty or reversed range gives back its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
    for (int i = 0; i < 1000; ++i) {
        float f = Random::Range(-1.0f, 1.0f);
        ASSERT_GE(f, -1.0f);
        ASSERT_LE(f, 1.0f);
        float v = Random::Value();
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
    }
}

TEST(LogTest, FormatFillsNumberedPlaceholders) {
    EXPECT_EQ(Log::Format("{0} has {1} items", "bag", 3), "bag has 3 items");
    EXPECT_EQ(Log::Format("{1}{0}{1}", "a", "b"), "bab");
    // The format after the colon is accepted but not applied, hence 1.5 and not 1.50. An index
    // without an argument gives empty text, while braces without a usable number stay as they are.
    EXPECT_EQ(Log::Format("{0:F2} and {5}", 1.5), "1.5 and ");
    EXPECT_EQ(Log::Format("{x} {} {", 1), "{x} {} {");
    EXPECT_EQ(Log::Format("{99999999999999999999}", 1), "{99999999999999999999}");
    EXPECT_EQ(Log::Cat("id ", 7, " ended"), "id 7 ended");
}

TEST(LogTest, ExcerptsAreShortAndEscaped) {
    struct Case {
        std::string in;
        // Counted in bytes of the input, not characters: 3 bytes hold ab but not the three-byte
        // character after it. The dots come on top of this limit.
        size_t max;
        std::string out;
    } cases[] = {
        {"plain text", 80, "plain text"},
        {std::string("a\0b\n\x7f\\", 6), 80, "a\\x00b\\x0A\\x7F\\\\"},
        {"\xff\xfe\xc3", 80, "\\xFF\\xFE\\xC3"},                                   // not UTF-8
        {"\xc3\xa9t\xc3\xa9 \xe6\x96\x87", 80, "\xc3\xa9t\xc3\xa9 \xe6\x96\x87"},  // whole UTF-8 stays
        {"\xed\xa0\x80", 80, "\\xED\\xA0\\x80"},                                   // a surrogate is not text
        {std::string(100, 'k'), 10, "kkkkkkkkkk..."},
        {"ab\xe6\x96\x87", 3, "ab..."},  // a character is never cut in half
    };
    for (const Case& c : cases) EXPECT_EQ(Log::Excerpt(c.in, c.max), c.out) << c.out;
}

TEST(LogTest, EveryCallIsOneLineWithItsModule) {
    TestSupport::LogCapture capture;
    Log::Warning("Config", "two\nlines\r\n");
    auto lines = capture.Lines();
    ASSERT_EQ(lines.size(), 1u);
    // Each line break becomes a bar, and the pair \r\n counts as one, so the text yields two bars
    // and not three.
    EXPECT_EQ(lines[0], "Config: two | lines | ");
}

TEST(LogTest, SinkRemovedWhileAnotherThreadLogsIsNeverCalledAfterRemoval) {
    // The writer logs without pause and would flood the console. The setting is global, so it is
    // switched back on at the end.
    Log::SetConsoleEnabled(false);
    std::atomic<bool> stop{false};
    std::thread writer([&] {
        while (!stop) Log::Info("Spam", "line");
    });
    for (int i = 0; i < 200; ++i) {
        auto alive = std::make_shared<std::atomic<bool>>(true);
        // The sink holds the flag by value through the shared pointer, so even a late call would
        // read valid memory and fail the check. The flag drops right after RemoveSink returns, so
        // removal has to wait for a call still running on the writer's thread. The 200 rounds give
        // the two threads many chances to collide.
        int id = Log::AddSink([alive](Log::Level, const std::string&) { EXPECT_TRUE(alive->load()); });
        Log::RemoveSink(id);
        alive->store(false);
    }
    stop = true;
    writer.join();
    Log::SetConsoleEnabled(true);
}

}  // namespace
