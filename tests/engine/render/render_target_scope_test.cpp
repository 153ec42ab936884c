/*
 * Checks that a RenderTargetScope makes its target active for as long as it lives, then puts back
 * whichever target it found, both when scopes nest and when an exception unwinds one.
 */
#include "engine/render/render_target_scope.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "tests/engine/render/render_fixture.h"

namespace {

using Engine::RenderTargetScope;
using Engine::RenderTexture;
using RenderTestSupport::RenderTest;

class RenderTargetScopeTest : public RenderTest {};

TEST_F(RenderTargetScopeTest, TheTargetBeforeComesBackWhenTheScopeEndsEvenByAThrow) {
    auto outer = std::make_shared<RenderTexture>(8, 8, 0);
    auto inner = std::make_shared<RenderTexture>(8, 8, 0);
    RenderTexture::SetActive(outer);
    {
        RenderTargetScope scope(inner);
        EXPECT_EQ(RenderTexture::active(), inner);
        {
            // Null stands for the screen, so the inner scope must switch to it and still remember
            // which texture to bring back.
            RenderTargetScope screen(nullptr);
            EXPECT_EQ(RenderTexture::active(), nullptr);
        }
        EXPECT_EQ(RenderTexture::active(), inner);
    }
    EXPECT_EQ(RenderTexture::active(), outer);
    // Nothing here resets the target by hand: stack unwinding alone must restore outer before the
    // check after the catch.
    try {
        RenderTargetScope scope(inner);
        throw std::runtime_error("a draw failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(RenderTexture::active(), outer);
}

}  // namespace
