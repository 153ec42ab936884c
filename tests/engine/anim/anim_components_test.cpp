/*
 * Checks the animation components from two sides. The first test goes through the component
 * registry: types are looked up by name, one is created, and its fields are written and read back
 * as generic values. The second parses a small skeleton from JSON, gives it an atlas of two
 * sprites and shows it on a canvas object, then compares mesh vertices before and after an
 * animation has run.
 */
#include <gtest/gtest.h>

#include <memory>

#include "engine/anim/page_curl.h"
#include "engine/anim/particles.h"
#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_graphic.h"
#include "engine/core/scene_object.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/ui/rect_transform.h"
#include "tests/support/engine_test.h"

using namespace Engine;

namespace {

class AnimComponentsTest : public TestSupport::EngineTest {};

TEST_F(AnimComponentsTest, ComponentsAreRegisteredWithTheirFields) {
    // The name is streamed into each check because the loop shares its lines between four types.
    // ASSERT_TRUE ends the test on a missing type, before the pointer is used.
    for (const char* name : {"SkeletonAnimation", "SkeletonGraphic", "ParticleSystem", "PageCurl"}) {
        const ComponentType* type = ComponentRegistry::Find(name);
        ASSERT_TRUE(type) << name;
        EXPECT_FALSE(type->isAbstract()) << name;
        EXPECT_TRUE(type->FindField("enabled")) << name;
    }
    EXPECT_TRUE(ComponentRegistry::Find("SkeletonAnimation")->FindField("sortingOrder"))
        << "renderer fields come along";
    EXPECT_TRUE(ComponentRegistry::Find("SkeletonGraphic")->FindField("color"))
        << "graphic fields come along";

    // A component made by the registry belongs to no scene object here. It comes back as a base
    // pointer, so the cast also proves that the name maps to the right class.
    auto c = ComponentRegistry::Create("ParticleSystem");
    auto* ps = dynamic_cast<ParticleSystem*>(c.get());
    ASSERT_TRUE(ps);
    const ComponentType* type = ComponentRegistry::Find("ParticleSystem");
    EXPECT_TRUE(type->FindField("rateOverTime")->Set(*ps, FieldValue(25.0f)));
    EXPECT_TRUE(type->FindField("startLifetime")->Set(*ps, FieldValue(Vector2{0.5f, 2})));
    // A burst travels as one Vector4 inside a list: here y = 5 becomes the count and z = 2 the
    // cycles.
    EXPECT_TRUE(type->FindField("bursts")->Set(
        *ps, FieldValue(FieldValue::List{FieldValue(Vector4{0.1f, 5, 2, 0.2f})})));
    EXPECT_EQ(ps->emission.rateOverTime, 25.0f);
    EXPECT_EQ(ps->main.startLifetime, MinMax(0.5f, 2));
    ASSERT_EQ(ps->emission.bursts.size(), 1u);
    EXPECT_EQ(ps->emission.bursts[0].count, 5);
    EXPECT_EQ(ps->emission.bursts[0].cycles, 2);
    // The range also converts back: a MinMax field is read as a Vector2 of its two ends.
    const FieldValue back = type->FindField("startLifetime")->Get(*ps);
    ASSERT_TRUE(back.As<Vector2>());
    EXPECT_EQ(*back.As<Vector2>(), Vector2(0.5f, 2));
}

const char* kFigure = R"({
  "bones": [{"name": "root"}, {"name": "head", "parent": "root", "y": 1}],
  "slots": [{"name": "body", "bone": "root", "attachment": "body"}, {"name": "head", "bone": "head", "attachment": "head"}],
  "skins": {"default": {"body": {"body": {}}, "head": {"head": {}}}},
  "animations": {"nod": {"bones": {"head": {"rotate": [{"time": 0, "angle": 0}, {"time": 1, "angle": 90}]}}}}
})";

TEST_F(AnimComponentsTest, SkeletonGraphicDrawsInCanvasUnits) {
    auto data = SkeletonData::Parse(kFigure, "figure").data;
    ASSERT_TRUE(data);
    auto atlas = std::make_shared<SpriteAtlas>("figure");
    auto page = std::make_shared<Texture2D>(128, 128);
    atlas->Add(Sprite::Create(page, Rect(0, 0, 100, 100), {0.5f, 0.5f}, 100, {}, "body"));
    atlas->Add(Sprite::Create(page, Rect(0, 0, 50, 50), {0.5f, 0.5f}, 100, {}, "head"));
    data->SetAtlas(atlas);

    SceneObject* o = SceneObject::CreateWith<RectTransform>("Figure");
    auto* g = o->Add<SkeletonGraphic>();
    g->SetInitialAnimation("nod");
    g->SetSkeletonData(data);
    EXPECT_FALSE(g->raycastTarget());
    EXPECT_EQ(g->mainTexture(), page);
    const UIMesh& setup = g->mesh();
    ASSERT_EQ(setup.quadCount(), 2u);
    // The head: 0.5 units square, one unit up, at 100 canvas units per skeleton unit.
    EXPECT_NEAR(setup.vertices[4].position.x, -25, 1e-3);
    EXPECT_NEAR(setup.vertices[4].position.y, 75, 1e-3);
    // Sixty frames make one second, the length of "nod". A quarter turn about the head's centre
    // takes the corner offset (-25, -25) to (25, -25), hence (25, 75) below.
    Frames(60);
    EXPECT_NEAR(g->skeleton()->FindBone("head")->rotation, 90, 1e-3);
    const UIMesh& nodded = g->mesh();
    EXPECT_NEAR(nodded.vertices[4].position.x, 25, 1e-3) << "the mesh follows the pose";
    EXPECT_NEAR(nodded.vertices[4].position.y, 75, 1e-3);
}

}  // namespace
