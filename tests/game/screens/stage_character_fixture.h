#pragma once
// A makeover stage for the screens' render tests: the main camera where the stage's view puts it
// (z -10, half height 9.6), the makeover controller over it, and a character made of one saturated
// green page. Only her sprite holds the page, so `page` expires once she is let go.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/render/camera.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "game/makeover/canvas_controller.h"

namespace ScreensRenderTesting {

struct StageCharacter {
    CanvasController* controller = nullptr;
    Engine::SceneObject* character = nullptr;
    std::weak_ptr<Engine::Texture2D> page;
};

// `name` at `at` (world units) on the stage; the caller makes her the controller's level.
inline StageCharacter PutCharacterOnStage(const std::string& name, Engine::Vector3 at) {
    StageCharacter stage;
    Engine::Camera* camera = Engine::Camera::main();
    EXPECT_TRUE(camera);
    if (!camera) return stage;
    camera->transform()->SetPosition({0, 0, -10});
    camera->SetOrthographicSize(9.6f);
    stage.controller = Engine::SceneObject::Create("CanvasController")->Add<CanvasController>();
    stage.controller->mainCamera = camera;
    stage.controller->curCharacterName = name;
    auto page = std::make_shared<Engine::Texture2D>(400, 600);
    page->SetPixels(std::vector<Engine::Color>(400 * 600, Engine::Color(0, 1, 0, 1)));
    page->Apply();
    stage.character = Engine::SceneObject::Create(name);
    stage.character->transform()->SetPosition(at);
    stage.character->Add<Engine::SpriteRenderer>()->SetSprite(Engine::Sprite::Create(page, name + "_0"));
    stage.page = page;
    return stage;
}

}  // namespace ScreensRenderTesting
