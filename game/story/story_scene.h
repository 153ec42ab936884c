#pragma once
// The story mode's part of the game scene: the packaged story scene files, built into the
// game scene after its own objects (a broken or missing file is logged and the game goes on
// without it). Each is a scene in the engine's scene format.
//
// "Scenes/Story/Story": the story canvas — the story levels (one level root each, inactive
// until its menu icon wakes it), the story HUD, the dialogue box, the floating message, the
// story menu and the bottom bar with the story tab. The menu icons name their levels' roots,
// so a level and its icon live in the same file.
//
// Once built, a level keeper (story_level_keeper.h) holds every level's first state, so each
// opening of a level from the menu starts it afresh.
#include <string>
#include <vector>

namespace Engine {
class Scene;
}

namespace Story {

inline const std::vector<std::string> kStoryScenes = {"Scenes/Story/Story"};

// Main thread, while the splash is up: reads and parses the story scene files on the loading
// thread, so building them in the game scene's first frame only makes their objects. Once per
// game scene: the build takes what was read and reads anything else itself.
void ReadStoryScenesAhead();
// True once every read ReadStoryScenesAhead started has ended (and when none was started).
bool StoryScenesReadAhead();
// Main thread, once a frame while the splash waits: makes the objects of one story scene read
// ahead (the build then only copies them into the game scene), so that work has a frame of its
// own. True once nothing is left to read or make; false in the frame it made one.
bool PrepareStoryScenesAhead();

// Builds every story scene into `scene`; returns how many were built.
int AddStoryObjects(Engine::Scene& scene);

}  // namespace Story
