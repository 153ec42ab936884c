// The layer binding: fixed and set slots from the description, variant slots from the stored
// style indices, decoration keys per level.
#include "game/makeover/target_layer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/character_desc_model.h"
#include "tests/support/engine_test.h"

namespace {

using Json = nlohmann::json;
using Engine::SceneObject;
using Engine::SpriteRenderer;

// Each test gets its own preference store and a character root named "Amy". The preference keys
// written below start with that same name, so renaming the root means renaming the keys too.
class TargetLayerTest : public TestSupport::EngineTest {
  protected:
    TargetLayerTest() {
        // The store must be open before a test writes a style index. Its file lies in the
        // fixture's temporary directory, so indices stored by one test do not reach the next.
        Engine::Prefs::Open(temp.File("prefs.db"));
        root = SceneObject::Create("Amy");
    }
    // A derived destructor runs before its base's, so the store is closed before the engine
    // fixture is torn down.
    ~TargetLayerTest() override { Engine::Prefs::Close(); }

    // An object with a sprite renderer at `path` below the character.
    SpriteRenderer* Layer(const std::string& path) {
        // Walks the path one segment at a time and creates only what is missing. "jifu/doukeng0"
        // followed by "jifu/doukeng2" therefore gives one "jifu" with two children, not two
        // objects of the same name.
        Engine::Transform* parent = root->transform();
        size_t start = 0;
        for (;;) {
            size_t slash = path.find('/', start);
            std::string seg =
                path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
            Engine::Transform* next = parent->Find(seg);
            if (!next) next = SceneObject::Create(seg, parent)->transform();
            parent = next;
            if (slash == std::string::npos) break;
            start = slash + 1;
        }
        // An object that already has a renderer keeps it, so asking twice for one path returns the
        // same pointer and the tests can compare slots by address.
        auto* r = parent->sceneObject()->Get<SpriteRenderer>();
        return r ? r : parent->sceneObject()->Add<SpriteRenderer>();
    }

    // Builds a description from the minimum the tests rely on plus the members a test adds. A test
    // that needs a member to be absent simply does not pass it.
    CharacterDescModel Desc(Json extra) {
        Json d = {{"levels", {"PaoMo,1", "KouHong,2", "YiFu,3"}},
                  {"mianmo", {{"doukeng", Json::array()}}},
                  {"mianbu",
                   {{"doudou", Json::array()}, {"zhexia", Json::array()}, {"zhexiablender", Json::array()}}}};
        // The merge is recursive for objects, while arrays are replaced whole. Passing only
        // "mianbu"/"doudou" thus swaps that list and leaves "zhexia" and "zhexiablender" as the
        // empty arrays above.
        d.update(extra, true);
        CharacterDescModel model;
        std::string error;
        // A failed parse marks the test as failed and prints the parser's message, but it does not
        // stop the helper, which still returns the model.
        EXPECT_TRUE(CharacterDescModel::Parse(d.dump(), model, error)) << error;
        model.Init();
        return model;
    }

    SceneObject* root = nullptr;
    TargetLayer layer;
};

TEST_F(TargetLayerTest, FixedAndSetSlotsBindByPathAndKeepHoles) {
    SpriteRenderer* mouth = Layer("zuibu/zuiba");
    SpriteRenderer* pit0 = Layer("jifu/doukeng0");
    SpriteRenderer* pit2 = Layer("jifu/doukeng2");
    SceneObject* hair = Layer("bimao/b0")->sceneObject();
    // Each kind of slot gets at least one path that resolves and one that does not. Only the
    // existing objects were created above, so "jifu/nothing" and "bimao/b9" have nothing to bind
    // to.
    CharacterDescModel desc =
        Desc({{"zuiba", "zuibu/zuiba"},
              {"fenbing", "zhuang/fenbing"},  // no such child
              {"mianmo", {{"doukeng", {"jifu/doukeng0", "jifu/nothing", "jifu/doukeng2"}}}},
              {"bimao", {"bimao/b0", "bimao/b9"}}});
    layer.InitTargetLayers(desc, root->transform());

    EXPECT_EQ(layer.zuiba.Get(), mouth);
    EXPECT_FALSE(layer.fenbing);
    // The list keeps one entry per path, found or not. Dropping the missing middle one would shift
    // doukeng2 to index 1 and break code that addresses the pits by number.
    ASSERT_EQ(layer.doukeng.size(), 3u);
    EXPECT_EQ(layer.doukeng[0].Get(), pit0);
    EXPECT_FALSE(layer.doukeng[1]);
    EXPECT_EQ(layer.doukeng[2].Get(), pit2);
    ASSERT_EQ(layer.bimao.size(), 2u);
    EXPECT_EQ(layer.bimao[0].Get(), hair);
    EXPECT_FALSE(layer.bimao[1]);
    // Absent optional arrays leave their slots empty; required ones given empty stay empty.
    EXPECT_TRUE(layer.wugou.empty());
    // Two different causes of an empty list: doudou is in the description as an empty array, while
    // toufa is not in it at all.
    EXPECT_TRUE(layer.doudou.empty());
    EXPECT_TRUE(layer.toufa.empty());
}

TEST_F(TargetLayerTest, PathsAreChildNamesBelowTheCharacterOnly) {
    // The outside object and the root both carry a renderer. If a path did escape the character,
    // or an empty one resolved to the root, the slot would be bound and the checks would fail.
    SceneObject* elsewhere = SceneObject::Create("outside");
    elsewhere->Add<SpriteRenderer>();
    root->Add<SpriteRenderer>();
    CharacterDescModel desc =
        Desc({{"zuiba", ""}, {"paomo", "outside"}, {"fenbing", "../outside"}, {"shenghucha", "/outside"}});
    layer.InitTargetLayers(desc, root->transform());
    EXPECT_FALSE(layer.zuiba);  // an empty path is not the root
    EXPECT_FALSE(layer.paomo);
    EXPECT_FALSE(layer.fenbing);
    EXPECT_FALSE(layer.shenghucha);
    EXPECT_EQ(layer.LoadLayerObject(""), nullptr);
    // The loader takes a null list and any index outside it as "nothing to bind". For a list of
    // one, -1 lies below the range and 1 is the first index past its end.
    EXPECT_EQ(layer.LoadSpriteRenderer(nullptr, 0), nullptr);
    std::vector<std::string> one = {"x"};
    EXPECT_EQ(layer.LoadSpriteRenderer(&one, -1), nullptr);
    EXPECT_EQ(layer.LoadSpriteRenderer(&one, 1), nullptr);
}

TEST_F(TargetLayerTest, VariantSlotsFollowTheStoredIndexAndIgnoreOutOfRangeValues) {
    // Three variants, so the valid indices are 0 to 2. In the steps below, 3 tests the exact upper
    // bound, 5 a value well past it and -1 the lower side.
    std::vector<SpriteRenderer*> blush = {Layer("saihong/s0"), Layer("saihong/s1"), Layer("saihong/s2")};
    CharacterDescModel desc = Desc({{"saihong", {"saihong/s0", "saihong/s1", "saihong/s2"}}});
    layer.InitTargetLayers(desc, root->transform());

    struct Step {
        int stored;
        SpriteRenderer* expected;
    };
    // Each step starts from what the previous one left.
    const Step steps[] = {{0, blush[0]}, {1, blush[1]},  {5, blush[1]},
                          {3, blush[1]}, {-1, blush[1]}, {2, blush[2]}};
    // The order of the steps matters. After 1 binds the second variant, the stored 5, 3 and -1
    // must all leave it bound, and the final 2 shows that a valid index still gets through
    // afterwards.
    for (const Step& s : steps) {
        SCOPED_TRACE(s.stored);
        // The index is written before the update because the update is what reads it; changing the
        // preference alone does not move the slot.
        Engine::Prefs::SetInt("Amy_saihong_", s.stored);
        layer.UpdateTargetLayers(desc, root->transform());
        EXPECT_EQ(layer.saihong.Get(), s.expected);
    }
}

TEST_F(TargetLayerTest, DefaultsBindTheFirstVariantExceptTheFacePatternAndAbsentMembersClearTheirSlot) {
    SpriteRenderer* lip0 = Layer("kouhong/k0");
    SpriteRenderer* lip1 = Layer("kouhong/k1");
    SpriteRenderer* done1 = Layer("kouhongzhang/z1");
    Layer("kouhongzhang/z0");
    // The face pattern's object does exist, so an empty mianwen slot can only come from its
    // default index and not from a path that failed to resolve.
    Layer("mianwen/m0");
    CharacterDescModel desc = Desc({{"kouhong", {"kouhong/k0", "kouhong/k1"}},
                                    {"kouhongzhang", {"kouhongzhang/z0", "kouhongzhang/z1"}},
                                    {"mianwen", {"mianwen/m0"}}});
    layer.InitTargetLayers(desc, root->transform());
    // Nothing has been stored in this fresh store, so this update runs purely on the defaults.
    layer.UpdateTargetLayers(desc, root->transform());
    EXPECT_EQ(layer.kouhong.Get(), lip0);
    EXPECT_FALSE(layer.mianwen);  // "_mianwen_" defaults to none
    EXPECT_FALSE(layer.saihong);  // absent member

    // One stored pick moves the lipstick and the finished lipstick together.
    Engine::Prefs::SetInt("Amy_kouhong_", 1);
    layer.UpdateTargetLayers(desc, root->transform());
    EXPECT_EQ(layer.kouhong.Get(), lip1);
    EXPECT_EQ(layer.kouhongzhang.Get(), done1);

    // A variant row whose member is absent clears a slot bound before.
    CharacterDescModel without = Desc(Json::object());
    // An absent member is treated differently from a bad index: a bad index keeps the previous
    // binding, a missing member drops it. The stored index is still 1 here and makes no
    // difference.
    layer.UpdateTargetLayers(without, root->transform());
    EXPECT_FALSE(layer.kouhong);
    EXPECT_FALSE(layer.kouhongzhang);
}

TEST_F(TargetLayerTest, SlotsReadAbsentOnceTheCharacterIsGone) {
    Layer("zuibu/zuiba");
    std::vector<SpriteRenderer*> pits = {Layer("jifu/d0")};
    CharacterDescModel desc = Desc({{"zuiba", "zuibu/zuiba"}, {"mianbu", {{"doudou", {"jifu/d0"}}}}});
    layer.InitTargetLayers(desc, root->transform());
    ASSERT_TRUE(layer.zuiba);
    ASSERT_TRUE(layer.doudou[0]);
    // The slots are not reset by hand. They must notice by themselves that their target has been
    // destroyed, so a tool still holding the layer sees an empty slot instead of a stale pointer.
    SceneObject::DestroyImmediate(root);
    EXPECT_FALSE(layer.zuiba);
    EXPECT_FALSE(layer.doudou[0]);
    EXPECT_EQ(layer.LoadSpriteFromName("zuibu/zuiba"), nullptr);
}

TEST_F(TargetLayerTest, DecorationChoicesResetByLevel) {
    struct Case {
        int level;
        bool keepsHairAndClothes;
        bool clearsOthers;
    };
    // With 3 passed as the last argument, levels 0 and 1 reset every choice checked here, level 2
    // spares hair and clothes, and level 3 resets nothing.
    const Case cases[] = {{0, false, true}, {1, false, true}, {2, true, true}, {3, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.level);
        for (const std::string& suffix : TargetLayer::DecorationKeySuffixes())
            Engine::Prefs::SetInt("Amy" + suffix, 2);
        // Written after the loop so that its value is 1 whether or not the loop also touched this
        // key. The reset must leave the face pattern alone at every level.
        Engine::Prefs::SetInt("Amy_mianwen_", 1);
        TargetLayer::ResetZhuangShiLayer("Amy", c.level, 3);
        // Reset choices are stored as -1, not removed. The read falls back to 0, which is neither
        // 2 nor -1, so a deleted key would fail the check instead of passing for either outcome.
        EXPECT_EQ(Engine::Prefs::GetInt("Amy_yifu_", 0), c.keepsHairAndClothes || !c.clearsOthers ? 2 : -1);
        EXPECT_EQ(Engine::Prefs::GetInt("Amy_toufa_", 0), c.keepsHairAndClothes || !c.clearsOthers ? 2 : -1);
        for (const char* other : {"_toushi_", "_erhuan_", "_yanjing_", "_xianglian_", "_mianbuzhuangshi_"})
            EXPECT_EQ(Engine::Prefs::GetInt(std::string("Amy") + other, 0), c.clearsOthers ? -1 : 2) << other;
        EXPECT_EQ(Engine::Prefs::GetInt("Amy_mianwen_", 0), 1);
    }
}

}  // namespace
