/*
 * Turns host calls into engine UI and sends the player's choice back as host messages. Install
 * routes the desktop host's calls to Present and opened addresses to ShowLink. Present sorts a
 * call into an ad, a toast, a hide or a PanelContent from PanelForCall, which ShowModal or
 * ShowAnchored then draws under one shared root. Each shown panel is held twice, as content and as
 * scene object, and the two have to be set and cleared together. Closing always comes before
 * posting an answer, because the game may open the next panel while it handles the message.
 */
#include "app/desktop_panels.h"

#include <cstdint>
#include <tuple>
#include <variant>

#include "app/panel_widgets.h"
#include "game/core/gp_localize_mgr.h"
#include "engine/anim/transform_tweens.h"
#include "engine/anim/ui_tweens.h"
#include "engine/core/application.h"
#include "engine/core/color.h"
#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/host/desktop_host.h"
#include "engine/render/sprite.h"
#include "engine/ui/button.h"
#include "engine/ui/canvas.h"
#include "engine/ui/canvas_group.h"
#include "engine/ui/image.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/text.h"
#include "engine/ui/ui_system.h"
#include "game/core/links/screen_links.h"

namespace App {

namespace {

using Engine::Color;
using Engine::HostCall;
using Engine::Vector2;

// A level's card dims the game lightly: she stays in sight above it.
constexpr Engine::Color kLevelDim{0.16f, 0.08f, 0.12f, 0.30f};

// The call must carry exactly one argument, and that a list of strings; anything else gives
// nullptr. The pointer looks into the call's own arguments, so it must not outlive the call.
const std::vector<std::string>* StringArray(const HostCall& c) {
    if (c.args.size() != 1) return nullptr;
    return std::get_if<std::vector<std::string>>(&c.args[0]);
}

const std::vector<double>* DoubleArray(const HostCall& c) {
    if (c.args.size() != 1) return nullptr;
    return std::get_if<std::vector<double>>(&c.args[0]);
}

Engine::HostMessage Answer(const char* object, const char* method) {
    return {object, method, ""};
}

// An address has no spaces to wrap at: it is broken into lines after a '/' (or, for a part too
// long for a line, anywhere), so it reads at the card's text size.
constexpr size_t kAddressLineLength = 36;
// Collects parts that end in '/' into a line until the next would overflow it. With a length of 8,
// "aa/bbbb/cc" gives "aa/bbbb/" (exactly 8 still fits) and then "cc".
std::string BreakAddress(const std::string& url, size_t lineLength) {
    std::string out, line;
    size_t start = 0;
    while (start < url.size()) {
        const size_t slash = url.find('/', start);
        std::string part =
            url.substr(start, slash == std::string::npos ? std::string::npos : slash + 1 - start);
        start += part.size();
        // The empty test keeps a blank line from appearing when the very first part is already too
        // long.
        if (!line.empty() && line.size() + part.size() > lineLength) {
            out += line + "\n";
            line.clear();
        }
        // The line is empty whenever this loop runs, since a part this long has just flushed it. A
        // part of 20 at length 8 is cut into 8 and 8, and the last 4 start the next line.
        while (part.size() > lineLength) {
            out += part.substr(0, lineLength) + "\n";
            part.erase(0, lineLength);
        }
        line += part;
    }
    return out + line;
}

}  // namespace

std::string PanelText(const std::string& key, const std::string& fallback) {
    GPLocalizeMgr* lang = GPLocalizeMgr::Ins();
    // The key is looked up first, so a missing one shows the fallback and not whatever
    // GetLocalizedValue makes of an unknown key.
    if (!lang || lang->localizedText.find(key) == lang->localizedText.end()) return fallback;
    return lang->GetLocalizedValue(key);
}

std::optional<std::string> HostToastFor(const HostCall& call) {
    if (call.target != Engine::HostTarget::Activity) return std::nullopt;
    // A phone answers these with its own notice or share sheet; without one the player's tap
    // would seem to do nothing.
    if (call.method == "showAndroidSaveSuc") return PanelText("ID_125", "Saved to your album!");
    if (call.method == "startShare") return PanelText("ID_3556", "On a phone this opens the share menu.");
    return std::nullopt;
}

bool HidesSettingPanel(const HostCall& call) {
    return call.target == Engine::HostTarget::Activity && call.method == "hideSettingNative";
}

// Only builds the content and draws nothing. Texts are looked up on each call, so a panel speaks
// the language set at the moment it opens.
std::optional<PanelContent> PanelForCall(const HostCall& call) {
    if (call.target != Engine::HostTarget::Activity) return std::nullopt;
    const std::string& m = call.method;
    PanelContent p;
    const PanelButton next{PanelText("ID_3451", "Next"), Answer(kLevelFinishObject, "AndroidCallBack"), true};

    if (m == "showScorePop") {
        const auto* list = StringArray(call);
        p.id = "score";
        p.title = PanelText("ID_3450", "Level complete!");
        p.text = PanelText("ID_3452", "Your style scores");
        // The list is flat: name, score, name, score. A last name without a score is dropped, so
        // {"A", "10", "B"} gives the single row A, 10.
        if (list)
            for (size_t i = 0; i + 1 < list->size(); i += 2) p.rows.emplace_back((*list)[i], (*list)[i + 1]);
        // Also reached when the argument is missing or of another type. The card keeps its Next
        // button, so the player can still go on.
        if (p.rows.empty()) p.text = PanelText("ID_3453", "No styles were scored this time.");
        p.buttons = {next};
        return p;
    }
    if (m == "showNoScorePop") {
        p.id = "noScore";
        p.title = PanelText("ID_3450", "Level complete!");
        p.text = PanelText("ID_3453", "No styles were scored this time.");
        p.buttons = {next};
        return p;
    }
    if (m == "onEditHomeBtnClick") {
        const auto* list = StringArray(call);
        // Only "diy" as the first string picks the DIY dialog; a missing or empty list falls to
        // the makeover's.
        const bool diy = list && !list->empty() && (*list)[0] == "diy";
        if (diy) {
            p.id = "diyQuit";
            p.title = PanelText("ID_68", "Leave DIY mode?");
            p.text = PanelText("ID_3455", "Your look so far is kept. You can come back to it later.");
            p.buttons = {{PanelText("ID_69", "Leave"), Answer(kDIYWindowObject, "OnClickBtnConfirm"), false},
                         {PanelText("ID_70", "Stay"), Answer(kDIYWindowObject, "OnClickCancelBtn"), true}};
        } else {
            p.id = "quit";
            p.title = PanelText("ID_3454", "Leave the makeover?");
            p.text = PanelText("ID_3456", "The finished levels are saved. You can carry on later.");
            p.buttons = {
                {PanelText("ID_3457", "Leave"), Answer(kQuitGameObject, "OnClickBtnConfirm"), false},
                {PanelText("ID_3458", "Keep styling"), Answer(kQuitGameObject, "OnClickCancelBtn"), true}};
        }
        return p;
    }
    if (m == "showSettingNative") {
        const auto* xy = DoubleArray(call);
        p.kind = PanelContent::Kind::Anchored;
        p.id = "setting";
        p.title = PanelText("ID_3459", "Thank you for playing!");
        p.text = PanelText("ID_3460", "New looks arrive with every update.");
        // With any other number of values the anchor stays at its default, the top left corner of
        // the screen.
        if (xy && xy->size() == 2)
            p.anchorPixels = {static_cast<float>((*xy)[0]), static_cast<float>((*xy)[1])};
        p.onShow = Answer(kSettingObject, "SettingUIOnShow");
        p.onHide = Answer(kSettingObject, "SettingUIOnHide");
        return p;
    }
    return std::nullopt;
}

DesktopPanels& DesktopPanels::Instance() {
    static DesktopPanels panels;
    return panels;
}

PanelContent LinkNotice(const std::string& url) {
    PanelContent p;
    p.id = "link";
    p.title = PanelText("ID_3465", "A web page");
    p.text = PanelText("ID_3466", "On a phone this page opens in the browser. To read it here, visit:") +
             "\n" + BreakAddress(url, kAddressLineLength);
    // The empty message has no object name, which Press takes as nothing to post.
    p.buttons = {{PanelText("ID_3108", "OK"), Engine::HostMessage{}, true}};
    return p;
}

bool DesktopPanels::Install(Engine::HostBridge& host) {
    auto* desktop = dynamic_cast<Engine::DesktopHost*>(&host);
    // For another kind of host nothing is changed, the address handler included.
    if (!desktop) return false;
    Instance().host_ = desktop;
    desktop->SetPanelPresenter([](const HostCall& call) { return Instance().Present(call); });
    Engine::Application::SetUrlHandler([](const std::string& url) { Instance().ShowLink(url); });
    return true;
}

void DesktopPanels::ShowLink(const std::string& url) {
    Engine::Log::Info("DesktopPanels", Engine::Log::Cat("shows the address '", url, "' to visit"));
    ShowModal(LinkNotice(url));
}

bool DesktopPanels::Present(const HostCall& call) {
    if (call.target == Engine::HostTarget::AdsManager) return PresentAd(call);
    if (call.target == Engine::HostTarget::Utilities && call.method == "showToast") {
        // The text is the second of exactly two arguments. A call of another shape is returned as
        // not handled.
        const std::string* text = call.args.size() == 2 ? std::get_if<std::string>(&call.args[1]) : nullptr;
        if (!text) return false;
        Engine::Log::Info("DesktopPanels", Engine::Log::Cat("shows the toast '", *text, "'"));
        ShowToast(*text);
        return true;
    }
    if (const std::optional<std::string> note = HostToastFor(call)) {
        Engine::Log::Info("DesktopPanels",
                          Engine::Log::Cat("shows the toast '", *note, "' for ", call.method));
        ShowToast(*note);
        return false;  // the host still logs the call: a phone does the rest out of sight
    }
    // Counts as handled even with no card up; HideAnchored then does nothing.
    if (HidesSettingPanel(call)) {
        HideAnchored();
        return true;
    }
    std::optional<PanelContent> panel = PanelForCall(call);
    if (!panel) return false;
    // Logged before the content is moved into the Show call, which may leave the id empty.
    Engine::Log::Info("DesktopPanels",
                      Engine::Log::Cat("shows the host's panel '", panel->id, "' for ", call.method));
    if (panel->kind == PanelContent::Kind::Modal)
        ShowModal(std::move(*panel));
    else
        ShowAnchored(std::move(*panel));
    return true;
}

void DesktopPanels::Reset() {
    // The panels are children of the root and go with it, so their references only need clearing.
    if (root_) Engine::SceneObject::Destroy(root_.Get());
    root_ = nullptr;
    modalObject_ = nullptr;
    anchoredObject_ = nullptr;
    modal_.reset();
    anchored_.reset();
    ++modalGeneration_;
    toastObject_ = nullptr;
    toastText_.clear();
    videoObject_ = nullptr;
    interstitialObject_ = nullptr;
    bannerObject_ = nullptr;
}

Engine::SceneObject* DesktopPanels::EnsureRoot() {
    // A root marked for destruction can still be reachable for a while; a panel drawn under it
    // would vanish with it, so it counts as gone.
    if (root_ && !root_->destroyRequested()) return root_.Get();
    // The scene that held the panels went away: whatever was up went with it.
    modal_.reset();
    anchored_.reset();
    Engine::SceneObject* o = Engine::SceneObject::CreateWith<Engine::RectTransform>("DesktopPanels");
    auto* canvas = o->Add<Engine::Canvas>();
    canvas->SetRenderMode(Engine::RenderMode::ScreenSpaceOverlay);
    canvas->SetOverrideSorting(true);
    canvas->SetSortingOrder(kSortingOrder);
    auto* scaler = o->Add<Engine::CanvasScaler>();
    // The sizes and positions in these panels are in units of this resolution; 0.5 weighs width
    // and height equally when the screen has another shape.
    scaler->referenceResolution = {1080, 1920};
    scaler->matchWidthOrHeight = 0.5f;
    root_ = o;
    return o;
}

void DesktopPanels::ShowModal(PanelContent panel) {
    Engine::SceneObject* root = EnsureRoot();
    if (modalObject_) Engine::SceneObject::Destroy(modalObject_.Get());
    // The buttons below keep this number. A replaced card may still receive a tap before it is
    // really gone, and the old number makes that tap void.
    const int generation = ++modalGeneration_;

    auto* layer = MakeRect("Modal_" + panel.id, root->transform(), {0, 0}, {1, 1}, {0, 0}, {0, 0});
    // A level's card sits low, under a light dim: she stays in sight above it, made up.
    const bool level = panel.id == "score" || panel.id == "noScore";
    AddImage(layer, nullptr, false, true)->SetColor(level ? kLevelDim : kDim);  // swallows every tap

    // A row is 84 high with a gap of 12.
    const float rowsHeight = static_cast<float>(panel.rows.size()) * 96.0f;
    const float textHeight = panel.text.empty() ? 0.0f : panel.id == "link" ? 330.0f : 150.0f;
    // 200 holds the title and 190 the buttons. A score card with 3 rows is 200 + 150 + 288 + 190 =
    // 828 high, and the quit card 540.
    const float cardHeight = 200.0f + textHeight + rowsHeight + 190.0f;
    // A level's card keeps its bottom edge at -850 from the centre whatever its height, so more
    // rows make it grow upwards: at 828 its centre is -850 + 414 = -436.
    const float cardY = level ? -940.0f + 90.0f + cardHeight / 2 : 20.0f;
    auto* card = MakeRect("Card", layer, {0.5f, 0.5f}, {0.5f, 0.5f}, {820, cardHeight}, {0, cardY});
    AddImage(card, "panel_bg", true, true);
    if (level)
        for (auto [x, y, size] : {std::tuple{-360.0f, -40.0f, 64.0f}, {372.0f, -120.0f, 48.0f}}) {
            auto* sparkle = MakeRect("Sparkle", card, {0.5f, 1}, {0.5f, 1}, {size, size}, {x, y});
            AddImage(sparkle, "sparkle", false, false);
        }

    auto* plate = MakeRect("TitlePlate", card, {0.5f, 1}, {0.5f, 1}, {560, 124}, {0, 0});
    AddImage(plate, "title_plate", true, false);
    auto* title = MakeRect("Title", plate, {0, 0}, {1, 1}, {-60, -20}, {0, 4});
    AddText(title, panel.title, 50, Color::white());

    // The top edge of the next item, counted down from the card's top. With text and 3 rows it
    // goes from -150 to -300 and then to -588, leaving 240 of 828 for the buttons.
    float y = -150.0f;
    if (!panel.text.empty()) {
        auto* text = MakeRect("Text", card, {0.5f, 1}, {0.5f, 1}, {700, textHeight - 20}, {0, y}, {0.5f, 1});
        AddText(text, panel.text, 40, kSoftInk);
        y -= textHeight;
    }
    for (size_t i = 0; i < panel.rows.size(); ++i) {
        auto* row =
            MakeRect("Row" + std::to_string(i), card, {0.5f, 1}, {0.5f, 1}, {700, 84}, {0, y}, {0.5f, 1});
        AddImage(row, "row_bg", true, false);
        // A heart for the style, its name, and the score on a coral pill.
        auto* heart = MakeRect("Heart", row, {0, 0.5f}, {0, 0.5f}, {56, 52}, {48, 0});
        AddImage(heart, "icon_heart", false, false);
        // In a row of 700 the label starts at 90, past the heart, and is 0.68 * 700 - 100 = 376
        // wide, so it ends at 466, short of the score pill.
        auto* label = MakeRect("Label", row, {0, 0}, {0.68f, 1}, {-100, 0}, {90, 0}, {0, 0.5f});
        AddText(label, panel.rows[i].first, 38, kInk, Engine::TextAnchor::MiddleLeft);
        auto* pill = MakeRect("ScorePill", row, {1, 0.5f}, {1, 0.5f}, {160, 74}, {-96, 0});
        AddImage(pill, "btn_coral", true, false);
        auto* value = MakeRect("Score", pill, {0, 0}, {1, 1}, {-24, -14}, {0, -2});
        AddText(value, panel.rows[i].second, 40, Color::white());
        y -= 96.0f;
    }

    const size_t n = panel.buttons.size();
    const float width = n > 1 ? 330.0f : 420.0f;
    for (size_t i = 0; i < n; ++i) {
        // Spreads the buttons evenly around the centre, 360 apart: two stand at -180 and 180, and
        // their width of 330 leaves a gap of 30.
        const float x = n > 1 ? (static_cast<float>(i) - (static_cast<float>(n) - 1) / 2.0f) * 360.0f : 0.0f;
        const PanelButton& b = panel.buttons[i];
        auto* rt = MakeRect("Button" + std::to_string(i), card, {0.5f, 0}, {0.5f, 0}, {width, 132}, {x, 110});
        auto* img = AddImage(rt, b.primary ? "btn_coral" : "btn_lilac", true, true);
        auto* button = rt->sceneObject()->Add<Engine::Button>();
        button->SetTargetGraphic(img);
        // Captures the index and not the button's content, because the content is moved into
        // modal_ below and Press reads it there.
        button->onClick.AddListener([this, generation, i] {
            if (generation == modalGeneration_) Press(i);
        });
        auto* label = MakeRect("Label", rt, {0, 0}, {1, 1}, {-40, -24}, {0, 4});
        AddText(label, b.label, 44, Color::white());
    }

    card->SetLocalScale({0.85f, 0.85f, 1});
    // OutBack runs slightly past full size before it settles, which gives the card a small bounce.
    Engine::Tweens::Scale(card, Engine::Vector3{1, 1, 1}, 0.2f)->SetEase(Engine::Ease::OutBack);
    modalObject_ = layer->sceneObject();
    modal_ = std::move(panel);
}

bool DesktopPanels::Press(size_t index) {
    if (!modal_ || index >= modal_->buttons.size()) return false;
    // A copy, since CloseModal drops the content it comes from. The result is true even if the
    // host refuses the message: it only tells that the button existed.
    Engine::HostMessage answer = modal_->buttons[index].answer;
    CloseModal();
    if (answer.object.empty()) return true;
    if (!Engine::Host().Post(answer))
        Engine::Log::Error("DesktopPanels", Engine::Log::Cat("the host refused the answer ", answer.object,
                                                             ".", answer.method));
    return true;
}

void DesktopPanels::CloseModal() {
    if (modalObject_) Engine::SceneObject::Destroy(modalObject_.Get());
    modalObject_ = nullptr;
    modal_.reset();
    // Voids the card's own buttons too, so a second tap on a card that is closing posts nothing.
    ++modalGeneration_;
}

void DesktopPanels::ShowAnchored(PanelContent panel) {
    Engine::SceneObject* root = EnsureRoot();
    if (anchoredObject_) Engine::SceneObject::Destroy(anchoredObject_.Get());
    // The canvas may not have been laid out yet this frame: take the scale its scaler will give.
    const Vector2 screen = Engine::UISystem::Current().screenSize();
    auto* scaler = root->Get<Engine::CanvasScaler>();
    // The anchor arrives in screen pixels while the card is placed in canvas units, so it is
    // divided by this scale.
    const float scale = scaler ? scaler->ComputeScaleFactor(screen) : 1.0f;
    const float screenHeight = screen.y;
    // The host places its panel's top centre at the point it is given.
    const Vector2 pos{panel.anchorPixels.x / scale, (screenHeight - panel.anchorPixels.y) / scale};
    auto* card =
        MakeRect("Anchored_" + panel.id, root->transform(), {0, 0}, {0, 0}, {760, 230}, pos, {0.5f, 1});
    AddImage(card, "toast_bg", true, false);
    auto* title = MakeRect("Title", card, {0, 0.5f}, {1, 1}, {-60, -16}, {0, -6});
    AddText(title, panel.title, 42, Color::white());
    auto* text = MakeRect("Text", card, {0, 0}, {1, 0.5f}, {-60, -16}, {0, 10});
    AddText(text, panel.text, 34, Color{1, 0.92f, 0.95f, 1});
    anchoredObject_ = card->sceneObject();
    // Copied before the content is moved away, and posted last, so the card is already recorded as
    // up if the game hides it in response.
    std::optional<Engine::HostMessage> onShow = panel.onShow;
    anchored_ = std::move(panel);
    if (onShow) Engine::Host().Post(*onShow);
}

void DesktopPanels::ShowToast(const std::string& text) {
    Engine::SceneObject* root = EnsureRoot();
    if (toastObject_) Engine::SceneObject::Destroy(toastObject_.Get());
    auto* toast = MakeRect("Toast", root->transform(), {0.5f, 0}, {0.5f, 0}, {820, 150}, {0, 260});
    AddImage(toast, "toast_bg", true, false);
    auto* label = MakeRect("Text", toast, {0, 0}, {1, 1}, {-60, -24}, {0, 0});
    AddText(label, text, 40, Color::white());
    auto* group = toast->sceneObject()->Add<Engine::CanvasGroup>();
    group->SetBlocksRaycasts(false);  // a toast never takes a tap
    // Tells the callback which toast it was made for, as toastObject_ may point to a newer one by
    // then.
    Engine::Ref<Engine::SceneObject> made(toast->sceneObject());
    // The toast stays for 2 seconds and fades for 0.4, so it is gone after 2.4.
    Engine::Tweens::Fade(group, 0.0f, 0.4f)->SetDelay(kToastSeconds)->OnComplete([this, made] {
        if (!made) return;
        Engine::SceneObject::Destroy(made.Get());
        // When a newer toast is up its text must survive, so only the current toast clears it.
        if (toastObject_.Get() == made.Get()) toastText_.clear();
    });
    toastObject_ = toast->sceneObject();
    toastText_ = text;
}

void DesktopPanels::HideAnchored() {
    // A hide without a card sends no SettingUIOnHide.
    if (!anchored_) return;
    // Copied first because the reset below destroys the content; posted after it, so a handler
    // that opens the card again is not undone here.
    std::optional<Engine::HostMessage> onHide = anchored_->onHide;
    if (anchoredObject_) Engine::SceneObject::Destroy(anchoredObject_.Get());
    anchoredObject_ = nullptr;
    anchored_.reset();
    if (onHide) Engine::Host().Post(*onHide);
}

}  // namespace App
