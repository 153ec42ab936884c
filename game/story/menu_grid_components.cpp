/*
 * Binds the level list to the grid's recycled cells, answers presses on them and loads their
 * pictures. Data runs one way: SetUpMenu() makes the models, the grid calls
 * UpdateCellViewsHolder() for a cell it shows, and that hands level and lock to CellBtn and the
 * picture name to ImageLoader. Both sides share the MenuController singleton: the unlocked level
 * is read at each binding, and `stoped` carries a stopped fling over to the press handling.
 */
#include "game/story/menu_grid_components.h"

#include <string_view>

#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/io/resources.h"
#include "engine/render/material.h"
#include "engine/render/sprite.h"
#include "engine/serial/component_registry.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/story/menu_controller.h"

ENGINE_COMPONENT(ZU::Grids::MenuGridAdapter, "MenuGridAdapter")
ENGINE_COMPONENT(CellBtn, "CellBtn")
ENGINE_COMPONENT(ContentTest, "ContentTest")
ENGINE_COMPONENT(ImageLoader, "ImageLoader")

ENGINE_ON_LOAD {
    Engine::MessageTable::Register("BtnPush", &CellBtn::BtnPush);
}

namespace {
constexpr const char* kModule = "Story";

// Without a controller the answer is 1, so only the first cell counts as unlocked.
int UnlockedLevel() {
    MenuController* menu = MenuController::Ins();
    return menu ? menu->unlockLevelIndex : 1;
}
}  // namespace

namespace ZU::Grids {

// ---- the cell ----

void MyGridItemViewsHolder::CollectViews() {
    // The paths are relative to the cell. UpdateCellViewsHolder() tests each pointer it uses, so a
    // template may lack one of those parts.
    backgroundImage = Find<Engine::Image>("BackgroundImage");
    cellBtn = Find<CellBtn>("CellButton");
    imageLoader = Find<ImageLoader>("Mask/Image");
    lockImg = Find<Engine::Image>("Lock");
    levelName = Find<Engine::Text>("LevelName");
    zhua1 = Find<Engine::Image>("zhua1");
    zhua2 = Find<Engine::Image>("zhua2");
}

// ---- the grid ----

void MenuGridAdapter::Describe(Engine::TypeBuilder<MenuGridAdapter>& t) {
    t.Base<Engine::RecyclingGridView>();
}

std::unique_ptr<Engine::CellViewsHolder> MenuGridAdapter::CreateViewsHolder() {
    return std::make_unique<MyGridItemViewsHolder>();
}

void MenuGridAdapter::SetUpMenu(int levelCount) {
    // Clearing comes first because RetrieveDataAndUpdate() numbers on from the current list size;
    // without it a second set-up would not start at level 1 again.
    ClearItems();
    if (!initialized()) Initialize();
    RetrieveDataAndUpdate(levelCount);
}

void MenuGridAdapter::RetrieveDataAndUpdate(int count) {
    std::vector<MyGridItemModel> models;
    // On an empty list a count of 3 gives levels 1, 2, 3; a further call with 2 appends 4 and 5.
    const int first = static_cast<int>(items().size()) + 1;
    for (int i = 0; i < count; ++i) {
        MyGridItemModel m;
        m.levelIndex = first + i;
        m.title = std::to_string(m.levelIndex);
        models.push_back(std::move(m));
    }
    OnDataRetrieved(std::move(models));
}

// Lock and paw are worked out anew at each binding, so a changed unlock level shows once the cell
// is bound again. With 3 unlocked, cells 0 and 1 get paw 1, cell 2 gets paw 2, and cell 3 is
// locked with none.
void MenuGridAdapter::UpdateCellViewsHolder(Engine::CellViewsHolder& base) {
    auto& cell = static_cast<MyGridItemViewsHolder&>(base);
    const int i = cell.itemIndex;
    if (i < 0 || i >= static_cast<int>(items().size())) return;
    MyGridItemModel& model = mutableItems()[static_cast<size_t>(i)];
    const int unlocked = UnlockedLevel();
    model.isLock = i >= unlocked;
    model.maozhua = model.isLock ? 0 : 1;
    // Must follow the line above, whose 1 it overrides. A match means i is below the unlocked
    // count, so a locked cell is never hit.
    if (i + 1 == unlocked) model.maozhua = 2;
    model.title = "Lv." + std::to_string(i + 1);
    model.levelName.clear();

    if (cell.cellBtn) {
        // The button starts the model's level while the caption shows i + 1; they agree as long as
        // the models stay in the order they were numbered.
        cell.cellBtn->cellLevelIndex = model.levelIndex;
        cell.cellBtn->isLock = model.isLock;
    }
    if (cell.lockImg) cell.lockImg->sceneObject()->SetActive(model.isLock);
    if (cell.levelName) cell.levelName->SetText(model.title);
    if (cell.imageLoader) cell.imageLoader->LoadLevelName(model.levelName, model.isLock);
    // A recycled cell may still show the paw of its previous level, so both go off before one is
    // chosen.
    if (cell.zhua1) cell.zhua1->sceneObject()->SetActive(false);
    if (cell.zhua2) cell.zhua2->sceneObject()->SetActive(false);
    if (model.maozhua == 2 && cell.zhua2) cell.zhua2->sceneObject()->SetActive(true);
    if (model.maozhua == 1 && cell.zhua1) cell.zhua1->sceneObject()->SetActive(true);
}

void MenuGridAdapter::StopMovement() {
    // The press that stops a fling only stops it: the cell under it must not start a level.
    if (velocity().Magnitude() > kFlingSpeed)
        if (MenuController* menu = MenuController::Ins()) menu->stoped = true;
    // The base call comes last, since the speed has to be read while the grid still moves.
    Engine::ListGridView<MyGridItemModel>::StopMovement();
}

void MenuGridAdapter::OnScrollPositionChanged(float normalizedY) {
    Engine::ListGridView<MyGridItemModel>::OnScrollPositionChanged(normalizedY);
    if (normalizedY >= 1 || normalizedY <= 0)
        if (MenuController* menu = MenuController::Ins(); menu && menu->stoped) menu->stoped = false;
}

}  // namespace ZU::Grids

// ---- CellBtn, ContentTest ----

void CellBtn::Describe(Engine::TypeBuilder<CellBtn>& t) {
    t.Base<Engine::Behaviour>()
        .Field("cellLevelIndex", &CellBtn::cellLevelIndex)
        .Field("isLock", &CellBtn::isLock);
}

void CellBtn::BtnPush() {
    // -1 is the value before the grid has bound the cell.
    if (cellLevelIndex < 0) return;
    MenuController* menu = MenuController::Ins();
    if (!menu) return;
    if (isLock) {
        // A locked press never reaches MenuStartLevel(), which would use up `stoped`, so the flag
        // is cleared this way.
        StartRoutine(menu->PushOther());
        return;
    }
    menu->MenuStartLevel(cellLevelIndex, false);
}

void ContentTest::Describe(Engine::TypeBuilder<ContentTest>& t) {
    t.Base<Engine::Behaviour>();
}

void ContentTest::OnPointerDown(Engine::PointerEventData&) {
    if (MenuController* menu = MenuController::Ins()) StartRoutine(menu->PushOther());
}

// ---- ImageLoader ----

void ImageLoader::Describe(Engine::TypeBuilder<ImageLoader>& t) {
    t.Base<Engine::Behaviour>().Field("image", &ImageLoader::image).Field("grayMat", &ImageLoader::grayMat);
}

// Checks the name part by part between slashes: "a/b" passes, while "a//b", "a/" and "a/../b"
// fail.
bool ImageLoader::IsPlainName(const std::string& name) {
    if (name.empty() || name.front() == '/' || name.find('\\') != std::string::npos ||
        name.find('\0') != std::string::npos || name.find(':') != std::string::npos)
        return false;
    std::string_view rest(name);
    while (true) {
        const size_t slash = rest.find('/');
        const std::string_view part = rest.substr(0, slash);
        // Tested before the end-of-name return, so the last part is checked too.
        if (part.empty() || part == "." || part == "..") return false;
        if (slash == std::string_view::npos) return true;
        rest.remove_prefix(slash + 1);
    }
}

void ImageLoader::LoadLevelName(const std::string& levelName, bool gray) {
    Engine::Image* img = image.Get();
    if (img) img->SetMaterial(gray ? grayMat : nullptr);
    // An earlier load must not finish later and put the old level's picture on a cell that has
    // been bound again.
    if (running_) StopRoutine(running_);
    running_ = {};
    if (!IsPlainName(levelName)) {
        if (!levelName.empty())
            Engine::Log::Warning(kModule,
                                 Engine::Log::Cat("ImageLoader: the picture name '", levelName,
                                                  "' is not a name inside ", kFolder, ": no picture"));
        if (img) {
            img->SetSprite(nullptr);
            img->SetEnabled(false);
        }
        return;
    }
    if (!sceneObject()->activeInHierarchy()) return;
    running_ = StartRoutine(Load(kFolder + levelName));
}

// The path is taken by value, so the routine owns it across the wait.
Engine::Routine ImageLoader::Load(std::string path) {
    auto request = Engine::Resources::LoadAsync<Engine::Sprite>(path);
    co_await request;
    running_ = {};
    // Looked up again after the wait, as the image may have been destroyed meanwhile.
    Engine::Image* img = image.Get();
    if (!img) co_return;
    std::shared_ptr<Engine::Sprite> sprite = request->asset();
    img->SetSprite(sprite);
    img->SetEnabled(sprite != nullptr);
}
