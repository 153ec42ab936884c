/*
 * Checks the helpers that run a callable and keep its exceptions from reaching the caller.
 * GuardedCall logs a throw under a module and a step name, and returns false or a given fallback;
 * CatchAll logs nothing and passes the reason to a handler. The log capture in the fixture shows
 * what was written, or that nothing was.
 */
#include "engine/core/guarded_call.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

// No runtime: the helper needs none, and the log then holds only its own lines.
class GuardedCallTest : public ::testing::Test {
  protected:
    TestSupport::LogCapture log;
};

TEST_F(GuardedCallTest, AThrowIsLoggedOnceAndSwallowed) {
    EXPECT_FALSE(GuardedCall("Test", "the step", [] { throw std::runtime_error("boom"); }));
    EXPECT_FALSE(GuardedCall("Test", "the odd step", [] { throw 42; }));
    EXPECT_EQ(log.Count("Test: the step threw: boom"), 1);
    EXPECT_EQ(log.Count("Test: the odd step threw"), 1);
    EXPECT_EQ(log.Lines().size(), 2u);
}

// The name may be a callable, which is run when there is a throw to report, so a costly name costs
// nothing on the normal path.
TEST_F(GuardedCallTest, ANormalCallRunsOnceLogsNothingAndNeverBuildsTheName) {
    int runs = 0, named = 0;
    auto name = [&] {
        ++named;
        return std::string("never");
    };
    EXPECT_TRUE(GuardedCall("Test", name, [&] { ++runs; }));
    // The -1 is the fallback; the result is 2 because the first call already raised runs to 1.
    EXPECT_EQ(GuardedCall("Test", name, -1, [&] { return ++runs; }), 2);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(named, 0);
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(GuardedCallTest, AValueCallThatThrowsGivesTheFallback) {
    auto id = 7;
    std::string got = GuardedCall(
        "Test", [&] { return Log::Cat("item ", id); }, std::string("none"),
        []() -> std::string { throw std::logic_error("bad item"); });
    EXPECT_EQ(got, "none");
    EXPECT_TRUE(log.Contains("Test: item 7 threw: bad item"));
}

TEST_F(GuardedCallTest, CatchAllHandsTheReasonToTheCaller) {
    std::string seen = "unset";
    EXPECT_FALSE(CatchAll([] { throw std::runtime_error("why"); }, [&](const char* r) { seen = r; }));
    EXPECT_EQ(seen, "why");
    // A thrown string literal is no std::exception, so the handler gets a null reason and must
    // test for it.
    EXPECT_FALSE(CatchAll([] { throw "text"; }, [&](const char* r) { seen = r ? r : "(not standard)"; }));
    EXPECT_EQ(seen, "(not standard)");
    // Without a throw the handler isn't called, so seen keeps its earlier text.
    EXPECT_TRUE(CatchAll([] {}, [&](const char*) { seen = "called"; }));
    EXPECT_EQ(seen, "(not standard)");
    EXPECT_TRUE(log.Lines().empty());
}

}  // namespace
