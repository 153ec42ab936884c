#pragma once
// The numbered level grid of the menu controller: levels 1 .. levelCount on the recycling grid
// view. Levels up to MenuController::unlockLevelIndex show a paw and start when pressed; the
// others show a lock and a grey picture. Set up only by MenuController::InitMenuController
// (a scene binding calls it).
//
// MenuGridAdapter (the grid, with its list of MyGridItemModel):
//   SetUpMenu(n)     a fresh list, the grid initialised (only here), then n models (level i,
//                    caption "i", grey) appended in one batch: the grid makes its cells.
//   filling cell i   u = unlockLevelIndex: locked when i >= u; paw 1 when unlocked, 2 for the
//                    highest unlocked level (i + 1 == u), none when locked; caption "Lv.<i+1>";
//                    the cell's button gets the level and the lock; the lock image only when
//                    locked; the picture "MenuIcons/<levelName>" (grey when locked).
//   a press stops a moving grid: faster than 300 px/s the controller's `stoped` is set, so the
//                    press that stopped a fling starts nothing; a slow drag leaves it.
//   scroll at either end (normalised position >= 1 or <= 0): `stoped` cleared.
// The cell template holds "BackgroundImage", "CellButton" (a Button with a CellBtn),
// "Mask/Image" (an Image with an ImageLoader), "Lock", "LevelName" (Text), "zhua1", "zhua2".
//
// CellBtn::BtnPush (the cell button's click; the message "BtnPush"): a cell without a level
//   does nothing; a locked cell clears `stoped` one frame later (MenuController::PushOther);
//   otherwise MenuController::MenuStartLevel(level, false) — which swallows the press while
//   `stoped` is set (and clears it).
// ContentTest (on the grid's content): a press clears `stoped` one frame later.
// ImageLoader::LoadLevelName(name, gray): the grey material or none, then the sprite
//   "MenuIcons/<name>" from the packaged resources, or none. Only a plain relative name is
//   looked up (no "..", ".", empty parts, backslashes or leading "/"); any other name, and the
//   empty name, show no picture, with a log line for a refused name. The picture's image is
//   drawn only while it has a sprite (no empty box).
// Main thread only.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/ui/event_handlers.h"
#include "engine/ui/recycling_grid_view.h"
#include "engine/ui/rect_transform.h"
#include "engine/ui/scroll_rect.h"

namespace Engine {
class Image;
class Material;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class CellBtn;
class ImageLoader;

namespace ZU::Grids {

struct MyGridItemModel {
    int levelIndex = 0;
    std::string title;
    bool isLock = false;
    int maozhua = 0;
    std::string levelName;
    Engine::Color color{0.5f, 0.5f, 0.5f, 1.0f};  // grey
};

class MyGridItemViewsHolder : public Engine::CellViewsHolder {
  public:
    Engine::Image* backgroundImage = nullptr;
    CellBtn* cellBtn = nullptr;
    ImageLoader* imageLoader = nullptr;
    Engine::Image* lockImg = nullptr;
    Engine::Text* levelName = nullptr;
    Engine::Image* zhua1 = nullptr;
    Engine::Image* zhua2 = nullptr;

    void CollectViews() override;
};

class MenuGridAdapter : public Engine::ListGridView<MyGridItemModel> {
  public:
    static constexpr float kFlingSpeed = 300.0f;

    void SetUpMenu(int levelCount);
    void StopMovement() override;
    void OnScrollPositionChanged(float normalizedY) override;

    void AddItemsAt(int index, std::vector<MyGridItemModel> list) { InsertItems(index, std::move(list)); }
    void RemoveItemsFrom(int index, int count) { RemoveItems(index, count); }
    void RetrieveDataAndUpdate(int count);
    // Appends the models (one batch): the grid makes or rebinds its cells.
    void OnDataRetrieved(std::vector<MyGridItemModel> models) { AppendItems(std::move(models)); }

    static void Describe(Engine::TypeBuilder<MenuGridAdapter>& t);

  protected:
    std::unique_ptr<Engine::CellViewsHolder> CreateViewsHolder() override;
    void UpdateCellViewsHolder(Engine::CellViewsHolder& cell) override;
};

}  // namespace ZU::Grids

class CellBtn : public Engine::Behaviour {
  public:
    int cellLevelIndex = -1;
    bool isLock = false;

    void BtnPush();
    static void Describe(Engine::TypeBuilder<CellBtn>& t);
};

class ContentTest : public Engine::Behaviour, public Engine::IPointerDownHandler {
  public:
    void OnPointerDown(Engine::PointerEventData& e) override;
    static void Describe(Engine::TypeBuilder<ContentTest>& t);
};

class ImageLoader : public Engine::Behaviour {
  public:
    static constexpr const char* kFolder = "MenuIcons/";

    Engine::Ref<Engine::Image> image;
    std::shared_ptr<Engine::Material> grayMat;

    void LoadLevelName(const std::string& levelName, bool gray);
    // Whether `name` may follow "MenuIcons/" (a plain relative name inside the folder).
    static bool IsPlainName(const std::string& name);
    static void Describe(Engine::TypeBuilder<ImageLoader>& t);

  private:
    Engine::Routine Load(std::string path);
    Engine::RoutineHandle running_;
};
