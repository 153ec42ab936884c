/*
 * Runs the root of a story level through the engine's callbacks. Awake and OnEnable make it the
 * current level, and OnEnable also holds its atlas pages; Start then plays the music and begins
 * the step. OnDisable gives back what the visit took and clears the HUD. Apart from this cycle,
 * CombinePair answers from the merge tables without changing them.
 */
#include "game/story/story_level_stuff.h"

#include "game/core/sound_controller.h"
#include "engine/audio/audio_source.h"
#include "engine/core/scene_object.h"
#include "engine/ui/canvas.h"
#include "engine/ui/graphic.h"
#include "game/story/gaming_dialog.h"
#include "game/story/gaming_msg.h"
#include "game/story/gamming_ui.h"
#include "engine/audio/audio_clip.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_atlas.h"
#include "engine/serial/component_registry.h"

ENGINE_COMPONENT(StoryLevelStuff, "StoryLevelStuff")

void StoryLevelStuff::Describe(Engine::TypeBuilder<StoryLevelStuff>& t) {
    t.Base<JQV_Base>()
        .Field("levelIndex", &StoryLevelStuff::levelIndex)
        .Field("finishPic", &StoryLevelStuff::finishPic)
        .Field("levelFinishMsg", &StoryLevelStuff::levelFinishMsg)
        .Field("bgm", &StoryLevelStuff::bgm)
        .Field("itemsCombineArr", &StoryLevelStuff::itemsCombineArr)
        .Field("itemsCombineFinalArr", &StoryLevelStuff::itemsCombineFinalArr)
        .Field("itemsCombineFinalOncallArr", &StoryLevelStuff::itemsCombineFinalOncallArr)
        .Field("atlases", &StoryLevelStuff::atlases);
}

StoryLevelStuff::~StoryLevelStuff() {
    ReleaseArt();
}

void StoryLevelStuff::Awake() {
    // Set before the base call, which fires the Wait components, so they already find this level
    // as the current one.
    instance_ = Engine::Ref<StoryLevelStuff>(this);
    JQV_Base::Awake();
}

void StoryLevelStuff::CatchStrayTaps(Engine::SceneObject& root) {
    const Engine::Canvas* canvas = root.Get<Engine::Canvas>();
    if (!canvas || canvas->renderMode() != Engine::RenderMode::ScreenSpaceOverlay) return;
    if (root.Get<Engine::Graphic>()) return;
    root.Add<Engine::EmptyRaycast>();
}

void StoryLevelStuff::OnEnable() {
    HoldArt();
    // Never cleared on this object; a level counts as unopened again only by being replaced with a
    // fresh copy.
    opened_ = true;
    JQV_Base::OnEnable();
    instance_ = Engine::Ref<StoryLevelStuff>(this);
}

void StoryLevelStuff::OnDisable() {
    JQV_Base::OnDisable();
    ReleaseArt();
    // The clip is compared first, so that a different track started in the meantime keeps playing.
    if (SoundController* sound = SoundController::Ins())
        if (bgm && sound->bgmSource && sound->bgmSource->clip() == bgm) sound->StopBgm();
    PutAwayOverlays();
}

void StoryLevelStuff::PutAwayOverlays() {
    if (GamingDialogCtr* box = GamingDialogCtr::Ins()) box->EndConversation();
    if (GamingMsgCtr* msg = GamingMsgCtr::Ins()) msg->HideMsg();
    if (GammingUI* hud = GammingUI::Ins()) hud->PutAwayWin();
}

void StoryLevelStuff::HoldArt() {
    if (artHeld_) return;
    artHeld_ = true;
    // Decoded in the background, even in a headless run: the menu keeps the level covered until
    // the pixels are in (ArtLoading), so the frame that opens the level does not decode them.
    for (auto& atlas : atlases)
        if (atlas) atlas->HoldPagesAhead();
}

void StoryLevelStuff::ReleaseArt() {
    // The flag keeps holds and releases paired: a root that is hidden and then destroyed comes
    // here twice but releases its pages once.
    if (!artHeld_) return;
    artHeld_ = false;
    for (auto& atlas : atlases)
        if (atlas) atlas->ReleasePages();
}

bool StoryLevelStuff::ArtLoading() const {
    for (const auto& atlas : atlases)
        if (atlas && atlas->pagesLoading()) return true;
    return false;
}

void StoryLevelStuff::Start() {
    JQV_Base::Start();
    if (SoundController* sound = SoundController::Ins()) sound->PlayBgm(bgm);
    JQV_Start();
}

int StoryLevelStuff::CombinePair(const Engine::Sprite* a, const Engine::Sprite* b) const {
    if (!a || !b) return -1;
    auto firstPlace = [this](const Engine::Sprite* s) -> int {
        // Sprites are matched by address, so two separate sprite objects showing the same picture
        // count as different items.
        for (size_t i = 0; i < itemsCombineArr.size(); ++i)
            if (itemsCombineArr[i].get() == s) return static_cast<int>(i);
        return -1;
    };
    int pa = firstPlace(a);
    int pb = firstPlace(b);
    // The order of the two items does not matter: places 5 and 4 both halve to 2 and form pair 2,
    // while 5 and 6 halve to 2 and 3 and do not match. The tests for a negative place are needed
    // because -1 / 2 is 0 in C++, which would put a missing sprite in pair 0.
    if (pa < 0 || pb < 0 || pa / 2 != pb / 2) return -1;
    return pa / 2;
}
