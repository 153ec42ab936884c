#pragma once
// Fixture for the eye, nose and brow tools in the real scene: the demo characters and the
// packaged tool templates of the build (their skeletons, art and sounds) on the headless
// renderer, a portrait screen with the game's stage camera, the makeover controller (with the
// controller fixture's recording HUD entries) started on a tool of a character's plan, and a
// finger that presses, drags and releases through the engine's input feed.
//
// Timelines: Watch(name, condition) records the game time of the first frame a condition
// holds; every frame the fixture runs (Step, the drags) checks the watches.
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <utility>

#include "engine/anim/skeleton_animation.h"
#include "engine/anim/skeleton_data.h"
#include "engine/core/time.h"
#include "engine/input/input_feed.h"
#include "engine/io/file_system.h"
#include "engine/physics/collider2d.h"
#include "engine/render/camera.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite_renderer.h"
#include "game/core/links/makeover_links.h"
#include "game/core/paint_materials.h"
#include "game/makeover/drawable_ext.h"
#include "game/makeover/tools/contact_tool.h"
#include "game/makeover/tools/one_area_paint_tool.h"
#include "tests/engine/render/render_fixture.h"
#include "tests/game/makeover/controller_fixture.h"

namespace ToolsSceneTesting {

using namespace ControllerTesting;
namespace fs = std::filesystem;

inline const std::string& ContentDir() {
    static const std::string dir = std::string(GD_BINARY_DIR) + "/content";
    return dir;
}

class ToolsSceneTest : public ControllerTest {
  protected:
    static constexpr double kFrame = 1.0 / 60.0;

    void SetUp() override {
        if (!fs::exists(ContentDir() + "/AB/Android")) GTEST_SKIP() << "the content is not built";
        ASSERT_TRUE(RenderTestSupport::StartHeadless(270, 480));
        Engine::Paths::SetPackaged(ContentDir());
        Engine::Resources::SetSource(nullptr);  // the packaged templates, skeletons and sounds
        PaintMaterials::SetSource({});
        auto& config = Core::Mgrs::ConfigMgr::Ins();
        std::string error;
        auto read = [](const std::string& file) {
            std::optional<Engine::Bytes> bytes =
                Engine::FileSystem::ReadFile(ContentDir() + "/Local/" + file);
            return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
        };
        ASSERT_TRUE(config.ParseAssetVersionConfig(read("AssetVersionConfig.json"),
                                                   Core::Mgrs::ConfigSource::Package, error))
            << error;
        ASSERT_TRUE(config.ParseLevels(read("AdPosConfig.json"), Core::Mgrs::ConfigSource::Package, error))
            << error;

        MakeoverLinks::Hooks& h = MakeoverLinks::hooks();
        h.mouseButtonOnUse = [this] { return guardOn; };
        h.isPointerOverUIObject = [] { return true; };
        h.vibrateOnce = [this] { ++pulses; };
        h.vibrateOnDrag = [this] { ++ticks; };
        h.vibrateAuto = [this](float seconds) { autoPulses.push_back(seconds); };
        h.setCanNextTool = [this](bool on) { canNextTool = on; };

        auto* cam = Engine::SceneObject::Create("Main Camera");
        cam->SetTag("MainCamera");
        cam->transform()->SetPosition({0, 0, -10});
        camera = cam->Add<Engine::Camera>();
        camera->SetOrthographicSize(9.6f);
    }
    void TearDown() override {
        if (held) Release();
        Engine::RenderTexture::SetActive(nullptr);
        Engine::RenderTexture::ReleaseUnusedTemporaries();
    }

    // ---- the plan ----
    struct PlanPlace {
        std::string character;
        int level = 0, tool = 0;
    };

  public:
    // Each step of a demo character's plan in order: its tool, its level (from 0) and its place
    // in that level. Empty when her plan cannot be read.
    struct PlanStep {
        std::string tool;
        int level = 0, index = 0;
    };
    static std::vector<PlanStep> PlanOf(const std::string& name) {
        std::vector<PlanStep> steps;
        std::optional<Engine::Bytes> bytes = Engine::FileSystem::ReadFile(
            fs::path(GD_SOURCE_DIR) / "content/characters" / name / (name + ".json"));
        if (!bytes) return steps;
        Json desc = Json::parse(std::string(bytes->begin(), bytes->end()), nullptr, false);
        if (!desc.is_object() || !desc.contains("levels")) return steps;
        std::map<int, int> perLevel;
        for (const Json& entry : desc["levels"]) {
            const std::string text = entry.get<std::string>();
            const size_t comma = text.find(',');
            const int level = std::stoi(text.substr(comma + 1)) - 1;
            steps.push_back({text.substr(0, comma), level, perLevel[level]++});
        }
        return steps;
    }

  protected:
    // The first demo character (of `preferred`, in order) whose plan names `tool`.
    static std::optional<PlanPlace> FindInPlan(const std::string& tool, std::vector<std::string> preferred = {
                                                                            "Zoe", "Mila", "Luna", "Ava"}) {
        for (const std::string& name : preferred)
            for (const PlanStep& step : PlanOf(name))
                if (step.tool == tool) return PlanPlace{name, step.level, step.index};
        return std::nullopt;
    }

    // Loads the character of `tool`'s place in its plan at that level (the stage shown).
    std::optional<PlanPlace> LoadFor(const std::string& tool) {
        std::optional<PlanPlace> place = FindInPlan(tool);
        if (!place) {
            ADD_FAILURE() << "no demo character's plan names " << tool;
            return std::nullopt;
        }
        controller->curLevelIndex = place->level;
        controller->LoadCharacter(place->character);
        if (!RunUntil([&] { return Called("TaskUI") || Called("HomePageUI"); }, 1200) || !Called("TaskUI")) {
            ADD_FAILURE() << place->character << " did not load";
            return std::nullopt;
        }
        levelBase->SetActive(true);
        return place;
    }
    // Starts the tool at `place` (as the HUD's next-tool button does); the tool object, or null.
    Engine::SceneObject* StartAt(const PlanPlace& place, const std::string& tool) {
        controller->curToolIndex = place.tool;
        controller->StartGame();
        Engine::SceneObject* object = RunningTool();
        if (!object || object->name() != tool) {
            ADD_FAILURE() << tool << " did not start";
            return nullptr;
        }
        return object;
    }
    Engine::SceneObject* StartTool(const std::string& tool) {
        std::optional<PlanPlace> place = LoadFor(tool);
        return place ? StartAt(*place, tool) : nullptr;
    }

    TargetLayer& Layers() const { return *controller->globalLayer; }
    int Finishes() const {
        int n = 0;
        for (const std::string& c : calls)
            if (c.rfind("SetItemFinished ", 0) == 0) ++n;
        return n;
    }
    static bool Shown(const Engine::SpriteRenderer* r) { return r && r->sceneObject()->activeInHierarchy(); }
    static bool Drawn(const Engine::SpriteRenderer* r) { return Shown(r) && r->enabled(); }

    // A longer (or shorter) "action1" for the tool's own skeleton: the same data with that
    // animation `factor` times as long (its keys stretched with it).
    static void StretchAction1(Engine::SkeletonAnimation* skeleton, const std::string& skelFile,
                               float factor) {
        ASSERT_TRUE(skeleton);
        std::optional<Engine::Bytes> bytes =
            Engine::FileSystem::ReadFile(ContentDir() + "/SpriteAtlas/" + skelFile + ".skel.json");
        ASSERT_TRUE(bytes) << skelFile;
        Json data = Json::parse(std::string(bytes->begin(), bytes->end()));
        Json& action = data["animations"]["action1"];
        action["duration"] = action["duration"].get<float>() * factor;
        std::function<void(Json&)> stretch = [&](Json& node) {
            if (node.is_object()) {
                for (auto& [key, value] : node.items()) {
                    if (key == "time" && value.is_number())
                        value = value.get<float>() * factor;
                    else
                        stretch(value);
                }
            } else if (node.is_array()) {
                for (Json& item : node) stretch(item);
            }
        };
        stretch(action);
        auto parsed = Engine::SkeletonData::Parse(data.dump(), skelFile);
        ASSERT_TRUE(parsed.data) << parsed.error;
        if (const auto& old = skeleton->skeletonData(); old && old->atlas())
            parsed.data->SetAtlas(old->atlas());
        else
            parsed.data->SetSourceFolder("SpriteAtlas/");
        skeleton->SetSkeletonData(parsed.data);
    }

    // ---- the clock and the watches ----
    static double Now() { return Engine::Time::time(); }
    void Watch(const std::string& name, std::function<bool()> condition) {
        watches_[name] = {std::move(condition), {}};
    }
    std::optional<double> At(const std::string& name) const {
        auto it = watches_.find(name);
        return it == watches_.end() ? std::nullopt : it->second.second;
    }
    void Step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            Frames(1, kFrame);
            for (auto& [name, watch] : watches_)
                if (!watch.second && watch.first()) watch.second = Now();
        }
    }
    bool StepUntil(const std::function<bool()>& done, int maxFrames = 1200) {
        for (int i = 0; i < maxFrames; ++i) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // ---- the finger ----
    Engine::Vector2 Screen(Engine::Vector3 world) const { return camera->WorldToScreenPoint(world).xy(); }
    void Press(Engine::Vector3 world) {
        const Engine::Vector2 p = Screen(world);
        Engine::InputFeed::PointerDown(p.x, p.y);
        held = p;
        Step();
    }
    void MoveTo(Engine::Vector3 world) {
        const Engine::Vector2 p = Screen(world);
        Engine::InputFeed::PointerMove(p.x, p.y);
        held = p;
        Step();
    }
    void Release() {
        if (!held) return;
        Engine::InputFeed::PointerUp(held->x, held->y);
        held.reset();
        Step();
    }

    // Waits until `tool` takes contacts, presses on its grip and drags it onto its target in
    // steps of `stepLength` world units, holding it there until the contact is taken; then lets
    // go. True when the contact was taken.
    bool DragOntoTarget(ContactTool* tool, float stepLength = 0.25f) {
        Engine::Ref<ContactTool> ref(tool);
        if (!StepUntil([&] { return ref && ref->isReady && ref->ContactTarget() && !ref->Applying(); }, 900))
            return false;
        Press(ref->transform()->position() - ref->PointerToTool());
        Engine::Vector3 at = ref->transform()->position() - ref->PointerToTool();
        for (int i = 0; i < 600 && ref && ref->isReady && !ref->Applying(); ++i) {
            Engine::Collider2D* target = ref->ContactTarget();
            if (!target) break;
            const Engine::Vector2 c = target->bounds().center();
            const Engine::Vector3 goal = ref->PointerFor({c.x, c.y, 0});
            Engine::Vector3 d = goal - at;
            d.z = 0;
            const float length = d.Magnitude();
            at = length <= stepLength ? goal : at + d * (stepLength / length);
            MoveTo(at);
        }
        const bool taken = !ref || !ref->isReady || ref->Applying();
        Release();
        return taken;
    }

    // Puts the tool (by code, not the finger) so that its own collider is centred on `target`'s.
    static void PlaceOn(ContactTool* tool, Engine::Collider2D* target) {
        ASSERT_TRUE(tool && target);
        const Engine::Vector2 c = target->bounds().center();
        tool->transform()->SetPosition(tool->PointerFor({c.x, c.y, 0}) + tool->PointerToTool());
    }

    // Drags a paint tool over its layer in rows until the side it paints is covered (the tool
    // stops taking input) or `passes` drags were made. True when the side was covered.
    bool PaintSide(OneAreaPaintTool* tool, int passes = 8) {
        Engine::Ref<OneAreaPaintTool> ref(tool);
        if (!StepUntil([&] { return ref && ref->isReady && ref->PaintLayer(); }, 900)) return false;
        Engine::SpriteRenderer* layer = ref->PaintLayer();
        for (int pass = 0; pass < passes; ++pass) {
            const Engine::Rect r = layer->bounds();
            const float row = std::max(0.08f, r.height / 6);
            const float shift = pass % 2 == 1 ? row * 0.5f : 0;
            bool first = true;
            bool rightward = true;
            for (float y = r.y + row * 0.5f + shift; y <= r.y + r.height; y += row) {
                for (int i = 0; i <= 8; ++i) {
                    const float t = static_cast<float>(i) / 8;
                    const float x = rightward ? r.x + r.width * t : r.x + r.width * (1 - t);
                    const Engine::Vector3 pointer = ref->PointerForPaintPoint({x, y, 0});
                    if (first) {
                        Press(pointer);
                        first = false;
                    }
                    MoveTo(pointer);
                }
                rightward = !rightward;
            }
            Release();
            if (!ref || !ref->isReady || ref->PaintLayer() != layer) return true;
        }
        return false;
    }

    Engine::Camera* camera = nullptr;
    std::optional<Engine::Vector2> held;
    bool guardOn = true;
    bool canNextTool = true;
    int pulses = 0;  // long vibrations (VibrateOnce)
    int ticks = 0;   // short haptic ticks (VibrateOnDrag)
    std::vector<float> autoPulses;

  private:
    std::map<std::string, std::pair<std::function<bool()>, std::optional<double>>> watches_;
};

}  // namespace ToolsSceneTesting
