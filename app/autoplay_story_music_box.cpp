// The autoplay's play of story level 1, "The Music Box": the grandmother's story, both halves
// of the key found (the bow on the rug, the shaft in the drawer), the moon in the window and
// the note by the photo, the halves merged in the bar, the key used on the box, the dancer
// tapped and the closing conversation.
#include "app/autoplay_story.h"
#include "engine/core/scene_object.h"

namespace {

constexpr const char* kRoom = "Level01_MusicBox/Room";

std::string In(const std::string& path) {
    return std::string(kRoom) + "/" + path;
}

const AutoplayStory::Registrar kPlay("Level01_MusicBox", [](AutoplayStory::StoryPlay& play,
                                                            Engine::App& app) {
    play.TapThroughDialogue("the grandmother's story", &app, "story_level1_dialogue")
        .TapObject("the key's bow on the rug", In("KeyBow"))
        .WaitForBar("the bow in the bar", 1)
        .TapObject("the window", In("Window"))
        .TapObject("the photo", In("Frame"))
        .WaitSeconds(1.0f)
        .Screenshot(app, "story_level1_found")
        .TapObject("the drawer", In("Dresser/Drawer"))
        .WaitForBar("the shaft in the bar", 2)
        .WaitSeconds(0.5f)
        .DragToObject("the shaft onto the bow", 1, "StoryCanvas/HUD/Main/Banner/Slots/Slot0")
        .WaitForBar("one whole key", 1)
        .WaitSeconds(0.8f)
        .Screenshot(app, "story_level1_key")
        .DragToObject("the key onto the music box", 0, In("Box"))
        .WaitUntil("the box open",
                   [] {
                       Engine::SceneObject* open = Engine::SceneObject::Find(In("BoxOpen"));
                       return open && open->activeInHierarchy();
                   })
        .WaitSeconds(1.2f)
        .Screenshot(app, "story_level1_open")
        .TapObject("the dancer", In("BoxOpen/Dancer"))
        .TapThroughDialogue("the closing conversation");
});

}  // namespace
