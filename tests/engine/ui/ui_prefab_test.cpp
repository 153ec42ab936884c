// UI trees written as data: loading, copying, and keeping their layout under a new parent.
#include <gtest/gtest.h>

#include "engine/serial/instantiate.h"
#include "engine/serial/prefab.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class UIPrefabTest : public UIFixture {};

// The root has its anchors and pivot at the parent's top-right corner, so anchoredPosition is the
// offset of its own top-right corner from there. Title is anchored across the full top edge, so
// its width is the popup's width plus sizeDelta.x. The onClick target names the object by its path
// from the popup root, so renaming Popup or Ok means changing that string too.
constexpr const char* kPopup = R"({
  "name": "Popup",
  "components": [
    {"type": "RectTransform", "anchorMin": [1, 1], "anchorMax": [1, 1], "pivot": [1, 1],
     "sizeDelta": [300, 200], "anchoredPosition": [-20, -30]},
    {"type": "Image", "color": [0, 0, 1, 1], "imageType": "Sliced"}
  ],
  "children": [
    {"name": "Title",
     "components": [
       {"type": "RectTransform", "anchorMin": [0, 1], "anchorMax": [1, 1], "pivot": [0.5, 1],
        "sizeDelta": [0, 50], "anchoredPosition": [0, 0]},
       {"type": "Text", "text": "你好 hello", "fontSize": 30, "alignment": "MiddleCenter",
        "resizeTextForBestFit": true, "resizeTextMinSize": 12}
     ]},
    {"name": "Ok",
     "components": [
       {"type": "RectTransform", "sizeDelta": [100, 40]},
       {"type": "Image"},
       {"type": "Button", "onClick": [{"target": "Popup/Ok", "method": "Noted"}]}
     ]}
  ]
})";

}  // namespace

namespace {

// The count is static, so it adds up calls on every Noter and has to be zeroed before a press is
// measured.
struct Noter : Behaviour {
    static inline int count = 0;
    void Noted() { ++count; }
};

TEST_F(UIPrefabTest, LoadedPopupKeepsItsAnchoringUnderTheCanvas) {
    // A static local runs its initializer once per process, so repeating the test does not
    // register the name twice.
    static bool registered = [] {
        MessageTable::Register("Noted", &Noter::Noted);
        return true;
    }();
    (void)registered;
    auto loaded = Prefab::FromJson(kPopup, "popup.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    SceneObject* popup = Instantiate(*loaded.value(), top());
    ASSERT_TRUE(popup);
    Vector3 c[4];
    RT(popup)->GetWorldCorners(c);
    // c[2] is the top-right corner, here (1060, 1890).
    EXPECT_EQ(c[2].xy(), Vector2(1080 - 20, 1920 - 30)) << "hangs from the canvas's top-right";
    EXPECT_EQ(popup->Get<Image>()->type(), Image::Type::Sliced);
    Text* title = popup->transform()->Find("Title")->sceneObject()->Get<Text>();
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "你好 hello");
    EXPECT_TRUE(title->resizeTextForBestFit());
    // The anchors span the popup's 300 units and sizeDelta adds 0, which gives the width; the
    // height is the plain 50.
    EXPECT_EQ(RT(title->sceneObject())->rect().size(), Vector2(300, 50));

    SceneObject* ok = popup->transform()->Find("Ok")->sceneObject();
    // Noter joins only after the popup has been instantiated, so the button's call has to find its
    // receiver when it is pressed, not while loading.
    ok->Add<Noter>();
    Noter::count = 0;
    ok->Get<Button>()->Press();
    EXPECT_EQ(Noter::count, 1) << "the persistent call reaches the copy, not the template";

    // A second copy under another parent anchors to that parent.
    auto* holder = Box("holder", top(), {0, 0}, {500, 500});
    // The source here is the live popup rather than the prefab. The holder's top-right is (500,
    // 500), and the offset (-20, -30) puts the copy's corner at (480, 470).
    SceneObject* second = Instantiate(popup, holder->transform());
    RT(second)->GetWorldCorners(c);
    EXPECT_EQ(c[2].xy(), Vector2(480, 470));
}

}  // namespace

namespace {

TEST_F(UIPrefabTest, WrittenAndReadBackLandsInThePlaceItWas) {
    auto loaded = Prefab::FromJson(kPopup, "popup.json");
    ASSERT_TRUE(loaded.ok()) << loaded.error();
    auto* holder = Box("holder", top(), {100, 100}, {600, 400});
    SceneObject* popup = Instantiate(*loaded.value(), holder->transform());
    // Moving the popup off the template's (-20, -30) makes the comparison tell: a copy that fell
    // back on the template's data would land elsewhere. The holder's top-right is (700, 500), so
    // the popup's becomes (650, 440).
    RT(popup)->SetAnchoredPosition({-50, -60});
    auto saved = Prefab::FromObject(*popup, "saved");
    auto again = Prefab::FromJson(saved->ToJson(), "saved.json");
    ASSERT_TRUE(again.ok()) << again.error();
    SceneObject* copy = Instantiate(*again.value(), holder->transform());
    Vector3 a[4], b[4];
    // Title's corners depend on the popup's position and size as well as on its own stretched
    // anchors, so comparing the child covers both levels of the tree.
    RT(popup->transform()->Find("Title")->sceneObject())->GetWorldCorners(a);
    RT(copy->transform()->Find("Title")->sceneObject())->GetWorldCorners(b);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(a[i], b[i]) << "corner " << i;
    EXPECT_EQ(copy->Get<Image>()->type(), Image::Type::Sliced);
}

}  // namespace
