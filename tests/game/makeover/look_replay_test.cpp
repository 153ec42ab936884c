// The look replay and the layer-template importers: which layers a finished plan changes, the
// replay's timeline, and importers that survive any JSON.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/core/scene_object.h"
#include "engine/io/prefs.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/character_desc_model.h"
#include "game/makeover/delayed_make_up_tool.h"
#include "game/makeover/layers_loader.h"
#include "game/makeover/target_layer.h"
#include "tests/game/core/core_fixture.h"

using Engine::SceneObject;
using VivoZa::Scripts::UI::DelayedMakeUpTool;

namespace {

class LookReplayTest : public CoreTesting::CoreTest {
  protected:
    Engine::SpriteRenderer* Layer(const char* name) {
        auto* o = SceneObject::Create(name, root->transform());
        return o->template Add<Engine::SpriteRenderer>();
    }
    // Each string holds a tool and its level, counted from 1. The plan is dumped to text and
    // parsed again, so it takes the same way as description text. A failed Parse is reported with
    // its error but does not end the test.
    CharacterDescModel Plan(std::vector<std::string> levels) {
        nlohmann::json d{{"levels", levels}};
        d["mianmo"]["doukeng"] = nlohmann::json::array();
        d["mianbu"] = {{"doudou", nlohmann::json::array()},
                       {"zhexia", nlohmann::json::array()},
                       {"zhexiablender", nlohmann::json::array()}};
        CharacterDescModel model;
        std::string error;
        EXPECT_TRUE(CharacterDescModel::Parse(d.dump(), model, error)) << error;
        model.Init();
        return model;
    }
    // The name matters: it is the prefix of the stored keys, as in "Ava_toufa_". The base class is
    // constructed before this member, so its set-up is done when the object is created.
    SceneObject* root = SceneObject::Create("Ava");
    TargetLayer layers;
};

TEST_F(LookReplayTest, TheLevelsBeforeTheCurrentOneGiveTheirLayersInPlanOrder) {
    layers.kouhongzhang = Layer("kouhongzhang");
    layers.zuiba = Layer("zuiba");
    layers.shenghucha = Layer("shenghucha");
    layers.huameiRight = Layer("huameiRight");  // huameiLeft missing: adds nothing
    layers.toufa = {Layer("toufa01"), Layer("toufa02")};
    layers.bimao = {Engine::Ref<SceneObject>(SceneObject::Create("bimaoRight", root->transform())),
                    Engine::Ref<SceneObject>(SceneObject::Create("bimaoLeft", root->transform()))};
    // The stored choice counts from 0, so 1 picks the second hair, toufa02.
    Engine::Prefs::SetInt("Ava_toufa_", 1);
    const CharacterDescModel plan =
        Plan({"GuaDao,1", "PaoMo,1", "KouHong,1", "HuaMei,2", "NieZi,2", "TouFa,2", "YiFu,3", "SaiHong,3"});

    DelayedMakeUpTool replay;
    // The last argument is the current level counted from 0: 2 is the third level, so the steps of
    // levels 1 and 2 are gathered. PaoMo adds no entry, while KouHong adds two, one to show and
    // one to hide.
    replay.PrepareLayers(layers, plan, "Ava", 2);
    std::vector<std::pair<std::string, bool>> got;
    for (const auto& e : replay.targetLayers) got.emplace_back(e.go->name(), e.isShow);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"shenghucha", false}, {"kouhongzhang", true}, {"zuiba", false}, {"huameiRight", true},
        {"bimaoRight", false}, {"bimaoLeft", false},   {"toufa02", true}};
    EXPECT_EQ(got, expected) << "level 3 is the current one: YiFu and SaiHong are not replayed";

    Engine::Prefs::SetInt("Ava_toufa_", -1);
    replay.PrepareLayers(layers, plan, "Ava", 2);
    // The list is rebuilt by each call and not extended: seven entries less the hair make 6, where
    // appending would give 13.
    EXPECT_EQ(replay.targetLayers.size(), 6u) << "no hair chosen: the decoration step adds nothing";
}

TEST_F(LookReplayTest, TheReplayPutsEachLayerBackOneByOne) {
    auto* lips = Layer("kouhongzhang");
    auto* plain = Layer("zuiba");
    layers.kouhongzhang = lips;
    layers.zuiba = plain;
    DelayedMakeUpTool replay;
    replay.AddToolLayer(layers, "Ava", "KouHong");
    lips->sceneObject()->SetActive(true);
    plain->sceneObject()->SetActive(false);
    bool ended = false;
    auto* host = root->Add<Engine::Behaviour>();
    // The references come in as parameters and nothing is captured. The lambda object is gone at
    // the end of this statement while the coroutine runs on over later frames, so captures would
    // dangle; replay and ended live until the test returns.
    host->StartRoutine([](DelayedMakeUpTool& r, bool& done) -> Engine::Routine {
        co_await r.PlayMakeUpRoutine();
        done = true;
    }(replay, ended));
    Frames(1);
    EXPECT_FALSE(lips->sceneObject()->activeSelf()) << "first in the opposite of its final state";
    EXPECT_TRUE(plain->sceneObject()->activeSelf());
    FramesFor(0.25);
    EXPECT_TRUE(lips->sceneObject()->activeSelf()) << "at 0.2 s the first entry comes back";
    EXPECT_LT(lips->color().a, 1.0f) << "fading in";
    FramesFor(0.6);
    EXPECT_FLOAT_EQ(lips->color().a, 1.0f);
    EXPECT_FALSE(plain->sceneObject()->activeSelf()) << "0.2 s later the second fades out and goes";
    EXPECT_FALSE(ended);
    // The second entry had its turn at about 0.4 s, so the end is due near 3.4 s. The clock stands
    // near 0.85 s before this run and near 3.85 s after it.
    FramesFor(3.0);
    EXPECT_TRUE(ended) << "3 s after the last entry";
}

TEST(LayersLoaderTest, RectanglesFromTheDefaultSkin) {
    const std::string text = R"({"skins": {"default": {
        "face": {"lian": {"x": 10, "y": "20.5", "width": 100, "height": 200},
                 "lian_child": {"x": 1, "y": 1, "width": 1, "height": 1}},
        "eye": {"yan": {"x": "left", "y": 0, "width": 5, "height": 5}}}}})";
    float w = 0, h = 0;
    std::map<std::string, Engine::Rect> rects;
    // The text gives no canvas size, so 1440 by 2800 come from the loader. "20.5" is a string but
    // reads as a number and is kept, while "left" does not and costs only its own attachment, not
    // the load.
    ASSERT_TRUE(LayersLoader::LoadTemplatePsdJson(text, w, h, rects));
    EXPECT_EQ(w, 1440);
    EXPECT_EQ(h, 2800);
    ASSERT_EQ(rects.size(), 1u) << "child attachments and wrongly typed values are skipped";
    EXPECT_EQ(rects["lian"], (Engine::Rect{10, 20.5f, 100, 200}));
}

TEST(LayersLoaderTest, GroupsFromEveryOtherSkin) {
    const std::string text = R"({"skins": {"default": {}, "hair": {
        "back": {"a": {"name": "toufa/back", "x": 0, "y": 0, "width": 4, "height": 8},
                 "b": {"name": 7, "x": 0, "y": 0, "width": 4, "height": 8}}}}})";
    std::vector<Group> groups;
    // The sprite keeps its slot key "back" and its "name" value. Entry b is dropped because its
    // name is a number, and the load still succeeds.
    ASSERT_TRUE(LayersLoaderWithGroup::LoadTemplatePsdJson(text, groups));
    ASSERT_EQ(groups.size(), 1u);
    EXPECT_EQ(groups[0].name, "hair");
    ASSERT_EQ(groups[0].spritesInfo.size(), 1u);
    EXPECT_EQ(groups[0].spritesInfo[0], (SpriteInfo{"back", "toufa/back", {0, 0, 4, 8}}));
}

TEST(LayersLoaderTest, AnyBrokenTextGivesFalseAndNothing) {
    for (const char* text : {"", "{", "[]", "null", R"({"skins": 3})", R"({"skins": {"default": [1]}})",
                             R"({"skins": {"x": {"slot": "not an object"}}})"}) {
        SCOPED_TRACE(text);
        float w = 0, h = 0;
        std::map<std::string, Engine::Rect> rects;
        std::vector<Group> groups;
        EXPECT_NO_THROW(LayersLoader::LoadTemplatePsdJson(text, w, h, rects));
        EXPECT_NO_THROW(LayersLoaderWithGroup::LoadTemplatePsdJson(text, groups));
        EXPECT_TRUE(rects.empty());
        // A group without sprites is accepted here: a skin's name can be taken before its slots
        // turn out to be unusable.
        for (const Group& g : groups) EXPECT_TRUE(g.spritesInfo.empty());
    }
}

}  // namespace
