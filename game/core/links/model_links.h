#pragma once
// ModelLinks: what the task and grade models and the analytics hub read from the makeover
// controller and the asset loader, which live elsewhere (makeover/, core/). The controller installs its
// entries when it starts; the models call through the wrappers below, which keep working without them:
//   - isDIY absent: not DIY;
//   - curCharacterName, curToolName, lastToolName absent: "" (an empty tool name is never a
//     scored tool, so no pick is scored);
//   - curLevelIndex absent: 0;
//   - isDecorationStrip absent: false (the open style strip is not a decoration strip);
//   - loadCharTaskMatch absent: logged, and the character is taken to have no match lists.
// An exception thrown by an installed entry is logged and the absent answer is used.
// Main thread only.
#include <functional>
#include <string>
#include <vector>

#include "game/core/task_config_models.h"

class ModelLinks {
  public:
    using MatchList = std::vector<VivoZa::Scripts::Model::TaskMatchItemConfigData>;
    using MatchListCallback = std::function<void(const MatchList& taskMatchItemData)>;

    struct Hooks {
        std::function<bool()> isDIY;                    // CanvasController: DIY mode is on
        std::function<std::string()> curCharacterName;  // CanvasController::curCharacterName
        std::function<int()> curLevelIndex;             // CanvasController::curLevelIndex
        std::function<std::string()> curToolName;       // CanvasController::CurToolName
        std::function<std::string()> lastToolName;      // CanvasController::lastToolName
        std::function<bool()> isDecorationStrip;        // ToolSelectPanel::isZhuangShi
        // ResMgr::LoadChar(name, ...): hands the loaded record's taskMatchItemData to the
        // callback (once, on the main thread).
        std::function<void(const std::string& name, MatchListCallback done)> loadCharTaskMatch;
    };
    static Hooks& hooks();
    static void ResetForTests();

    static bool IsDIY();
    static std::string CurCharacterName();
    static int CurLevelIndex();
    static std::string CurToolName();
    static std::string LastToolName();
    static bool IsDecorationStrip();
    static void LoadCharTaskMatch(const std::string& name, MatchListCallback done);
};
