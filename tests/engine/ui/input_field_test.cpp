// InputField: focus by a press on it (and away by a press elsewhere), typed text and Backspace
// applied once a frame, control characters left out, the limit counted in UTF-16 units and
// never splitting a character, and the placeholder only on an empty, unfocused field.
#include <gtest/gtest.h>

#include "engine/input/input.h"
#include "engine/input/input_feed.h"
#include "engine/ui/image.h"
#include "engine/ui/input_field.h"
#include "engine/ui/text.h"
#include "tests/engine/ui/ui_fixture.h"

using namespace Engine;
using namespace UITest;

namespace {

class InputFieldTest : public UIFixture {
  protected:
    void SetUp() override {
        UIFixture::SetUp();
        auto* o = Box("Field", top(), {100, 100}, {600, 120});
        o->Add<Image>();
        field = o->Add<InputField>();
        auto* label = Box("Text", o->transform(), {0, 0}, {600, 120});
        field->textComponent = label->Add<Text>();
        auto* hint = Box("Placeholder", o->transform(), {0, 0}, {600, 120});
        placeholder = hint->Add<Text>();
        field->placeholder = placeholder;
        Frames(1);
    }
    void Type(const std::string& text) {
        InputFeed::Text(text);
        Frames(1);
    }
    void Backspace() {
        InputFeed::KeyDown(KeyCode::Backspace);
        Frames(1);
        InputFeed::KeyUp(KeyCode::Backspace);
        Frames(1);
    }
    InputField* field = nullptr;
    Text* placeholder = nullptr;
};

TEST_F(InputFieldTest, APressFocusesItAndTypedTextArrivesOnceAFrame) {
    Type("lost");  // nothing has the focus yet
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());
    Click({300, 150});
    EXPECT_TRUE(field->isFocused());
    EXPECT_FALSE(placeholder->enabled());
    Type("Li");
    InputFeed::Text("\xE5\xBC\xA0");  // 张
    InputFeed::Text("\t\n\x7F");      // control characters are keys, not text
    Frames(1);
    EXPECT_EQ(field->text(), "Li\xE5\xBC\xA0");
    EXPECT_EQ(Input::inputString(), "\xE5\xBC\xA0\t\n\x7F") << "the frame's text, as typed";
    Frames(1);
    EXPECT_EQ(Input::inputString(), "");
    Backspace();
    EXPECT_EQ(field->text(), "Li") << "Backspace takes one whole character";
    // A press elsewhere ends the focus; typing goes nowhere.
    Click({900, 1500});
    EXPECT_FALSE(field->isFocused());
    Type("x");
    EXPECT_EQ(field->text(), "Li");
    field->Clear();
    EXPECT_EQ(field->text(), "");
    EXPECT_TRUE(placeholder->enabled());
}

TEST_F(InputFieldTest, TheLimitCountsUtf16UnitsAndKeepsWholeCharacters) {
    EXPECT_EQ(InputField::Utf16Length("abc"), 3);
    EXPECT_EQ(InputField::Utf16Length("\xE5\xBC\xA0"), 1);
    EXPECT_EQ(InputField::Utf16Length("\xF0\x9F\x98\x80"), 2);  // outside the basic plane
    EXPECT_EQ(InputField::Utf16Length("\xE5\xBC"), 2);          // cut short: a unit a byte
    field->characterLimit = 3;
    field->SetText("ab\xF0\x9F\x98\x80");
    EXPECT_EQ(field->text(), "ab") << "a character that does not fit is left out whole";
    field->Focus();
    Type("cdef");
    EXPECT_EQ(field->text(), "abc");
    // Deactivation ends the focus.
    field->sceneObject()->SetActive(false);
    EXPECT_FALSE(field->isFocused());
}

}  // namespace
