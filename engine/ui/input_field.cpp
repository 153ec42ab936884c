#include "engine/ui/input_field.h"

#include <cmath>

#include "engine/core/time.h"
#include "engine/input/input.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/graphic.h"
#include "engine/ui/text.h"

namespace Engine {
namespace {

Ref<InputField>& Focused() {
    static Ref<InputField> focused;
    return focused;
}

// The byte length of the UTF-8 sequence that starts with `lead` (1 for a byte that starts none).
size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0 && lead <= 0xF4) return 4;
    if (lead >= 0xE0) return lead <= 0xEF ? 3 : 1;
    if (lead >= 0xC2 && lead <= 0xDF) return 2;
    return 1;
}

// Splits `utf8` into whole characters, calling `each(bytes, utf16Units)`; a character cut short
// at the end, or a stray byte, is one unit of its own.
template <class F>
void ForEachCharacter(const std::string& utf8, F each) {
    for (size_t i = 0; i < utf8.size();) {
        size_t n = SequenceLength(static_cast<unsigned char>(utf8[i]));
        bool whole = i + n <= utf8.size();
        for (size_t k = 1; whole && k < n; ++k)
            whole = (static_cast<unsigned char>(utf8[i + k]) & 0xC0) == 0x80;
        if (!whole) n = 1;
        each(std::string_view(utf8).substr(i, n), n == 4 ? 2 : 1);
        i += n;
    }
}

}  // namespace

ENGINE_COMPONENT(InputField, "InputField")
void InputField::Describe(TypeBuilder<InputField>& t) {
    t.Base<Behaviour>()
        .Field("textComponent", &InputField::textComponent)
        .Field("placeholder", &InputField::placeholder)
        .Field("characterLimit", &InputField::characterLimit)
        .Property("text", &InputField::text, &InputField::SetText);
}

int InputField::Utf16Length(const std::string& utf8) {
    int units = 0;
    ForEachCharacter(utf8, [&](std::string_view, int u) { units += u; });
    return units;
}

void InputField::SetText(std::string text) {
    std::string kept;
    int units = 0;
    ForEachCharacter(text, [&](std::string_view c, int u) {
        if (characterLimit > 0 && units + u > characterLimit) return;
        units += u;
        kept += c;
    });
    if (kept == text_) return Refresh();
    text_ = std::move(kept);
    Refresh();
    onValueChanged.Invoke(text_);
}

bool InputField::isFocused() const {
    return Focused().Get() == this;
}

void InputField::Focus() {
    if (!isActiveAndEnabled()) return;
    if (InputField* other = Focused().Get(); other && other != this) other->Unfocus();
    Focused() = Ref<InputField>(this);
    focusFrame_ = Time::frameCount();
    Refresh();
}

void InputField::Unfocus() {
    if (Focused().Get() == this) Focused() = Ref<InputField>();
    Refresh();
}

void InputField::OnPointerDown(PointerEventData& e) {
    if (e.button != InputButton::Left) return;
    Focus();
}

void InputField::OnEnable() {
    Refresh();
}

void InputField::OnDisable() {
    Unfocus();
}

void InputField::Update() {
    if (!isFocused()) return;
    // A press this frame that did not land on the field ends the focus (the event system has
    // handled this frame's presses before any Update).
    if (Input::GetMouseButtonDown(0) && focusFrame_ != Time::frameCount()) {
        Unfocus();
        return;
    }
    std::string text = text_;
    if (Input::GetKeyDown(KeyCode::Backspace) && !text.empty()) {
        // Back to the start of the last character.
        size_t end = text.size() - 1;
        while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
        text.erase(end);
    }
    for (unsigned char c : Input::inputString())
        if (c >= 0x20 && c != 0x7F) text += static_cast<char>(c);
    if (text != text_) SetText(std::move(text));
    // The caret blinks twice a second.
    const bool caret = std::fmod(Time::unscaledTime(), 1.0) < 0.5;
    if (caret != caretShown_) Refresh();
}

void InputField::Refresh() {
    caretShown_ = isFocused() && std::fmod(Time::unscaledTime(), 1.0) < 0.5;
    if (Text* label = textComponent.Get()) label->SetText(caretShown_ ? text_ + "|" : text_);
    if (Graphic* p = placeholder.Get()) p->SetEnabled(text_.empty() && !isFocused());
}

}  // namespace Engine
