#pragma once
// StoryLevelStuff: the root of one story level, a puzzle step on the level's top object. It
// holds what the rest of the story mode reads about the level: its number (from 1; icon 1 of
// the story menu is level 1), its music, the win panel's picture and message, and the merge
// tables of the item bar.
//
//   waking     Instance = this root (the root that woke or was activated last wins; never
//              cleared, so a level started again after another is current again), then the
//              step's own waking (reads its components, fires the Wait ones)
//   starting   the step's own start, then the story music plays `bgm`
//              (SoundController::PlayBgm), then JQV_Start(): a root always runs once it starts
//
// Leaving: when the root is hidden (the level left by any way), the story music stops when it
// is this level's track (the makeover's track comes back), and the dialogue box, the
// floating message and the win panel a level may have left up are put away (a win still
// waiting out its delay is recorded: GammingUI::PutAwayWin), so nothing of the level stays
// over the menu or the home screen. opened() says the level has been shown once: the level keeper
// (story_level_keeper.h) then renews it from its pristine copy when it is hidden.
//
// Taps: CatchStrayTaps(root) gives a level on a screen-space overlay canvas a transparent
// full-screen target behind its content (when the root has no graphic of its own), so every tap
// its own objects do not take stops at the level and nothing under the story — the home screen
// — hears it. The level keeper does it for every level of the story scene before the level
// wakes. A level on a world canvas hides the screens under it instead (story_world_canvas.h).
//
// Art: `atlases` are the atlases the level's art comes from. Their pages are held while the
// root is active (woken: HoldPages; hidden or destroyed: ReleasePages), so the art of a level
// on request is decoded only while the level is open. ArtLoading() says the pixels of a held
// page have not arrived yet: the menu keeps the level covered until they have.
//
// Merge tables: itemsCombineArr entries 2k and 2k + 1 form pair k; itemsCombineFinalArr[k]
// is the sprite of what pair k merges into; itemsCombineFinalOncallArr[k], when present and
// not empty, gets OnCall when pair k merges. A bar item's identity is its image's sprite, so
// the tables hold the very sprites the items show. Read by the bar items (item_container.h).
#include <memory>
#include <string>
#include <vector>

#include "game/core/jqv_base.h"
#include "engine/core/object.h"

namespace Engine {
class AudioClip;
class SceneObject;
class Sprite;
class SpriteAtlas;
}  // namespace Engine

class StoryLevelStuff : public JQV_Base {
  public:
    // The level root that woke last (nullptr before any, or once it is destroyed).
    static StoryLevelStuff* Instance() { return instance_.Get(); }

    int levelIndex = 1;
    std::shared_ptr<Engine::Sprite> finishPic;
    std::string levelFinishMsg;
    std::shared_ptr<Engine::AudioClip> bgm;
    std::vector<std::shared_ptr<Engine::Sprite>> itemsCombineArr;
    std::vector<std::shared_ptr<Engine::Sprite>> itemsCombineFinalArr;
    std::vector<Engine::Ref<JQV_Base>> itemsCombineFinalOncallArr;
    std::vector<std::shared_ptr<Engine::SpriteAtlas>> atlases;

    ~StoryLevelStuff() override;
    void Awake() override;
    // Activated again (a level played a second time): it is the current level once more.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;

    bool ArtLoading() const;
    bool opened() const { return opened_; }
    static void CatchStrayTaps(Engine::SceneObject& root);

    // The pair k that `a` and `b` form (their first places in itemsCombineArr, halved, agree);
    // -1 when either is missing from the table or they belong to different pairs.
    int CombinePair(const Engine::Sprite* a, const Engine::Sprite* b) const;

    static void Describe(Engine::TypeBuilder<StoryLevelStuff>& t);

  private:
    void HoldArt();
    void ReleaseArt();
    void PutAwayOverlays();
    bool artHeld_ = false;
    bool opened_ = false;
    static inline Engine::Ref<StoryLevelStuff> instance_;
};
