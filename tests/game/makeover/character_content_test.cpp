// The demo characters as the build packs them: every bundle in the build's content folder opens,
// holds what the bundle loader asks for, and its description names only layers its template has
// and only tools the game knows. The last test draws every template and keeps the pictures when
// GD_CHARACTER_PREVIEW_DIR names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/io/asset_bundle.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/text_asset.h"
#include "engine/platform/asset_refs.h"
#include "engine/render/camera.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/asset_ref.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/support/engine_test.h"

namespace {

namespace fs = std::filesystem;
using namespace Engine;

const std::set<std::string> kToolNames = {"PaoMo",
                                          "GuaDao",
                                          "DianDongGuaDao",
                                          "FenBing",
                                          "LianGaoGuang",
                                          "KouHong",
                                          "SaiHong",
                                          "HuaMei",
                                          "YanXian",
                                          "YanYing",
                                          "MeiTong",
                                          "JiaJieMao",
                                          "MeiZhuangDan",
                                          "BiZiGaoGuang",
                                          "XiuMei",
                                          "ZheXia",
                                          "XiuZhengLianXing",
                                          "FenCiZhen",
                                          "NieZi",
                                          "ShuangYanPi",
                                          "ZheXiaBlender",
                                          "RuShuangMianMoTool",
                                          "MianBuZhuangShi",
                                          "TouFa",
                                          "TouShi",
                                          "ErHuan",
                                          "YanJing",
                                          "XiangLian",
                                          "YiFu",
                                          "MianWen"};

// Layers the mask painter draws into: each painter keeps one mask for all the layers it paints,
// so they must share one atlas page.
const std::vector<std::string> kPaintedKeys = {"paomo",       "shenghucha",  "fenbing",     "liangaoguang",
                                               "kouhong",     "saihong",     "huameiRight", "huameiLeft",
                                               "biziyinying", "bizigaoguang"};

std::string BundleDir() {
    return std::string(GD_BINARY_DIR) + "/content/AB/Android";
}

// Bundle base name -> file, for every "<name>_<hash>.ab" the build wrote.
std::map<std::string, std::string> BuiltBundles() {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(BundleDir(), ec)) {
        std::string file = entry.path().filename().string();
        size_t cut = file.rfind('_');
        if (entry.path().extension() != ".ab" || cut == std::string::npos) continue;
        out[file.substr(0, cut)] = entry.path().string();
    }
    return out;
}

// Every string of the description that names a layer (everything but the level plan).
void CollectPaths(const Json::Value& v, const std::string& key,
                  std::vector<std::pair<std::string, std::string>>& out) {
    if (v.is_string()) {
        out.emplace_back(key, v.get<std::string>());
    } else if (v.is_array()) {
        for (const auto& e : v) CollectPaths(e, key, out);
    } else if (v.is_object()) {
        for (auto it = v.begin(); it != v.end(); ++it)
            if (it.key() != "levels")
                CollectPaths(it.value(), key.empty() ? it.key() : key + "." + it.key(), out);
    }
}

class CharacterContentTest : public TestSupport::EngineTest {
  protected:
    void SetUp() override {
        ASSERT_TRUE(GraphicsDevice::Instance().InitHeadless(64, 64))
            << GraphicsDevice::Instance().lastError();
        InstallDefaultAssetResolver();
        bundles = BuiltBundles();
        ASSERT_FALSE(bundles.empty())
            << "no bundles in " << BundleDir() << ": build the 'content' target first";
    }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        AssetResolver::Set(nullptr);
    }

    std::vector<std::string> Characters() const {
        std::vector<std::string> names;
        for (const auto& [name, file] : bundles)
            if (name != "commonasset") names.push_back(name);
        return names;
    }

    std::map<std::string, std::string> bundles;
};

TEST_F(CharacterContentTest, EveryDemoBundleIsBuiltAndServed) {
    for (const char* name : {"Ava", "Mila", "Zoe", "Luna", "Nova", "commonasset"}) {
        ASSERT_TRUE(bundles.count(name)) << name << " was not built";
        std::string served =
            std::string(GD_BINARY_DIR) + "/server/" + fs::path(bundles[name]).filename().string();
        EXPECT_TRUE(fs::exists(served)) << served;
    }
}

TEST_F(CharacterContentTest, CharacterBundlesHoldAValidDescriptionOfTheirTemplate) {
    for (const std::string& name : Characters()) {
        SCOPED_TRACE(name);
        auto bundle = AssetBundle::LoadFromFile(bundles[name]);
        ASSERT_TRUE(bundle);
        auto prefab = bundle->LoadAsset<Prefab>(name);
        auto text = bundle->LoadAsset<TextAsset>(name);
        auto tasks = bundle->LoadAsset<TextAsset>("RoleTaskConfig_" + name + ".json");
        ASSERT_TRUE(prefab && text && tasks);
        ASSERT_TRUE(bundle->LoadAsset<SpriteAtlas>(name));
        ASSERT_TRUE(bundle->LoadAsset<SpriteAtlas>("icon_" + name));

        Json::Value desc = Json::Value::parse(text->text(), nullptr, false);
        ASSERT_TRUE(desc.is_object());
        for (const char* record : {"mianmo", "mianbu"}) ASSERT_TRUE(desc[record].is_object()) << record;
        for (const char* arr : {"doukeng"}) EXPECT_TRUE(desc["mianmo"][arr].is_array());
        for (const char* arr : {"doudou", "zhexia", "zhexiablender"})
            EXPECT_TRUE(desc["mianbu"][arr].is_array()) << arr;
        EXPECT_TRUE(desc["MultiLanguageIndex"].is_number_integer());

        // The level plan: "Tool,level" with a known tool, levels from 1 to the last entry's.
        const Json::Value& levels = desc["levels"];
        ASSERT_TRUE(levels.is_array() && !levels.empty());
        int last = std::stoi(
            levels.back().get<std::string>().substr(levels.back().get<std::string>().find(',') + 1));
        for (const auto& e : levels) {
            std::string entry = e.get<std::string>();
            size_t comma = entry.find(',');
            ASSERT_NE(comma, std::string::npos) << entry;
            EXPECT_TRUE(kToolNames.count(entry.substr(0, comma))) << entry;
            int level = std::stoi(entry.substr(comma + 1));
            EXPECT_TRUE(level >= 1 && level <= last) << entry;
        }

        // Every named layer is in the template; holiday styles close their arrays.
        std::vector<std::pair<std::string, std::string>> paths;
        CollectPaths(desc, "", paths);
        const Transform* root = prefab->root().transform();
        for (const auto& [key, path] : paths) {
            const Transform* t = root->Find(path);
            ASSERT_TRUE(t) << key << ": " << path << " is not in the template";
            if (key != "bimao") {
                EXPECT_TRUE(t->sceneObject()->Get<SpriteRenderer>()) << path;
            }
        }
        for (const auto& [key, v] : desc.items()) {
            if (!v.is_array() || key == "levels") continue;
            for (size_t i = 0; i + 1 < v.size(); ++i)
                EXPECT_EQ(v[i].get<std::string>().find("hd"), std::string::npos)
                    << key << " holiday style not last";
        }

        // Painted layers share one texture, and their sprites resolved from the bundle.
        std::shared_ptr<Texture2D> page;
        for (const std::string& key : kPaintedKeys) {
            std::vector<std::string> ps;
            if (desc[key].is_string()) ps.push_back(desc[key]);
            if (desc[key].is_array())
                for (const auto& p : desc[key]) ps.push_back(p);
            for (const std::string& p : ps) {
                auto* r = root->Find(p)->sceneObject()->Get<SpriteRenderer>();
                ASSERT_TRUE(r->sprite()) << p << " has no sprite";
                if (!page) page = r->sprite()->texture();
                EXPECT_EQ(r->sprite()->texture(), page) << p << " is on another atlas page";
            }
        }

        Json::Value taskList = Json::Value::parse(tasks->text(), nullptr, false);
        ASSERT_TRUE(taskList.is_array() && !taskList.empty());
        for (const auto& t : taskList)
            EXPECT_TRUE(t["taskIndex"].is_number_integer() && t["highMatchItems"].is_array());
        bundle->Unload(true);
    }
}

// Every demo character plays to her result: her plan names only tools with a packaged template
// and ends with the decoration level (the clothes last: their next button ends the makeover);
// together the plans play every tool of the vocabulary.
TEST_F(CharacterContentTest, ThePlansEndWithTheDecorationLevelAndTogetherPlayEveryTool) {
    const std::set<std::string> decoration = {"MianBuZhuangShi", "TouFa",     "TouShi", "ErHuan",
                                              "YanJing",         "XiangLian", "YiFu",   "MianWen"};
    std::set<std::string> played;
    for (const std::string& name : Characters()) {
        SCOPED_TRACE(name);
        auto bundle = AssetBundle::LoadFromFile(bundles[name]);
        ASSERT_TRUE(bundle);
        auto text = bundle->LoadAsset<TextAsset>(name);
        ASSERT_TRUE(text);
        Json::Value desc = Json::Value::parse(text->text(), nullptr, false);
        std::vector<std::pair<std::string, int>> plan;
        for (const auto& e : desc["levels"]) {
            const std::string entry = e.get<std::string>();
            const size_t comma = entry.find(',');
            plan.emplace_back(entry.substr(0, comma), std::stoi(entry.substr(comma + 1)));
        }
        bundle->Unload(true);
        ASSERT_FALSE(plan.empty());
        EXPECT_EQ(plan.back().first, "YiFu");
        const int last = plan.back().second;
        for (const auto& [tool, level] : plan) {
            played.insert(tool);
            EXPECT_TRUE(fs::exists(std::string(GD_BINARY_DIR) + "/content/Tool/" + tool + ".json"))
                << tool << " has no template";
            if (decoration.count(tool)) {
                EXPECT_EQ(level, last) << tool << " outside the last level";
            }
        }
    }
    for (const std::string& tool : kToolNames) EXPECT_TRUE(played.count(tool)) << tool << " is in no plan";
}

TEST_F(CharacterContentTest, CommonBundleHoldsTheSharedAtlases) {
    auto bundle = AssetBundle::LoadFromFile(bundles["commonasset"]);
    ASSERT_TRUE(bundle);
    for (const char* atlas : {"DIYFinishIcon", "FinishIcon", "Common", "tyIcon"})
        EXPECT_TRUE(bundle->LoadAsset<SpriteAtlas>(atlas)) << atlas;
    auto heads = bundle->LoadAsset<SpriteAtlas>("FinishIcon");
    ASSERT_TRUE(heads);
    for (const std::string& name : Characters())
        EXPECT_TRUE(heads->GetSprite(name)) << name << " has no head";
}

// The body and every top run past the bottom of the smallest framing the stage is shown in: the
// photo booth shrinks the character to 0.7 at the stage's centre, and the camera sees 9.6 units
// below it, so the body must reach 9.6 / 0.7 units below her face (a top that ends higher floats
// in the booth and in the photo). The shoulders stay inside the frame's width.
TEST_F(CharacterContentTest, TheBodyAndEveryTopRunOffTheBottomOfTheBoothsFrame) {
    const float frameBottom = -9.6f / 0.7f;
    for (const std::string& name : Characters()) {
        SCOPED_TRACE(name);
        auto bundle = AssetBundle::LoadFromFile(bundles[name]);
        ASSERT_TRUE(bundle);
        auto prefab = bundle->LoadAsset<Prefab>(name);
        ASSERT_TRUE(prefab);
        SceneObject* character = Instantiate(*prefab);
        ASSERT_TRUE(character);
        int checked = 0;
        for (const char* group : {"shenti", "yifu"}) {
            Transform* parent = character->transform()->Find(group);
            ASSERT_TRUE(parent) << group;
            for (int i = 0; i < parent->childCount(); ++i) {
                auto* r = parent->GetChild(i)->sceneObject()->Get<SpriteRenderer>();
                ASSERT_TRUE(r && r->sprite()) << parent->GetChild(i)->sceneObject()->name();
                const Rect b = r->bounds();
                EXPECT_LT(b.yMin(), frameBottom - 0.5f)
                    << parent->GetChild(i)->sceneObject()->name() << " ends at " << b.yMin();
                EXPECT_LT(b.xMax(), 6.0f) << parent->GetChild(i)->sceneObject()->name();
                ++checked;
            }
        }
        EXPECT_EQ(checked, 6) << "the body and five tops";
        SceneObject::DestroyImmediate(character);
        bundle->Unload(true);
    }
}

// Renders each character at the 1080 x 1920 reference (100 pixels per unit, her face at the
// origin): the face, the hair above it and the clothes below are all drawn, the corner is not.
TEST_F(CharacterContentTest, TemplatesDrawTheWholeCharacter) {
    const char* keep = std::getenv("GD_CHARACTER_PREVIEW_DIR");
    const int w = 1080, h = 1920;
    const Color32 back{210, 228, 240, 255};
    for (const std::string& name : Characters()) {
        SCOPED_TRACE(name);
        auto bundle = AssetBundle::LoadFromFile(bundles[name]);
        ASSERT_TRUE(bundle);
        auto prefab = bundle->LoadAsset<Prefab>(name);
        ASSERT_TRUE(prefab);
        SceneObject* character = Instantiate(*prefab);
        ASSERT_TRUE(character);

        auto target = std::make_shared<RenderTexture>(w, h, 24);
        auto* camObject = SceneObject::Create("PreviewCamera");
        camObject->transform()->SetPosition({0, 0, -10});
        auto* camera = camObject->Add<Camera>();
        camera->SetOrthographicSize(h / 200.0f);
        camera->SetBackgroundColor(Color(back.r / 255.0f, back.g / 255.0f, back.b / 255.0f, 1));
        camera->SetTargetTexture(target);
        camera->Render();

        RenderTexture::SetActive(target);
        Texture2D shot(w, h);
        shot.ReadPixels(Rect(0, 0, static_cast<float>(w), static_cast<float>(h)), 0, 0);
        RenderTexture::SetActive(nullptr);
        std::vector<Color32> px = shot.GetPixels32();
        auto at = [&](float x, float y) {  // world units, face at the origin
            return px[static_cast<size_t>(h / 2 + y * 100) * w + static_cast<size_t>(w / 2 + x * 100)];
        };
        auto drawn = [&](Color32 c) { return c.r != back.r || c.g != back.g || c.b != back.b; };
        EXPECT_TRUE(drawn(at(0, 0))) << "face centre";
        EXPECT_TRUE(drawn(at(-1.16f, 0.3f)) && drawn(at(1.16f, 0.3f))) << "eyes";
        EXPECT_TRUE(drawn(at(0, -1.7f))) << "mouth";
        EXPECT_TRUE(drawn(at(0, 4.4f))) << "hair above the forehead";
        EXPECT_TRUE(drawn(at(0, -8))) << "clothes";
        EXPECT_FALSE(drawn(at(-5.3f, 9.4f))) << "the top corner stays background";

        std::string dir = keep ? std::string(keep) : temp.path();
        fs::create_directories(dir);
        Bytes png = shot.EncodeToPNG();
        EXPECT_TRUE(FileSystem::WriteFileAtomic(dir + "/" + name + ".png", png));
        SceneObject::DestroyImmediate(character);
        SceneObject::DestroyImmediate(camObject);
        bundle->Unload(true);
    }
}

}  // namespace

// The DIY characters of the packaged roster: each plays every step a tool is built for (a tool
// with a packaged template "Tool/<name>") in her first level, and no step without one.
TEST(DiyRosterContentTest, EveryDiyCharacterOffersEveryBuiltStep) {
    const std::string root = GD_SOURCE_DIR;
    std::set<std::string> built;
    for (const auto& entry : fs::directory_iterator(root + "/content/packaged/Tool"))
        if (entry.path().extension() == ".json" && kToolNames.count(entry.path().stem().string()))
            built.insert(entry.path().stem().string());  // a step's tool, not a second tool of a step
    ASSERT_FALSE(built.empty());

    std::optional<Bytes> rosterText =
        FileSystem::ReadFile(root + "/content/packaged/Local/DIYAdPosConfig.json");
    ASSERT_TRUE(rosterText);
    Json::Value roster =
        Json::Value::parse(std::string(rosterText->begin(), rosterText->end()), nullptr, false);
    ASSERT_TRUE(roster.is_array());
    EXPECT_GE(roster.size(), 2u);
    for (const auto& row : roster) {
        const std::string name = row["JueseName"].get<std::string>();
        SCOPED_TRACE(name);
        std::optional<Bytes> text =
            FileSystem::ReadFile(root + "/content/characters/" + name + "/" + name + ".json");
        ASSERT_TRUE(text);
        Json::Value desc = Json::Value::parse(std::string(text->begin(), text->end()), nullptr, false);
        std::set<std::string> first;
        for (const auto& e : desc["levels"]) {
            const std::string entry = e.get<std::string>();
            if (entry.substr(entry.find(',') + 1) == "1") first.insert(entry.substr(0, entry.find(',')));
        }
        EXPECT_EQ(first, built)
            << "a DIY character's level 1 lists exactly the tools with a template: add a new "
               "tool to level 1 of content/characters/"
            << name << "/" << name << ".json";
    }
}
