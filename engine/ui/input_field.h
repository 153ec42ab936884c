#pragma once
// InputField: a one-line text box the player types into.
//
// Focus: a press of the primary button on the field (its own graphic takes the hit) focuses
// it; a press anywhere else, or the field going inactive, ends the focus. One field at most
// has the focus.
// Typing, while focused, once per frame (Update): the frame's typed text (Input::inputString)
// is appended, without control characters, as far as characterLimit allows (whole characters
// only); Backspace removes the last character (one code point). SetText sets the text from
// code (limit applied) and is what Clear() uses.
// Showing: textComponent shows the text (with a caret "|" at its end while focused);
// placeholder (any graphic) is shown only while the text is empty. Both are optional.
// Lengths are counted in UTF-16 units (a character outside the basic plane counts two), the
// unit the game counts texts in; characterLimit 0 means no limit.
// Main thread only.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/ui_event.h"

namespace Engine {

class Graphic;
class Text;
template <class C>
class TypeBuilder;

class InputField : public Behaviour, public IPointerDownHandler {
  public:
    Ref<Text> textComponent;
    Ref<Graphic> placeholder;
    int characterLimit = 0;
    UIEvent<std::string> onValueChanged;  // after every change of the text

    const std::string& text() const { return text_; }
    void SetText(std::string text);
    void Clear() { SetText(""); }
    bool isFocused() const;
    void Focus();
    void Unfocus();

    // The UTF-16 length of a UTF-8 text (an invalid byte counts as one unit).
    static int Utf16Length(const std::string& utf8);

    void OnPointerDown(PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Describe(TypeBuilder<InputField>& t);

  private:
    void Refresh();
    std::string text_;
    int64_t focusFrame_ = -1;  // the frame of the press that focused it
    bool caretShown_ = false;
};

}  // namespace Engine
