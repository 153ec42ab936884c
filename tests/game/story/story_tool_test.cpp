// The tool a story scene hands out: launched from the packaged salt-shaker template, it comes in,
// is carried by the finger, takes only its named target, plays its application and tells the
// receiver's step as "action2" starts, then leaves; with a mask painter it paints the target.
#include "game/makeover/tools/common_anim_tool.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_animation_state.h"
#include "engine/core/scene_object.h"
#include "engine/core/time.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/io/paths.h"
#include "engine/io/resources.h"
#include "engine/physics/colliders2d.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/prefab.h"
#include "game/core/paint_materials.h"
#include "game/makeover/drawable_ext.h"
#include "game/story/flow_action_components.h"
#include "tests/game/story/story_fixture.h"

using namespace Engine;
using namespace StoryTesting;

namespace {

// Runs a launched tool through its life with a simulated finger and a headless renderer. SetUp
// prepares the camera, the "Tools" parent and a started receiver whose journal line shows that it
// was told; Launch fires a launcher step and picks up the new tool. Press, MoveTo and Release then
// share the last screen point, so a drag has to begin with Press and each move continues from
// where the previous one stopped. The tests follow contact, timing and removal, the logged failure
// cases, and painting.
class StoryToolTest : public StoryTest {
  protected:
    void SetUp() override {
        // The skip returns from SetUp at once, so the body does not run, but TearDown still does.
        // The members it reads therefore need their initial values.
        if (!GraphicsDevice::Instance().InitHeadless(540, 960)) GTEST_SKIP() << "no headless GL";
        Paths::SetPackaged(GD_BINARY_DIR "/content");
        Resources::SetSource(nullptr);
        InstallDefaultAssetResolver();
        PaintMaterials::SetSource({});
        SceneObject* cam = SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetLocalPosition({0, 0, -10});
        camera = cam->Add<Camera>();
        camera->SetOrthographicSize(9.6f);
        // Launch finds this object by name and dereferences it, so it must exist before the first
        // launch.
        SceneObject::Create("Tools");
        receiver = Build("Season", nullptr, [this](SceneObject& o) {
            o.Add<JQV_Base>();
            // Recorded on OnRight, so "Season" in the journal means the receiver's step was told,
            // not merely started.
            AddRec(o, "Season", GameState::OnRight);
        });
        receiver->Get<JQV_Base>()->JQV_Start();
    }
    void TearDown() override {
        // A failed assertion can leave a test with the finger still down; lifting it here keeps
        // the press out of the next test.
        if (down) InputFeed::PointerUp(last.x, last.y, 0);
        // The active target is let go before the unused temporaries are released, so none of them
        // is still bound.
        RenderTexture::SetActive(nullptr);
        RenderTexture::ReleaseUnusedTemporaries();
    }

    // A trigger box of 2 x 1 units at `at`, inactive until a launch shows it.
    SceneObject* Trigger(const std::string& name, Vector3 at, bool active = false) {
        SceneObject* o = Build(name, nullptr, [](SceneObject& b) {
            b.Add<BoxCollider2D>()->SetSize({2, 1});
        });
        o->Get<BoxCollider2D>()->SetIsTrigger(true);
        o->transform()->SetPosition(at);
        // The object is switched off only after its box and position are set, so a launch that
        // shows it finds it complete.
        o->SetActive(active);
        return o;
    }
    CommonAnimTool* Launch(std::shared_ptr<Prefab> templ, std::vector<SceneObject*> parameters) {
        // A step of its own that is never started: the launch below is the only one.
        SceneObject* step = Build("Launcher", nullptr, [&](SceneObject& o) {
            o.Add<JQV_Base>();
            auto* l = o.Add<JQV__Component_ToolLauncher>();
            l->Tool = std::move(templ);
            // Order matters: the tests pass the target first and the receiver second.
            for (SceneObject* p : parameters) l->parameters.emplace_back(p);
        });
        step->Get<JQV__Component_ToolLauncher>()->ActiveStuff(nullptr);
        Transform* tools = SceneObject::Find("Tools")->transform();
        // The newest tool is taken to be the last child of "Tools". The result is null when the
        // launch left no child there, or when that child has no CommonAnimTool.
        return tools->childCount()
                   ? tools->GetChild(tools->childCount() - 1)->sceneObject()->Get<CommonAnimTool>()
                   : nullptr;
    }
    static std::shared_ptr<Prefab> Shaker() { return AssetResolver::Resolve<Prefab>("Tool:SaltShaker"); }

    Vector2 Screen(Vector3 world) const {
        Vector3 s = camera->WorldToScreenPoint(world);
        return {s.x, s.y};
    }
    // The finger down at a world point, moved to another in `frames` frames (held there).
    void Press(Vector3 world) {
        last = Screen(world);
        InputFeed::PointerDown(last.x, last.y, 0);
        down = true;
        Frames(1);
    }
    void MoveTo(Vector3 world, int frames, const std::function<bool()>& stop = {}) {
        // The start is copied before the loop because last is overwritten on each pass. With 20
        // frames, pass 5 stands at a quarter of the way and pass 20 exactly on the goal.
        const Vector2 from = last, to = Screen(world);
        for (int i = 1; i <= frames; ++i) {
            last = Vector2::LerpUnclamped(from, to, static_cast<float>(i) / static_cast<float>(frames));
            InputFeed::PointerMove(last.x, last.y);
            Frames(1);
            // Checked after the frame has run, so the test sees the state that frame produced.
            // Leaving early keeps last at the point reached, and Release lifts the finger there.
            if (stop && stop()) return;
        }
    }
    void Release() {
        InputFeed::PointerUp(last.x, last.y, 0);
        down = false;
        Frames(1);
    }
    static std::string Current(const CommonAnimTool* tool, bool* loop = nullptr) {
        SkeletonAnimation* s = tool->toolAnimation.Get();
        // A tool with no skeleton, no state or nothing on track 0 gives an empty name and loop
        // false instead of a null access.
        TrackEntry* e = s && s->state() ? s->state()->GetCurrent(0) : nullptr;
        if (loop) *loop = e && e->loop();
        return e ? e->animationName() : "";
    }

    Camera* camera = nullptr;
    SceneObject* receiver = nullptr;
    Vector2 last{0, 0};
    bool down = false;
};

TEST_F(StoryToolTest, TheShakerComesInTakesOnlyItsTargetAndTellsItsStepAsAction2Starts) {
    SceneObject* spot = Trigger("SaltSpot", {3, -2, 0});
    SceneObject* decoy = Trigger("Decoy", {0, -2, 0}, true);
    CommonAnimTool* tool = Launch(Shaker(), {spot, receiver});
    ASSERT_TRUE(tool);
    // The tool destroys itself later in the test. The Ref turns false then, while the raw pointer
    // must no longer be used.
    Ref<CommonAnimTool> alive(tool);
    EXPECT_TRUE(spot->activeSelf()) << "the target shows at the launch";
    EXPECT_EQ(tool->transform()->position(), tool->startPos);
    EXPECT_FALSE(tool->isReady);

    FramesFor(1.05);
    EXPECT_TRUE(tool->isReady);
    EXPECT_NEAR(Vector3::Distance(tool->transform()->position(), tool->endPos), 0, 1e-3f);
    EXPECT_EQ(Current(tool), "open");

    // Taken half a unit off its centre, it keeps that distance from the finger (z 0).
    const Vector3 grip{0.5f, 0.8f, 0};
    Press(tool->endPos + grip);
    // The finger goes to the decoy plus the grip, so a tool that keeps its distance lands with its
    // centre on the decoy.
    MoveTo(decoy->transform()->position() + grip, 20);
    EXPECT_TRUE(tool->isReady) << "a contact with another object does not count";
    EXPECT_NEAR(Vector3::Distance(tool->transform()->position(), decoy->transform()->position()), 0, 0.05f);
    EXPECT_EQ(tool->transform()->position().z, 0);
    Release();
    EXPECT_EQ(Current(tool), "idle");

    Press(decoy->transform()->position() + grip);
    // Stops in the frame the contact is noticed, so the time taken below lies close to it.
    MoveTo(spot->transform()->position() + grip, 30, [&] { return !tool->isReady; });
    ASSERT_FALSE(tool->isReady) << "the target was reached";
    EXPECT_FALSE(tool->isDragging);
    Release();
    // Read after Release has run one more frame, so this is slightly later than the real contact.
    // The tolerance of three frames at 60 per second, 0.05 s, takes that in.
    const double contact = Time::time();
    const float action1 = tool->toolAnimation->skeletonData()->AnimationDuration("action1");
    ASSERT_GT(action1, 0);

    std::optional<double> told;
    bool loop = false;
    std::string playing;
    // The five-second limit ends the loop if the step is never told; the assertion after it then
    // reports the failure.
    while (!told && Time::time() - contact < 5) {
        Frames(1);
        if (!journal.lines.empty()) {
            told = Time::time();
            // Read in the same frame as the journal line, which ties the telling to the start of
            // "action2" and not to a later moment.
            playing = Current(tool, &loop);
        }
    }
    ASSERT_TRUE(told);
    EXPECT_NEAR(*told - contact, 0.5 + action1, 3.0 / 60);
    EXPECT_EQ(playing, "action2");
    EXPECT_TRUE(loop);
    EXPECT_NEAR(Vector3::Distance(tool->transform()->position(), tool->animStartPos), 0, 1e-3f);

    // The way out crosses the target again: the step is told once, and the tool is gone after 1 s.
    FramesFor(0.9);
    ASSERT_TRUE(alive);
    EXPECT_EQ(Current(tool), "action2");
    FramesFor(0.2);
    EXPECT_FALSE(alive);
    // A second telling would add another "Season" to the journal and fail this comparison.
    EXPECT_EQ(journal.Take(), "Season");
}

TEST_F(StoryToolTest, ALaunchWithoutATargetIsTakenDownAndAReceiverWithoutAStepIsLogged) {
    Launch(Shaker(), {});
    Frames(1);
    EXPECT_EQ(SceneObject::Find("Tools")->transform()->childCount(), 0);
    EXPECT_TRUE(log.Contains("without a target"));

    SceneObject* spot = Trigger("SaltSpot", {3, -2, 0});
    // Has no JQV_Base, so there is no step to tell. The tool must still finish and go away.
    SceneObject* bare = Build("Bare", nullptr, [](SceneObject&) {});
    CommonAnimTool* tool = Launch(Shaker(), {spot, bare});
    ASSERT_TRUE(tool);
    Ref<CommonAnimTool> alive(tool);
    FramesFor(1.05);
    Press(tool->endPos);
    MoveTo(spot->transform()->position(), 30, [&] { return !tool->isReady; });
    Release();
    // Covers the half second before "action1", the action itself and the one-second way out, which
    // leaves about 2 s for "action1".
    FramesFor(3.5);
    EXPECT_FALSE(alive);
    EXPECT_TRUE(log.Contains("'Bare' has no puzzle step"));
}

TEST_F(StoryToolTest, AMaskPainterOnTheToolPaintsTheTargetUnderTheFinger) {
    // The target: a 2 x 1 unit sprite (200 x 100 texture pixels) with its trigger box.
    auto tex = std::make_shared<Texture2D>(200, 100);
    tex->SetPixels(std::vector<Color>(200 * 100, Color(0.9f, 0.8f, 0.2f, 1)));
    tex->Apply();
    SceneObject* spot = Trigger("SaltSpot", {3, -2, 0});
    spot->Add<SpriteRenderer>()->SetSprite(Sprite::Create(tex, Rect(0, 0, 200, 100)));

    // This template has no skeleton, so the painting is tested without any animation to play.
    SceneObject* templ = Build("Brush", nullptr, [](SceneObject& o) {
        o.Add<CircleCollider2D>()->SetRadius(0.3f);
        o.Add<CommonAnimTool>();
        auto* painter = o.Add<DrawableExt>();
        auto brush = std::make_shared<Texture2D>(4, 4);
        brush->SetPixels(std::vector<Color>(16, Color::white()));
        brush->Apply();
        painter->brushTex = brush;
        painter->brushSize = {6, 6};
        painter->drawMode = DrawMode::Draw;
        painter->alphaValue = 1;
    });
    templ->Get<CircleCollider2D>()->SetIsTrigger(true);
    std::shared_ptr<Prefab> prefab = Prefab::FromObject(*templ, "Brush.json");
    // The prefab is already made from it; left in the scene, the template would be a second tool
    // beside the launched one.
    SceneObject::DestroyImmediate(templ);

    CommonAnimTool* tool = Launch(prefab, {spot, receiver});
    ASSERT_TRUE(tool);
    DrawableExt* painter = tool->drawable.Get();
    ASSERT_TRUE(painter);
    // The template names no renderer, so the painter must have received the target's during the
    // launch.
    EXPECT_EQ(painter->targetRenderer.Get(), spot->Get<SpriteRenderer>());
    EXPECT_TRUE(painter->canPaint);
    EXPECT_EQ(painter->GetPaintPercent(), 0);

    FramesFor(1.05);
    // The finger crosses the target while the tool, held 3 units to its left, stays clear of it.
    const Vector3 grip{3, 0, 0};
    Press(tool->endPos + grip);
    MoveTo({2.2f, -2, 0}, 10);
    MoveTo({3.8f, -2, 0}, 20);
    // Contact with the target would have cleared isReady, so the paint measured next comes from
    // the finger alone.
    EXPECT_TRUE(tool->isReady);
    EXPECT_GT(painter->GetPaintPercent(), 0.05f);
    Release();
}

}  // namespace
