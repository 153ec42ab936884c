// The autoplay's play of story level 2, "The Garden": the grandmother's memory, the cat sent off
// the bench and the seeds found under it, the watering can from the shed, water from the well
// (the pump flies the bucket in), the can filled by merging, the seeds sown, the bed watered by
// dragging the can across it (it is used while dragged) and the closing conversation.
#include "app/autoplay_story.h"
#include "engine/core/scene_object.h"

namespace {

constexpr const char* kGarden = "Level02_Garden/Garden";

std::string In(const std::string& path) {
    return std::string(kGarden) + "/" + path;
}

bool Shown(const std::string& path) {
    Engine::SceneObject* o = Engine::SceneObject::Find(path);
    return o && o->activeInHierarchy();
}

const AutoplayStory::Registrar kPlay("Level02_Garden", [](AutoplayStory::StoryPlay& play, Engine::App& app) {
    play.TapThroughDialogue("the grandmother's memory", &app, "story_level2_dialogue")
        .TapObject("the cat on the bench", In("Cat"))
        .WaitSeconds(0.8f)
        .TapObject("the seeds", In("Seeds"))
        .WaitForBar("the seeds in the bar", 1)
        .TapObject("the shed door", In("Shed/Door"))
        .WaitForBar("the can in the bar", 2)
        .TapObject("the pump", In("Well/Handle"))
        .WaitForBar("the bucket in the bar", 3)
        .WaitSeconds(0.5f)
        .Screenshot(app, "story_level2_found")
        .DragToObject("the bucket onto the can", 2, "StoryCanvas/HUD/Main/Banner/Slots/Slot1")
        .WaitForBar("a full can", 2)
        .DragToObject("the seeds onto the bed", 0, In("Bed"))
        .WaitUntil("the seeds sown", [] { return Shown(In("BedSown")); })
        .WaitForBar("only the can left", 1)
        .WaitSeconds(0.8f)
        .Screenshot(app, "story_level2_sown")
        .DragToObject("the can across the bed", 0, In("BedSown"))
        .WaitUntil("the roses", [] { return Shown(In("Flowers")); })
        .WaitSeconds(1.0f)
        .Screenshot(app, "story_level2_bloom")
        .TapThroughDialogue("the closing conversation");
});

}  // namespace
