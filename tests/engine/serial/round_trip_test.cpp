// Every field kind read from a file, copied by Instantiate and written back unchanged.
#include <gtest/gtest.h>

#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "tests/engine/serial/serial_fixtures.h"

using namespace Engine;
using namespace SerialTest;

namespace {

const char* kEveryKind = R"({
  "name": "Root", "layer": 5, "tag": "Player",
  "components": [
    {"type": "Transform", "localPosition": [1, 2, 3], "localEulerAngles": [0, 0, 90], "localScale": [2, 2, 1]},
    {"type": "Probe", "enabled": false, "flag": true, "count": -4, "ratio": 0.25, "precise": 0.1234567890123,
     "label": "h\u00e9llo \"quoted\"", "v2": [1, 2.5], "v3": [1, 2, 3], "v4": [1, 2, 3, 4], "cell": [3, -4],
     "tint": "#FF800040", "area": [0, 1, 2, 3], "mode": "Tiled", "plain": 2,
     "object": {"ref": "Root/A"}, "anchor": {"ref": "Root/A/B"}, "peer": {"ref": "Root/A", "component": "Probe"},
     "anything": {"ref": "Root/A", "component": "Receiver"}, "sprite": "Common:btn_bg",
     "numbers": [1, 2, 3], "words": ["a", "b"], "bits": [true, false, true],
     "colors": [[1, 0, 0], [0, 1, 0, 0.5]], "modes": ["Sliced", 0],
     "peers": [{"ref": "Root/A", "component": "Probe"}, null, {"ref": "Root", "component": "Probe", "index": 1}],
     "objects": [{"ref": "Root"}, {"ref": "Root/A/B"}],
     "sprites": ["Common:star", null, "Icons:heart"],
     "onUse": [{"target": "Root/A", "component": "Receiver", "method": "Take", "arg": 3},
               {"target": "Root/A", "method": "Say", "arg": "hi"},
               {"target": "Root", "method": "Point", "arg": {"ref": "Root/A/B"}},
               {"target": "Root/A", "method": "Toggle", "dynamic": true},
               {"target": "Root/A", "method": "Take", "arg": {"float": 2}}],
     "title": "The Title"},
    {"type": "Probe", "label": "second"}
  ],
  "children": [
    {"name": "A", "active": false,
     "components": [{"type": "Probe", "count": 1}, {"type": "Receiver", "id": "a"}],
     "children": [{"name": "B", "components": [{"type": "TestRect", "size": [10, 20], "localPosition": [5, 0, 0]}]}]}
  ]
})";

// Holds the single list of expectations that template, copy, copy of a copy and reread file are
// all measured against.
class RoundTripTest : public SerialFixture {
  protected:
    // `root` is a template or a copy; every ref must point inside `root`'s own tree.
    void ExpectEveryKind(const SceneObject& root) {
        // Paths given to Find start below the transform, so "A" here is the object the file's refs
        // call "Root/A".
        SceneObject* a = root.transform()->Find("A")->sceneObject();
        SceneObject* b = root.transform()->Find("A/B")->sceneObject();
        EXPECT_EQ(root.layer(), 5);
        EXPECT_EQ(root.tag(), "Player");
        EXPECT_TRUE(root.activeSelf());
        EXPECT_FALSE(a->activeSelf());
        EXPECT_EQ(root.transform()->localPosition(), Vector3(1, 2, 3));
        // Compared with a tolerance, since an angle need not come back bit for bit; the position
        // and scale are expected exactly.
        EXPECT_NEAR(root.transform()->localEulerAngles().z, 90.0f, 1e-4);
        EXPECT_EQ(root.transform()->localScale(), Vector3(2, 2, 1));

        auto probes = root.GetAll<Probe>();
        // An ASSERT in a helper returns from the helper alone. It protects the indexing that
        // follows, while the calling test goes on.
        ASSERT_EQ(probes.size(), 2u);
        const Probe& p = *probes[0];
        EXPECT_FALSE(p.enabled());
        EXPECT_TRUE(p.flag);
        EXPECT_EQ(p.count, -4);
        EXPECT_FLOAT_EQ(p.ratio, 0.25f);
        EXPECT_DOUBLE_EQ(p.precise, 0.1234567890123);
        EXPECT_EQ(p.label, "h\xc3\xa9llo \"quoted\"");
        EXPECT_EQ(p.v2, Vector2(1, 2.5f));
        EXPECT_EQ(p.v3, Vector3(1, 2, 3));
        EXPECT_EQ(p.v4, Vector4(1, 2, 3, 4));
        EXPECT_EQ(p.cell, (Vector2Int{3, -4}));
        // The hex text is read as RGBA: FF, 80, 00, 40 gives 255, 128, 0 and 64, each divided by
        // 255.
        EXPECT_EQ(p.tint, Color(1, 128 / 255.0f, 0, 64 / 255.0f));
        EXPECT_EQ(p.area, Rect(0, 1, 2, 3));
        EXPECT_EQ(p.mode, Probe::Mode::Tiled);
        EXPECT_EQ(p.plain, Probe::Plain::Two);
        EXPECT_EQ(p.object.Get(), a);
        EXPECT_EQ(p.anchor.Get(), b->transform());
        // B's file entry lists a TestRect and no Transform, and the TestRect has become its
        // transform.
        EXPECT_NE(dynamic_cast<TestRect*>(b->transform()), nullptr);
        // Compared with the Probe found in this same tree, so a copy that still pointed into its
        // template would fail here.
        EXPECT_EQ(p.peer.Get(), a->Get<Probe>());
        EXPECT_EQ(p.anything.Get(), a->Get<Receiver>());
        // Assets are shared, not copied, so the pointer must equal the fixture's own sprite.
        EXPECT_EQ(p.sprite, Sprite("Common:btn_bg"));
        EXPECT_EQ(p.numbers, (std::vector<int>{1, 2, 3}));
        EXPECT_EQ(p.words, (std::vector<std::string>{"a", "b"}));
        EXPECT_EQ(p.bits, (std::vector<bool>{true, false, true}));
        // The first color has three numbers in the file and gets alpha 1; the second gives its own
        // alpha of 0.5.
        EXPECT_EQ(p.colors, (std::vector<Color>{Color(1, 0, 0, 1), Color(0, 1, 0, 0.5f)}));
        // The file mixes a name and a number: "Sliced", then 0, which is Simple.
        EXPECT_EQ(p.modes, (std::vector<Probe::Mode>{Probe::Mode::Sliced, Probe::Mode::Simple}));
        ASSERT_EQ(p.peers.size(), 3u);
        EXPECT_EQ(p.peers[0].Get(), a->Get<Probe>());
        // A null in the file keeps its slot, so the entries after it do not move up.
        EXPECT_FALSE(p.peers[1]);
        EXPECT_EQ(p.peers[2].Get(), probes[1]);  // "index": 1 — the second Probe on Root
        ASSERT_EQ(p.objects.size(), 2u);
        // The ref "Root" is the tree's own root: a ref path begins with the root's name.
        EXPECT_EQ(p.objects[0].Get(), &root);
        EXPECT_EQ(p.objects[1].Get(), b);
        EXPECT_EQ(p.sprites, (std::vector<std::shared_ptr<TestSprite>>{Sprite("Common:star"), nullptr,
                                                                       Sprite("Icons:heart")}));
        EXPECT_EQ(p.title(), "The Title");

        const auto& calls = p.onUse.calls();
        ASSERT_EQ(calls.size(), 5u);
        EXPECT_EQ(calls[0].target.Get(), a);
        EXPECT_EQ(calls[0].component, "Receiver");
        EXPECT_EQ(calls[0].method, "Take");
        // A plain 3 in the file is an int argument, while {"float": 2} further down must come back
        // as the float 2.0.
        EXPECT_EQ(calls[0].arg, MessageArg(3));
        EXPECT_EQ(calls[1].arg, MessageArg(std::string("hi")));
        // No component was named for this call, and the loader leaves that empty instead of
        // filling in the one it might find.
        EXPECT_TRUE(calls[1].component.empty());
        EXPECT_EQ(calls[2].target.Get(), &root);
        EXPECT_EQ(calls[2].arg, MessageArg(Ref<Object>(b)));
        EXPECT_TRUE(calls[3].dynamic);
        EXPECT_EQ(calls[4].arg, MessageArg(2.0f));

        EXPECT_EQ(probes[1]->label, "second");
        EXPECT_EQ(probes[1]->count, 7);  // absent fields keep the constructor's defaults
        EXPECT_EQ(probes[1]->title(), "untitled");
        EXPECT_EQ(a->Get<Receiver>()->id, "a");
        EXPECT_EQ(static_cast<TestRect*>(b->transform())->size, Vector2(10, 20));
        EXPECT_EQ(b->transform()->localPosition(), Vector3(5, 0, 0));
    }
};

// Runs the text through four stages: parsed template, live copy, saved text and reread template.
// Each tree must meet the same expectations, and each saved text must match the first one.
TEST_F(RoundTripTest, EveryKindLoadsCopiesAndSavesUnchanged) {
    auto prefab = Prefab::FromJson(kEveryKind, "every_kind.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    {
        // The same checks run three times in this test; the trace tells which tree a failure
        // belongs to.
        SCOPED_TRACE("template");
        ExpectEveryKind(prefab.value()->root());
    }
    // A setter runs only for fields the file gives (a copy sets every field).
    EXPECT_EQ(prefab.value()->root().GetAll<Probe>()[1]->titleSets, 0);
    EXPECT_EQ(prefab.value()->root().GetAll<Probe>()[0]->titleSets, 1);

    SceneObject* copy = Instantiate(*prefab.value());
    ASSERT_NE(copy, nullptr);
    {
        SCOPED_TRACE("copy");
        ExpectEveryKind(*copy);
    }

    // Written back, read again, written again: the same text; the copy writes the same too.
    std::string saved = prefab.value()->ToJson();
    auto reread = Prefab::FromJson(saved, "saved.json");
    ASSERT_TRUE(reread.ok()) << reread.error();
    {
        SCOPED_TRACE("reread");
        ExpectEveryKind(reread.value()->root());
    }
    EXPECT_EQ(reread.value()->ToJson(), saved);
    // Saving a live object goes through another entry point than Prefab::ToJson, yet must write
    // identical text.
    EXPECT_EQ(ToJson(*copy), saved);
    // The searches pin the written form itself: an enum by name, an asset by its ref and a short
    // float without stray digits.
    EXPECT_NE(saved.find("\"mode\": \"Tiled\""), std::string::npos);
    EXPECT_NE(saved.find("\"sprite\": \"Common:btn_bg\""), std::string::npos);
    EXPECT_NE(saved.find("\"ratio\": 0.25"), std::string::npos);
}

TEST_F(RoundTripTest, ACopyOfACopyKeepsEveryField) {
    auto prefab = Prefab::FromJson(kEveryKind, "every_kind.json");
    ASSERT_TRUE(prefab.ok()) << prefab.error();
    SceneObject* first = Instantiate(*prefab.value());
    // Copies from a live object here, not from a template, so nothing may depend on data that a
    // Prefab alone would hold.
    SceneObject* second = Instantiate(first);
    ASSERT_NE(second, nullptr);
    ExpectEveryKind(*second);
    // The copies share assets, never objects.
    EXPECT_EQ(second->Get<Probe>()->sprite, first->Get<Probe>()->sprite);
    EXPECT_NE(second->Get<Probe>()->peer.Get(), first->Get<Probe>()->peer.Get());
}

}  // namespace

namespace {

// Builds a live tree whose refs and calls lead partly inside it and partly out. What leads out
// cannot be named by a path in the file, so refs become null and calls are left out, each with a
// log message.
TEST_F(RoundTripTest, SavingALiveObjectWritesOutsideRefsAsNullAndSaysSo) {
    SceneObject* outside = SceneObject::Create("Outside");
    SceneObject* live = SceneObject::Create("Live");
    SceneObject* inner = SceneObject::Create("Inner", live->transform());
    auto* p = live->Add<Probe>();
    p->object = outside;
    p->objects = {inner, outside};
    p->onUse.Add(PersistentCall{outside, "", "OnOk", {}, false, nullptr});
    // Inner carries no Receiver. The call is still written and read back, with its component kept
    // as a name.
    p->onUse.Add(PersistentCall{inner, "Receiver", "Take", 4, false, nullptr});
    p->plain = Probe::Plain::One;
    // Clears earlier messages so that the exact counts below cover the save alone.
    log.Clear();

    // -1 asks for text without indentation, which is why the strings searched for contain no
    // spaces.
    std::string saved = ToJson(*live, -1);
    EXPECT_NE(saved.find(R"("object":null)"), std::string::npos) << saved;
    // The outside entry turns into null in place, so the list keeps its length of two.
    EXPECT_NE(saved.find(R"("objects":[{"ref":"Live/Inner"},null])"), std::string::npos) << saved;
    // The brackets are part of the search, so it also proves that the call to Outside is absent.
    // Keys come out in alphabetical order, and the false `dynamic` is not written.
    EXPECT_NE(
        saved.find(R"("onUse":[{"arg":4,"component":"Receiver","method":"Take","target":"Live/Inner"}])"),
        std::string::npos)
        << saved;
    EXPECT_NE(saved.find(R"("plain":1)"), std::string::npos) << "an enum without names is written as its int";
    // Two refs lead out: `object` and the second entry of `objects`. The call to Outside has its
    // own message, counted next.
    EXPECT_EQ(log.Count("refers to something outside the saved objects; saved as null"), 2);
    EXPECT_EQ(log.Count("its target is not among the saved objects; the call is not saved"), 1);

    auto reread = Prefab::FromJson(saved, "saved.json");
    ASSERT_TRUE(reread.ok()) << reread.error();
    const Probe* q = reread.value()->root().Get<Probe>();
    EXPECT_FALSE(q->object);
    EXPECT_EQ(q->plain, Probe::Plain::One);
    ASSERT_EQ(q->onUse.count(), 1u);
    // In the reread tree the path "Live/Inner" must resolve to the new Inner, not to the live one
    // that was saved.
    EXPECT_EQ(q->onUse.calls()[0].target.Get(),
              reread.value()->root().transform()->Find("Inner")->sceneObject());
}

}  // namespace
