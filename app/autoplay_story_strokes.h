#pragma once
// Strokes for the plays of the story levels drawn on a world-space canvas seen by the main camera
// (the drawing and matching levels): a point of the level's canvas, in canvas units from its
// centre, or an object of the level is turned into a screen point through the main camera, as a
// finger on the screen would be read by the level, and a finger is pressed or dragged there
// through the engine's input feed.
#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/autoplay_story.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input_feed.h"
#include "engine/render/camera.h"

namespace AutoplayStoryStrokes {

// Where on the screen a point of the level's canvas is, or an object of the level; nothing while
// the level or the object is not shown or there is no main camera.
struct Spot {
    float x = 0, y = 0;
    std::string object;  // a path from the level's root; empty for a canvas point

    static Spot At(float cx, float cy) { return {cx, cy, {}}; }
    static Spot On(std::string path) { return {0, 0, std::move(path)}; }

    std::optional<Engine::Vector2> Screen(const std::string& root) const {
        Engine::SceneObject* level = Engine::SceneObject::Find(root);
        Engine::Camera* camera = Engine::Camera::main();
        if (!level || !level->activeInHierarchy() || !camera) return std::nullopt;
        Engine::Vector3 world;
        if (object.empty()) {
            world = level->transform()->TransformPoint({x, y, 0});
        } else {
            Engine::Transform* t = level->transform()->Find(object);
            if (!t || !t->sceneObject()->activeInHierarchy()) return std::nullopt;
            world = t->position();
        }
        Engine::Vector3 s = camera->WorldToScreenPoint(world);
        return Engine::Vector2{s.x, s.y};
    }
};

// A finger laid on the first spot, moved along the spots at an even speed over `frames` frames
// and lifted on the last. Waits until every spot is on the screen.
inline AutoplayStory::StoryPlay& DragThrough(AutoplayStory::StoryPlay& play, std::string what,
                                             std::string root, std::vector<Spot> spots, int frames) {
    struct Drag {
        int frame = -1;
        std::vector<Engine::Vector2> points;
        float length = 0;
    };
    auto drag = std::make_shared<Drag>();
    frames = std::max(frames, 1);
    return play.Step(std::move(what), [drag, root, spots, frames] {
        if (drag->frame < 0) {
            drag->points.clear();
            for (const Spot& spot : spots) {
                std::optional<Engine::Vector2> p = spot.Screen(root);
                if (!p) return false;  // the stage is not shown yet
                drag->points.push_back(*p);
            }
            if (drag->points.empty()) return true;
            drag->length = 0;
            for (size_t i = 1; i < drag->points.size(); ++i)
                drag->length += Engine::Vector2::Distance(drag->points[i - 1], drag->points[i]);
            drag->frame = 0;
            Engine::InputFeed::PointerDown(drag->points.front().x, drag->points.front().y);
            return false;
        }
        ++drag->frame;
        if (drag->frame < frames) {
            float want = drag->length * static_cast<float>(drag->frame) / static_cast<float>(frames);
            Engine::Vector2 at = drag->points.back();
            for (size_t i = 1; i < drag->points.size(); ++i) {
                float seg = Engine::Vector2::Distance(drag->points[i - 1], drag->points[i]);
                if (want <= seg) {
                    at = Engine::Vector2::LerpUnclamped(drag->points[i - 1], drag->points[i],
                                                        seg > 0 ? want / seg : 1.0f);
                    break;
                }
                want -= seg;
            }
            Engine::InputFeed::PointerMove(at.x, at.y);
            return false;
        }
        if (drag->frame == frames) {
            Engine::InputFeed::PointerMove(drag->points.back().x, drag->points.back().y);
            return false;
        }
        Engine::InputFeed::PointerUp(drag->points.back().x, drag->points.back().y);
        return true;
    });
}

// A tap on a spot: down in one frame, up in the next. Waits until the spot is on the screen.
inline AutoplayStory::StoryPlay& TapAt(AutoplayStory::StoryPlay& play, std::string what, std::string root,
                                       Spot spot) {
    auto at = std::make_shared<std::optional<Engine::Vector2>>();
    return play.Step(std::move(what), [at, root, spot] {
        if (*at) {
            Engine::InputFeed::PointerUp((*at)->x, (*at)->y);
            at->reset();
            return true;
        }
        if ((*at = spot.Screen(root))) Engine::InputFeed::PointerDown((*at)->x, (*at)->y);
        return false;
    });
}

}  // namespace AutoplayStoryStrokes
