// Instantiate of a 500-object prefab (a transform and three described components each, with
// refs inside the tree and a persistent call): the goal is under 5 ms a copy.
// Hostile files are refused or read in time linear in their size: a prefab nested at the
// 100-level limit with long names and many fields, and 200 KB of '[' that never closes, each
// well under 50 ms.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/transform.h"
#include "engine/serial/component_registry.h"
#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"

namespace {

// Mixes the kinds of field a copy has to handle: numbers, a string, a colour, a vector, a list,
// and refs to an object and to a transform. The names given in Describe are the keys that Item()
// writes, so the two change together.
class BenchItem : public Engine::Behaviour {
  public:
    int count = 0;
    float weight = 1;
    std::string label;
    Engine::Color tint = Engine::Color::white();
    Engine::Vector2 size{1, 1};
    Engine::Ref<Engine::SceneObject> next;
    Engine::Ref<Engine::Transform> anchor;
    std::vector<int> values;
    static void Describe(Engine::TypeBuilder<BenchItem>& t) {
        t.Base<Engine::Behaviour>()
            .Field("count", &BenchItem::count)
            .Field("weight", &BenchItem::weight)
            .Field("label", &BenchItem::label)
            .Field("tint", &BenchItem::tint)
            .Field("size", &BenchItem::size)
            .Field("next", &BenchItem::next)
            .Field("anchor", &BenchItem::anchor)
            .Field("values", &BenchItem::values);
    }
};

class BenchLabel : public Engine::Behaviour {
  public:
    std::string text;
    int fontSize = 24;
    Engine::Color color = Engine::Color::black();
    static void Describe(Engine::TypeBuilder<BenchLabel>& t) {
        t.Field("text", &BenchLabel::text)
            .Field("fontSize", &BenchLabel::fontSize)
            .Field("color", &BenchLabel::color);
    }
};

// The label ref points at a component, not an object, so its JSON form in Item() carries a
// "component" entry beside the path.
class BenchButton : public Engine::Behaviour {
  public:
    Engine::PersistentEvent onClick;
    Engine::Ref<BenchLabel> label;
    static void Describe(Engine::TypeBuilder<BenchButton>& t) {
        t.Field("onClick", &BenchButton::onClick).Field("label", &BenchButton::label);
    }
};

// These strings are the "type" values in the JSON below; a rename here has to be made in Item()
// and in the deep prefab's text too.
ENGINE_COMPONENT(BenchItem, "BenchItem")
ENGINE_COMPONENT(BenchLabel, "BenchLabel")
ENGINE_COMPONENT(BenchButton, "BenchButton")

// One object of the tree, its children left open: `path` is its own path in the file.
std::string Item(const std::string& path, const std::string& nextPath) {
    // "Root/Group3/Row2" gives "Row2". For "Root" rfind returns npos, and npos + 1 wraps to 0, so
    // the whole string is kept.
    std::string name = path.substr(path.rfind('/') + 1);
    // The text stops inside the open "children" array: the caller appends any children, separated
    // by commas, and then "]}" to close the array and the object. An empty nextPath leaves the
    // "next" key out altogether.
    return "{\"name\": \"" + name + "\", \"components\": [" +
           "{\"type\": \"Transform\", \"localPosition\": [1, 2, 0], \"localScale\": [1, 1, 1]}," +
           "{\"type\": \"BenchItem\", \"count\": 3, \"weight\": 0.5, \"label\": \"" + name +
           "\", \"tint\": [1, 0.5, 0.25, 1], \"values\": [1, 2, 3], \"anchor\": {\"ref\": \"" + path + "\"}" +
           (nextPath.empty() ? "" : ", \"next\": {\"ref\": \"" + nextPath + "\"}") + "}," +
           "{\"type\": \"BenchLabel\", \"text\": \"Label " + name + "\", \"fontSize\": 30}," +
           "{\"type\": \"BenchButton\", \"label\": {\"ref\": \"" + path +
           "\", \"component\": \"BenchLabel\"}, " + "\"onClick\": [{\"target\": \"" + path +
           "\", \"method\": \"OnClick\", \"arg\": 1}]}], \"children\": [";
}

// Root, 10 groups of 8 rows of 5 items (1 + 10 * 49 = 491), and 9 more leaves: 500 objects.
std::string MakePrefabJson() {
    std::string json = Item("Root", "");
    int objects = 1;
    for (int g = 0; g < 10; ++g) {
        std::string group = "Root/Group" + std::to_string(g);
        // The comma goes in front of every sibling but the first, since JSON allows none after the
        // last.
        json += (g ? "," : "") + Item(group, "");
        ++objects;
        for (int r = 0; r < 8; ++r) {
            std::string row = group + "/Row" + std::to_string(r);
            json += (r ? "," : "") + Item(row, "");
            ++objects;
            for (int i = 0; i < 5; ++i) {
                // Chains the items of a row: Item0 points to Item1 and so on up to Item4, which
                // has no next. That makes 4 refs a row and 320 over the 80 rows.
                std::string next = i < 4 ? row + "/Item" + std::to_string(i + 1) : "";
                json += (i ? "," : "") + Item(row + "/Item" + std::to_string(i), next) + "]}";
                ++objects;
            }
            json += "]}";
        }
        json += "]}";
    }
    // Starts from the 491 objects counted so far and adds Extra0 to Extra8. The comma needs no
    // test, as the groups already stand before it.
    for (int i = 0; objects < 500; ++i, ++objects)
        json += "," + Item("Root/Extra" + std::to_string(i), "") + "]}";
    json += "]}";
    return json;
}

// Members are destroyed in reverse order, so the prefab is let go before the runtime; keep runtime
// declared first.
struct World {
    Engine::Runtime runtime;
    std::shared_ptr<Engine::Prefab> prefab;
    std::string text;
    World() {
        Engine::Log::SetConsoleEnabled(false);
        runtime.scenes().Register("Bench", [](Engine::Scene&) { return true; });
        runtime.scenes().LoadScene("Bench");
        text = MakePrefabJson();
        auto loaded = Engine::Prefab::FromJson(text, "bench.json");
        if (!loaded.ok()) {
            // The console was silenced above, so it is switched on again to show why the load
            // failed. Going on is no option, because BM_Instantiate500 dereferences the prefab.
            Engine::Log::SetConsoleEnabled(true);
            Engine::Log::Error("Bench", loaded.error());
            std::abort();
        }
        prefab = loaded.value();
    }
};

// Counts the object itself plus everything below it: an item gives 1, a row 1 + 5 = 6, a group 1 +
// 8 * 6 = 49.
size_t CountObjects(const Engine::SceneObject& o) {
    size_t n = 1;
    for (auto& c : o.children()) n += CountObjects(*c);
    return n;
}

void BM_Instantiate500(benchmark::State& state) {
    World world;
    state.counters["objects"] = static_cast<double>(CountObjects(world.prefab->root()));
    for (auto _ : state) {
        Engine::SceneObject* copy = Engine::Instantiate(*world.prefab);
        benchmark::DoNotOptimize(copy);
        // The copy is destroyed off the clock and at once, so copies do not pile up in the scene
        // and slow later passes.
        state.PauseTiming();
        Engine::SceneObject::DestroyImmediate(copy);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Instantiate500)->Unit(benchmark::kMillisecond);

void BM_LoadPrefab500FromJson(benchmark::State& state) {
    World world;
    for (auto _ : state) {
        // World has already parsed this same text once and aborts on an error, so a broken prefab
        // cannot be timed here. The result goes out of scope in each pass, so releasing it is part
        // of the figure.
        auto loaded = Engine::Prefab::FromJson(world.text, "bench.json");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadPrefab500FromJson)->Unit(benchmark::kMillisecond);

// 100 levels (the limit), names of 1,000 bytes, a list of 200 numbers per level: about 200 KB.
void BM_LoadDeepPrefabAtTheLimit(benchmark::State& state) {
    World world;
    std::string fields = R"({"type": "BenchItem", "values": [)";
    for (int i = 0; i < 200; ++i) fields += (i ? ", " : "") + std::to_string(i);
    fields += "]}";
    const std::string name(1000, 'n');
    std::string text;
    // 99 nested objects and the leaf inside them make the 100 levels; one more would go over the
    // limit. Each pass adds 1,967 bytes, 1,000 of them the name, and the loop after the leaf has
    // to close exactly as many objects as this one opens.
    for (int i = 0; i < 99; ++i)
        text += R"({"name": ")" + name + R"(", "components": [)" + fields + R"(], "children": [)";
    text += R"({"name": "leaf"})";
    for (int i = 0; i < 99; ++i) text += "]}";
    state.counters["bytes"] = static_cast<double>(text.size());
    for (auto _ : state) {
        auto loaded = Engine::Prefab::FromJson(text, "deep.json");
        // Without this check a refused prefab would show up as a very fast load.
        if (!loaded.ok()) state.SkipWithError("the deep prefab did not load");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_LoadDeepPrefabAtTheLimit)->Unit(benchmark::kMillisecond);

void BM_RefuseUnterminatedBrackets(benchmark::State& state) {
    World world;
    // 204,800 opening brackets: far deeper than the nesting limit, and the input ends before a
    // single one is closed.
    const std::string text(200 * 1024, '[');
    for (auto _ : state) {
        auto loaded = Engine::Prefab::FromJson(text, "brackets.json");
        benchmark::DoNotOptimize(loaded);
    }
}
BENCHMARK(BM_RefuseUnterminatedBrackets)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
