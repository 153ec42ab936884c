#pragma once
// CanvasController: runs a makeover. It loads a character from its bundle (ResMgr), builds the
// character object on stage under curLevelBase, binds its layers (globalLayer), restores the
// look of the levels already finished, then starts the tools of the current level one after
// another from their templates, records progress after each finished tool, and hands over to
// the makeover HUD at the end of a level. It also leaves the makeover (home screen) and zooms
// the stage (ResetCamera). A scene singleton: Ins() is the controller of the game scene.
//
// Main mode, one character:
//   LoadCharacter  -> bundle load behind the loading overlay -> character object built, plan
//   initialised, level clamped, layers bound, earlier levels restored, finish flags cleared by
//   level, level bar, decoration choices reset, stage hidden at scale 0.7, task chat opened
//   -> (the chat's end) StartGame -> tool runs -> OnFinishTool -> next tool (the HUD's next
//   button calls StartGame) ... -> the level's last tool -> zoom out to 0.8 -> the HUD ends the
//   level (or, while the style strip is still open, shows its next-level button).
//
// Saved keys: "makeup_progress" = "<character index>,<level index>" (SaveProgress);
// <character> + "_finished" = 1 at every main-mode load; the bare tool name ("KouHong") = 1 when
// that tool is finished; "SoundOn" / "MusicOn" are read at start-up.
//
// Tools: the template is "Tool/<name>" for a name of the closed vocabulary (makeover/
// tool_names.h) — looked up in that table, never built from the downloaded text. Its root must
// carry a ToolBase.
//
// Faults (each with an error line, never a crash or a hang):
//   - a bundle or description that cannot be had (ResMgr), a template that does not build, or
//     a tool without a template: the "ID_56" toast, the loading overlay closed, back to the
//     home screen (FailToHome);
//   - a level without tools: the level ends at once (main mode) / back home (DIY mode);
//   - a stored level past the plan whose last level her saved task scored (the game was
//     closed at the booth or before her photo was stored) reopens the booth in her finished
//     look (MakeoverLinks::OpenBooth), no chat, no level played;
//   - a stored level, tool or DIY index out of range is otherwise clamped; a "makeup_progress" that is
//     not "<int>,<int>" starts character 0 at level 0; a roster index outside the roster is
//     clamped (or, with an empty roster, nothing is loaded).
//
// Seams: the HUD, home screen, task chat, eye animation, stage background, ad rules,
// analytics and permissions go through MakeoverLinks
// (makeover/makeover_links.h). Without a task chat the stage is shown as soon as the
// character is built, so a character loaded at start-up is seen whole. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/core/screen_type.h"
#include "game/core/zu_single_mono.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/io/resources.h"
#include "engine/render/sprite_atlas.h"

namespace Engine {
class AudioClip;
class Camera;
class SceneObject;
class Transform;
template <class C>
class TypeBuilder;
}  // namespace Engine

class CharacterDescModel;
class TargetLayer;
struct CharResData;

class CanvasController : public ZuSingleMono<CanvasController> {
  public:
    static constexpr const char* progress_key = "makeup_progress";
    static constexpr const char* diyprogress_key = "diymakeup_progress";
    // A started character starts at once from then on, however she was started (the home
    // screen's lock badge and start button read it).
    static constexpr const char* startUnlocked_key_prefix = "home_char_unlock_";
    // The home carousel's chosen client (roster index) and its position (0..1).
    static constexpr const char* lastSelected_key = "last_sel";
    static constexpr const char* carouselScroll_key = "home_char_scroll_value";
    static constexpr float kStageScale = 0.7f;     // the stage while a character is loaded
    static constexpr float kLevelEndScale = 0.8f;  // the zoom-out at a level's end

    // ---- scene values ----
    std::shared_ptr<Engine::AudioClip> finishBGM;         // played when a tool is finished
    Engine::Ref<Engine::Camera> uiCamera, captureCamera;  // not used by the code
    Engine::Ref<Engine::Camera> mainCamera;               // the stage camera
    Engine::Ref<Engine::Transform> toolParent;            // parent of the running tool
    Engine::Ref<Engine::SceneObject> dotLineRect;         // template of the dotted outline
    Engine::Ref<Engine::Transform> uiCanvas;              // the UI canvas screens are made under
    Engine::Ref<Engine::SceneObject> RayMask;             // the input blocker shown while the stage zooms
    Engine::Ref<Engine::Transform> curLevelBase;          // the stage node the character hangs under

    // ---- state ----
    bool isDIY = false;
    std::shared_ptr<CharacterDescModel> charDescModel;  // never null; an empty model until the first load
    std::shared_ptr<TargetLayer> globalLayer;           // never null; lives as long as the controller
    Engine::Ref<Engine::Transform> curCharacterT;       // root of the character on stage
    Engine::Ref<Engine::SceneObject> curLevel;          // the main-mode character object
    Engine::Ref<Engine::SceneObject> curDIYLevel;       // the DIY-mode character object
    std::string curCharacterName;
    int curLevelIndex = 0;         // 0-based
    int curToolIndex = 0;          // within the level, 0-based
    int curDIYToolIndex = 0;       // index into level 0's tools
    int curCharacterIndex = 0;     // in the main roster
    int curDIYCharacterIndex = 0;  // in the DIY roster
    int curToolStepCount = 0;      // GetStepCount() of the running tool
    int lastToolIndex = 0;         // the HUD's
    std::vector<std::string> allPermissionArray{"android.permission.READ_PHONE_STATE"};
    int currentRequestPermissionStep = -1;  // not used

    CanvasController();
    ~CanvasController() override;

    // The name of the tool created last ("" before any).
    const std::string& lastToolName() const { return lastToolName_; }
    void SetLastToolName(std::string name) { lastToolName_ = std::move(name); }
    // The index in its level of the tool created last. A decoration step counts itself done as
    // it starts (curToolIndex moves on at once), so the step being played is this one.
    int startedToolIndex() const { return startedToolIndex_; }

    // DIY: level 0's tool at curDIYToolIndex; main: the tool of curLevelIndex at curToolIndex
    // clamped to the level. "" for an empty level.
    std::string CurToolName() const;
    // The main roster (ConfigMgr's roleAdConfigList).
    int GetCharCount() const;
    // The first roster character whose "<name>_end" reads 0; when all are completed,
    // curCharacterIndex + 1 inside the roster, else 0.
    int GetNextCharIndex() const;
    std::string GetNextCharName() const;

    // The start-up hook (StartupStep::CanvasControllerInit): sound, the HUD, the home screen,
    // the toast layer, the ad rules; then the start-up character, when one was asked for
    // (makeover/startup_character.h).
    void InitController();
    void InitSound();
    // The start-up character, loaded as a pick on the home screen loads her: a main-roster
    // character resumes her saved level; a DIY-roster one goes to the DIY mode.
    void LoadStartupCharacter(const std::string& name);

    void LoadCharacterFromIndex(int index);
    void LoadCharacter(const std::string& charName);
    void SaveProgress();
    // The character has been played ("<name>_finished") and starts without a video from now on.
    static void SetCharUnlocked(const std::string& charName);
    void StartGame();
    void OnFinishTool();
    void DestoryTool();
    // Stops what a step has moving — the tweens of the tools under toolParent (every object of
    // theirs), of the stage (curLevelBase) and of the dotted outline — without completing them,
    // and hides the input blocker a stopped stage zoom would have hidden. Every other tween
    // (the home screen's pulse, the chat, toasts, the HUD) keeps running.
    void KillStepTweens();
    // Shows the input blocker, tweens curLevelBase to (scale, scale, scale) and world position
    // `pos` over `duration` (both together), hides the blocker and calls `callback` when the
    // move ends; at once when the stage is there already.
    void ResetCamera(float scale, std::function<void()> callback, float duration, Engine::Vector3 pos);
    void OnNextLevel();
    void OnNextCharacter();
    void OnBackToMain();
    void LoadProgress();
    bool IsHaveNoPermission(int nidx) const;

    // The finished-look restore: SetLevelState for every tool of every level before
    // curLevelIndex, in plan order. SetLevelState puts one step's finished look on the
    // character (makeover/look_tables.h).
    void RestoreLayers();
    void SetLevelState(const std::string& toolName);

    // ---- DIY mode (canvas_controller_diy.cpp) ----
    // The DIY roster (ConfigMgr's roleDIYAdConfigList); DIY steps are level 0's tools.
    //   LoadDIYCharacterFromIndex  a fresh DIY game of that DIY character (the record becomes
    //                              its index alone); an index outside the roster is taken as 0
    //   LoadDIYProgress            resumes the record: its character with its finished steps
    //                              restored (DIYRestoreLayers) and the first unfinished step
    //                              started; an empty record starts DIY character 0; a record
    //                              that does not read, or names a character outside the roster
    //                              (a roster shortened by an update), starts DIY character 0
    //                              afresh and rewrites the record
    //   LoadDIYCharacter           the load itself (finished steps: nullopt for a fresh game)
    //   DIYSaveProgress            the record after the current step finished (isfirst false)
    //                              or for a fresh game (isfirst true); progress_record.h
    //   DeleteToolData             the current step open again (a style picked in DIY mode)
    // A DIY character whose plan has no steps goes back home (logged).
    int GetDIYCharCount() const;
    void LoadDIYCharacterFromIndex(int index);
    void LoadDIYProgress();
    void LoadDIYCharacter(const std::string& charName, std::optional<std::vector<int>> toolDoneIndexs);
    void DIYRestoreLayers(const std::vector<int>& toolDoneIndexs);
    void DIYSaveProgress(bool isfirst);
    void DeleteToolData(const std::string& toolName);
    void OnDIYCharacterLoaded(const CharResData& data, const std::optional<std::vector<int>>& toolDoneIndexs);

    // The load callbacks (public for the DIY mode, which shares the error route).
    void OnCharacterLoaded(const CharResData& data);
    void OnCharacterLoadFailed();
    // The fault route of a load or a tool: the "ID_56" toast, the overlay closed, home screen.
    void FailToHome(const std::string& why);
    // Every fault that sent the makeover home (FailToHome, a DIY plan without steps): the error
    // line is written and counted; the last one is kept (the autoplay stops on them).
    void NoteFailure(const std::string& why);
    int failureCount() const { return failureCount_; }
    const std::string& lastFailure() const { return lastFailure_; }

    // The character's levels are over (the photo booth): the tools' atlas need not stay.
    void LetGoOfToolsAtlas() { toolsAtlas_.reset(); }
    // Her makeover is over and only pictures of her are seen (the result screen): the character
    // object and her bundle's record go with their pages. Every way on loads a character anew
    // (next, DIY again, home); charDescModel and the indices stay for the result to read.
    void LetGoOfCharacter();

    void Awake() override;
    static void Describe(Engine::TypeBuilder<CanvasController>& t);

  private:
    void ClearFinishFlagsForLevel();
    // Destroys the tool, the character objects and everything else on the stage's parent.
    void ClearStage();
    void InstallDIYLinks();
    void KeepToolsAtlas();  // starts the background load of toolsAtlas_ once
    void KeepStudio();      // the stage's studio picture back for the character being loaded
    void LevelEnd();
    static void CloseScreen(Core::ScreenType type);
    std::string lastToolName_;
    int startedToolIndex_ = 0;
    // The tools' atlas, kept while the makeover runs: every level's tools show it, and each
    // level's end lets go of its tools, which would otherwise decode it again for the next.
    std::shared_ptr<Engine::ResourceRequest<Engine::SpriteAtlas>> toolsAtlas_;
    int failureCount_ = 0;
    std::string lastFailure_;
};
