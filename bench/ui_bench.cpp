// UI costs per frame: laying out a paragraph (cached and not), and drawing a screen's worth of
// UI elements through the headless renderer.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene_object.h"
#include "engine/render/graphics_device.h"
#include "engine/render/render_stats.h"
#include "engine/ui/canvas.h"
#include "engine/ui/event_system.h"
#include "engine/ui/font.h"
#include "engine/ui/image.h"
#include "engine/ui/layout_group.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/text_generator.h"
#include "engine/ui/ui_system.h"

using namespace Engine;

namespace {

// 200 characters, Chinese and Latin mixed, as a dialogue line or a task text would be.
std::string Paragraph() {
    std::string cjk = "今天我们一起去化妆吧，先洗脸再画眉毛，最后选一支漂亮的口红。";
    std::string latin = " Makeover time: cleanse, shave, brush and shine! ";
    std::string s;
    auto count = [](const std::string& t) { return static_cast<int>(TextGenerator::DecodeUtf8(t).size()); };
    while (count(s) < 200) s += (count(s) / 40) % 2 ? latin : cjk;
    auto cps = TextGenerator::DecodeUtf8(s);
    std::string out;
    for (int i = 0; i < 200; ++i) {
        uint32_t c = cps[i];
        if (c < 0x80)
            out += static_cast<char>(c);
        else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

struct World {
    Runtime runtime;
    SceneObject* root = nullptr;
    World() {
        Log::SetConsoleEnabled(false);
        runtime.scenes().Register("Bench", [](Scene&) { return true; });
        runtime.scenes().LoadScene("Bench");
        runtime.RunFrame(1.0 / 60);
        root = SceneObject::CreateWith<RectTransform>("Canvas");
        root->Add<Canvas>();
    }
};

TextGenerationSettings Settings() {
    TextGenerationSettings s;
    s.font = Font::Default();
    s.fontSize = 32;
    s.rect = Rect(0, 0, 900, 800);
    s.alignment = TextAnchor::UpperLeft;
    return s;
}

// What a label costs per frame once laid out: nothing changed, so nothing is redone.
void BM_TextParagraphCachedPerFrame(benchmark::State& state) {
    World w;
    auto* o = SceneObject::CreateWith<RectTransform>("label", w.root->transform());
    static_cast<RectTransform*>(o->transform())->SetSizeDelta({900, 800});
    auto* t = o->Add<Text>();
    t->SetFontSize(32);
    t->SetText(Paragraph());
    t->mesh();
    for (auto _ : state) {
        benchmark::DoNotOptimize(&t->mesh());
        benchmark::DoNotOptimize(t->preferredHeight());
        benchmark::DoNotOptimize(t->preferredWidth());
    }
}
BENCHMARK(BM_TextParagraphCachedPerFrame);

// A full re-layout (line breaking, placement, atlas lookups) with the shaping cached: what a
// resize or an alignment change costs.
void BM_TextParagraphRelayout(benchmark::State& state) {
    World w;
    TextGenerator gen;
    std::string text = Paragraph();
    TextLayout layout;
    auto s = Settings();
    gen.Populate(text, s, layout);
    for (auto _ : state) {
        gen.Populate(text, s, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
    state.counters["glyphs"] = static_cast<double>(layout.quads.size());
}
BENCHMARK(BM_TextParagraphRelayout);

// From scratch: decoding, fallback, HarfBuzz shaping and layout (new text every time).
void BM_TextParagraphShapeAndLayout(benchmark::State& state) {
    World w;
    std::string text = Paragraph();
    TextLayout layout;
    auto s = Settings();
    int n = 0;
    for (auto _ : state) {
        TextGenerator gen;  // empty cache
        gen.Populate(text + std::to_string(n++ % 10), s, layout);
        benchmark::DoNotOptimize(layout.quads.data());
    }
}
BENCHMARK(BM_TextParagraphShapeAndLayout);

// One frame of a busy screen: 40 images (two sprites' worth of state changes) and labels
// holding 500 glyphs, drawn by the real renderer headless at 1080 x 1920.
void BM_FrameWith40ElementsAnd500Glyphs(benchmark::State& state) {
    if (!GraphicsDevice::Instance().InitHeadless(1080, 1920)) {
        state.SkipWithError("no headless GL device");
        return;
    }
    World w;
    Transform* top = w.root->transform();
    for (int i = 0; i < 40; ++i) {
        auto* o = SceneObject::CreateWith<RectTransform>("img" + std::to_string(i), top);
        auto* rt = static_cast<RectTransform*>(o->transform());
        rt->SetAnchors({0, 0}, {0, 0});
        rt->SetPivot({0, 0});
        rt->SetSizeDelta({120, 120});
        rt->SetAnchoredPosition({static_cast<float>(i % 8) * 130.0f, static_cast<float>(i / 8) * 130.0f});
        o->Add<Image>()->SetColor({1, 1, 1, 0.8f});
    }
    std::string line = "Lipstick 口红 Blush 腮红 ";  // 20 characters
    int glyphs = 0;
    for (int i = 0; glyphs < 500; ++i) {
        auto* o = SceneObject::CreateWith<RectTransform>("txt" + std::to_string(i), top);
        auto* rt = static_cast<RectTransform*>(o->transform());
        rt->SetSizeDelta({1000, 60});
        rt->SetAnchoredPosition({0, 200.0f + i * 60.0f});
        auto* t = o->Add<Text>();
        t->SetFontSize(36);
        t->SetText(line + line + line);  // 60 characters, about 51 glyphs with ink
        t->mesh();
        glyphs += static_cast<int>(t->layout().quads.size());
    }
    w.runtime.RunFrame(1.0 / 60);
    auto& ui = UISystem::Current();
    for (auto _ : state) w.runtime.RunFrame(1.0 / 60);
    state.counters["uiDrawCalls"] = ui.lastStats.drawCalls;
    state.counters["gpuDrawCalls"] = RenderStats::lastFrame().drawCalls;
    state.counters["quads"] = ui.lastStats.quads;
    state.counters["glyphs"] = glyphs;
}
BENCHMARK(BM_FrameWith40ElementsAnd500Glyphs)->Unit(benchmark::kMillisecond);

// The event system's per-frame raycast over a full screen of UI (300 objects, half of them
// graphics), topmost hit first.
void BM_RaycastAll300Objects(benchmark::State& state) {
    World w;
    Transform* top = w.root->transform();
    for (int i = 0; i < 150; ++i) {
        auto* panel = SceneObject::CreateWith<RectTransform>("panel" + std::to_string(i), top);
        auto* rt = static_cast<RectTransform*>(panel->transform());
        rt->SetSizeDelta({200, 200});
        rt->SetAnchoredPosition(
            {static_cast<float>(i % 5) * 100 - 200, static_cast<float>(i / 5) * 50 - 700});
        auto* child = SceneObject::CreateWith<RectTransform>("img", panel->transform());
        child->Add<Image>();
    }
    w.runtime.RunFrame(1.0 / 60);
    auto& es = EventSystem::current();
    for (auto _ : state) benchmark::DoNotOptimize(es.RaycastAll({540, 960}));
}
BENCHMARK(BM_RaycastAll300Objects);

// The Layout phase over a settled screen: a scroll list of 100 rows (vertical group + fitter),
// each row a horizontal group of an icon and a label.
void BM_LayoutPass100Rows(benchmark::State& state) {
    World w;
    auto* content = SceneObject::CreateWith<RectTransform>("content", w.root->transform());
    auto* crt = static_cast<RectTransform*>(content->transform());
    crt->SetAnchors({0, 1}, {1, 1});
    crt->SetPivot({0.5f, 1});
    auto* vg = content->Add<VerticalLayoutGroup>();
    vg->childForceExpandHeight = false;
    content->Add<ContentSizeFitter>()->verticalFit = ContentSizeFitter::FitMode::PreferredSize;
    for (int i = 0; i < 100; ++i) {
        auto* row = SceneObject::CreateWith<RectTransform>("row", content->transform());
        auto* hg = row->Add<HorizontalLayoutGroup>();
        hg->childForceExpandWidth = false;
        auto* icon = SceneObject::CreateWith<RectTransform>("icon", row->transform());
        icon->Add<LayoutElement>()->SetPreferredWidth(80);
        icon->Add<Image>();
        auto* label = SceneObject::CreateWith<RectTransform>("label", row->transform());
        auto* t = label->Add<Text>();
        t->SetFontSize(30);
        t->SetText("Row " + std::to_string(i) + " 第" + std::to_string(i) + "行");
    }
    w.runtime.RunFrame(1.0 / 60);
    auto& ui = UISystem::Current();
    for (auto _ : state) ui.RunLayout();
}
BENCHMARK(BM_LayoutPass100Rows);

}  // namespace

BENCHMARK_MAIN();
