/*
 * Plays a conversation in a shared UI box, one line after another, and lets a story component wait
 * for its end. A firing goes from ActiveStuff to Run, which awaits ShowDialogsCtr; ShowDialogs
 * runs the same routine on the controller itself. For each line ShowDialogsCtr starts a typing
 * routine and then a tap-wait routine on the controller, and polls typingRuns_ and tapRuns_, which
 * those routines clear when they finish. The speaker reference records which component the
 * conversation belongs to, so a component being disabled closes the box only for its own
 * conversation.
 */
#include "game/story/gaming_dialog.h"

#include <utility>

#include "game/core/jqv_base.h"
#include "game/core/sound_controller.h"
#include "engine/anim/tween_manager.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/input/input.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/screens/confirm_ui.h"
#include "game/story/story_text.h"

ENGINE_COMPONENT(GamingDialogCtr, "GamingDialogCtr")
ENGINE_COMPONENT(JQV__Component_ShowGamingDialog, "JQV__Component_ShowGamingDialog")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("ResetUI", &GamingDialogCtr::ResetUI);
}

namespace {

// UTF-8 <-> 16-bit units: lines are typed one 16-bit unit at a time.
std::u16string ToUtf16(const std::string& s) {
    // Decodes by lead byte, which gives the length and the top bits. For "奶" (E5 A5 B6), E5 gives
    // 5 and length 3; adding 0x25 and 0x36, six bits each, yields 0x5976, a single unit.
    std::u16string out;
    for (size_t i = 0; i < s.size();) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        char32_t cp;
        int len;
        if (c < 0x80) {
            cp = c;
            len = 1;
        } else if ((c >> 5) == 0x6) {
            cp = c & 0x1F;
            len = 2;
        } else if ((c >> 4) == 0xE) {
            cp = c & 0x0F;
            len = 3;
        } else if ((c >> 3) == 0x1E) {
            cp = c & 0x07;
            len = 4;
        } else {
            // A byte that cannot start a character becomes one replacement unit, and decoding
            // resumes at the next byte.
            out.push_back(u'\uFFFD');
            ++i;
            continue;
        }
        // A character cut off by the end of the string becomes one replacement unit and ends the
        // decoding, so the loop below cannot read past the end.
        if (i + len > s.size()) {
            out.push_back(u'\uFFFD');
            break;
        }
        for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(s[i + k]) & 0x3F);
        i += len;
        // Code points above 16 bits take two units: 0x1F600 less 0x10000 is 0xF600, whose upper
        // bits give D83D and lower ten bits DE00.
        if (cp >= 0x10000) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp));
        }
    }
    return out;
}

// A typed prefix may end inside a surrogate pair: that half waits for its partner.
std::string ToUtf8(const std::u16string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        char32_t cp = s[i];
        if (cp >= 0xD800 && cp < 0xDC00) {
            // While D83D is the last unit typed nothing is written for it; once DE00 follows, the
            // pair gives 0x1F600 and the bytes F0 9F 98 80.
            if (i + 1 >= s.size()) break;
            cp = 0x10000 + ((cp - 0xD800) << 10) + (s[++i] - 0xDC00);
        }
        if (cp < 0x80) {
            out.push_back(static_cast<char>(cp));
        } else if (cp < 0x800) {
            out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else if (cp < 0x10000) {
            out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        } else {
            out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
            out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
        }
    }
    return out;
}

void SetImageAlpha(Engine::Image* img, float a) {
    if (!img) return;
    Engine::Color c = img->color();
    c.a = a;
    img->SetColor(c);
}

bool Pressed() {
    return Engine::Input::GetMouseButtonDown(0);
}

void ButtonSound() {
    if (SoundController* sound = SoundController::Ins()) sound->PlaySound(SoundType::Buton);
}

}  // namespace

std::string PeopleNameText(PeopleName name) {
    switch (name) {
        case PeopleName::Wo:
            return "我";
        case PeopleName::NaiNai:
            return "奶奶";
    }
    return "";
}

void GamingDialogCtr::Describe(Engine::TypeBuilder<GamingDialogCtr>& t) {
    t.Base<Engine::Behaviour>()
        .Field("tapIcon", &GamingDialogCtr::tapIcon)
        .Field("textMsg", &GamingDialogCtr::textMsg)
        .Field("textName", &GamingDialogCtr::textName)
        .Enum<PeopleName>({{"我", PeopleName::Wo}, {"奶奶", PeopleName::NaiNai}});
}

void JQV__Component_ShowGamingDialog::Describe(Engine::TypeBuilder<JQV__Component_ShowGamingDialog>& t) {
    // A line is a speaker and a text: the scene lists them side by side, one entry a line.
    t.Base<JQV__Componnet>()
        .Property(
            "dialogSpeakers",
            [](const JQV__Component_ShowGamingDialog& c) {
                std::vector<PeopleName> out;
                for (auto& d : c.dialogStuffs) out.push_back(d.peopleName);
                return out;
            },
            [](JQV__Component_ShowGamingDialog& c, std::vector<PeopleName> v) {
                // The list only grows here, so speakers and texts can be loaded in either order
                // and land in the same entries. With two speakers and three texts, the third line
                // keeps the default speaker Wo.
                if (c.dialogStuffs.size() < v.size()) c.dialogStuffs.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i) c.dialogStuffs[i].peopleName = v[i];
            })
        .Property(
            "dialogMsgs",
            [](const JQV__Component_ShowGamingDialog& c) {
                std::vector<std::string> out;
                for (auto& d : c.dialogStuffs) out.push_back(d.dialogMsg);
                return out;
            },
            [](JQV__Component_ShowGamingDialog& c, std::vector<std::string> v) {
                if (c.dialogStuffs.size() < v.size()) c.dialogStuffs.resize(v.size());
                for (size_t i = 0; i < v.size(); ++i) c.dialogStuffs[i].dialogMsg = v[i];
            })
        .Field("showing", &JQV__Component_ShowGamingDialog::showing);
}

void GamingDialogCtr::Awake() {
    ZuSingleMono<GamingDialogCtr>::Awake();
    canvasGroup = sceneObject()->Get<Engine::CanvasGroup>();
    SetImageAlpha(tapIcon.Get(), 0.0f);
}

float GamingDialogCtr::PauseAfter(char16_t c) {
    // Both ASCII and full-width marks count, so "Hi." takes 0.05 + 0.05 + 0.3 = 0.4 s to type.
    return (c == u',' || c == u'.' || c == u'，' || c == u'。') ? perCommaTime : perWordTime;
}

void GamingDialogCtr::ShowName(PeopleName who) {
    // The member's own name is the key; the table gives it in the player's language.
    SetStoryText(textName.Get(), PeopleNameText(who));
}

void GamingDialogCtr::StopLineRoutines() {
    // The flags tell whether a handle still stands for a running routine, so a handle whose
    // routine has finished is not stopped again.
    if (typingRuns_) StopRoutine(typing_);
    if (tapRuns_) StopRoutine(tapWait_);
    typingRuns_ = tapRuns_ = false;
}

// The line is taken by value because the routine outlives the call that starts it; a reference
// could dangle after the first wait.
Engine::Routine GamingDialogCtr::ShowDialogByWords(DialogStuff line) {
    SetImageAlpha(tapIcon.Get(), 0.0f);
    ShowName(line.peopleName);
    SetStoryText(textMsg.Get(), "");
    std::u16string units = ToUtf16(StoryText(line.dialogMsg));
    std::u16string typed;
    for (char16_t c : units) {
        typed.push_back(c);
        if (textMsg) textMsg->SetText(ToUtf8(typed));
        co_await Engine::Wait::Seconds(PauseAfter(c));
    }
    // Signals ShowDialogsCtr that the line was typed to its end. A routine stopped midway does not
    // get here, so StopLineRoutines clears the flag instead.
    typingRuns_ = false;
}

Engine::Routine GamingDialogCtr::FinishOneDialog(DialogStuff line) {
    ShowName(line.peopleName);
    // Writes the whole line whether typing finished or was cut short, so both cases end with the
    // same text.
    SetStoryText(textMsg.Get(), line.dialogMsg);
    if (tapIcon) Engine::Tweens::Fade(tapIcon.Get(), 1.0f, kTapMarkSeconds);
    // Keeps the press that cut the typing short from also counting as the tap that moves on.
    co_await Engine::Wait::Seconds(kTapGuardSeconds);
    co_await Engine::Wait::Frame();
    while (true) {
        if (Pressed()) {
            ButtonSound();
            tapRuns_ = false;
            co_return;
        }
        co_await Engine::Wait::Frame();
    }
}

Engine::Routine GamingDialogCtr::ShowDialogsCtr(std::vector<DialogStuff> lines) {
    // Returns before the box is touched, so for an empty list Run goes straight on to end its
    // step.
    if (lines.empty()) co_return;
    // This routine may run on another component, so the controller can vanish while it is
    // suspended. After each wait, self is tested before any member is used.
    Engine::Ref<GamingDialogCtr> self(this);
    SetImageAlpha(tapIcon.Get(), 0.0f);
    ShowName(lines[0].peopleName);
    SetStoryText(textMsg.Get(), "");
    if (Engine::CanvasGroup* box = canvasGroup.Get()) {
        box->SetBlocksRaycasts(true);
        Engine::Tweens::Fade(box, 1.0f, kFadeInSeconds);
    }
    // The wait also covers the 0.6 s fade-in, leaving 0.45 s with the box fully shown before
    // typing starts.
    co_await Engine::Wait::Seconds(kFirstLineWait);
    for (size_t i = 0; i < lines.size(); ++i) {
        if (!self) co_return;
        StopLineRoutines();
        // Set before the start because an empty text finishes without waiting; setting it
        // afterwards could overwrite that signal and leave the loop below waiting for a press.
        typingRuns_ = true;
        typing_ = StartRoutine(ShowDialogByWords(lines[i]));
        // A press cuts the typing short, but not while the confirmation popup is up.
        while (true) {
            co_await Engine::Wait::Frame();
            if (!self) co_return;
            if (Pressed() && !ConfirmUI::isShowing) {
                ButtonSound();
                break;
            }
            if (!typingRuns_) break;
        }
        // After a press the typing routine is still alive; unless stopped, it would write its
        // shorter prefix over the full line.
        StopLineRoutines();
        tapRuns_ = true;
        tapWait_ = StartRoutine(FinishOneDialog(lines[i]));
        while (self && tapRuns_) co_await Engine::Wait::Frame();
    }
    if (!self) co_return;
    if (Engine::CanvasGroup* box = canvasGroup.Get()) {
        Engine::Tweens::Fade(box, 0.0f, kFadeOutSeconds);
        box->SetBlocksRaycasts(false);
    }
    // The texts are emptied only once the fade is over, so they do not disappear while the box is
    // still visible.
    co_await Engine::Wait::Seconds(kFadeOutSeconds);
    if (!self) co_return;
    SetStoryText(textName.Get(), "");
    SetStoryText(textMsg.Get(), "");
}

void GamingDialogCtr::ShowDialogs(std::vector<DialogStuff> lines) {
    StopAllRoutines();
    // This conversation belongs to no component, so disabling the previous speaker must not close
    // it.
    speaker.Reset();
    typingRuns_ = tapRuns_ = false;
    StartRoutine(ShowDialogsCtr(std::move(lines)));
}

void GamingDialogCtr::ResetUI() {
    if (Engine::CanvasGroup* box = canvasGroup.Get()) {
        box->SetAlpha(0.0f);
        box->SetBlocksRaycasts(false);
    }
}

void GamingDialogCtr::EndConversation() {
    StopAllRoutines();
    typingRuns_ = tapRuns_ = false;
    speaker.Reset();
    // Running fades are killed before ResetUI and the mark's alpha are set; a live fade would go
    // on writing its own alpha over the hidden state.
    if (Engine::CanvasGroup* box = canvasGroup.Get()) Engine::Tweens::KillTarget(box);
    if (Engine::Image* mark = tapIcon.Get()) Engine::Tweens::KillTarget(mark);
    ResetUI();
    SetImageAlpha(tapIcon.Get(), 0.0f);
    SetStoryText(textName.Get(), "");
    SetStoryText(textMsg.Get(), "");
}

void JQV__Component_ShowGamingDialog::ActiveStuff(Engine::SceneObject* obj) {
    JQV__Componnet::ActiveStuff(obj);
    if (showing) return;
    // Set before the start because Run may reach its end without waiting, for instance when there
    // is no controller; set later, the flag would stay true and block further firings.
    showing = true;
    StartRoutine(Run());
}

Engine::Routine JQV__Component_ShowGamingDialog::Run() {
    if (GamingDialogCtr* box = GamingDialogCtr::Ins()) {
        box->StopAllRoutines();
        box->speaker = Engine::Ref<Engine::Object>(this);
        co_await box->ShowDialogsCtr(dialogStuffs);
        // The controller is fetched again because it may have gone during the wait, and the mark
        // is cleared only if it is still this component's.
        if (GamingDialogCtr* still = GamingDialogCtr::Ins())
            if (still->speaker.Get() == this) still->speaker.Reset();
    }
    // The step ends even when no controller exists, so the story does not stall. As showing is
    // still true here, a firing caused by this call is ignored.
    if (JQV_Base* step = ownStep()) step->JQV_End();
    showing = false;
}

void JQV__Component_ShowGamingDialog::OnDisable() {
    JQV__Componnet::OnDisable();
    if (!showing) return;
    // The routine that ran the conversation has stopped with the object: nothing would close the box.
    showing = false;
    if (GamingDialogCtr* box = GamingDialogCtr::Ins())
        if (box->speaker.Get() == this) box->EndConversation();
}
