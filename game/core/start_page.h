#pragma once
// StartPage: the title screen the player sees from the first frame until the home screen
// opens (UIMgr::startPage; the home screen hides it). It is up before the language table has
// loaded, so its loading line stays empty until the table is ready and then takes the text
// of textKey in the language's font.
//
// When the configuration files cannot be had from any source (no server, no cache, a damaged
// package) the start-up cannot go on: the page then shows its error panel with Retry and Quit.
// The language table may be one of the missing files, so the panel's words are built in (in
// the system language, English otherwise) rather than looked up.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Button;
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StartPage : public Engine::Behaviour {
  public:
    Engine::Ref<Engine::Text> loadingText;
    std::string textKey = "ID_3110";
    Engine::Ref<Engine::Transform> errorPanel;  // hidden (scale 0) until the configuration fails
    Engine::Ref<Engine::Text> errorMessage;
    Engine::Ref<Engine::Button> btnRetry;
    Engine::Ref<Engine::Text> retryLabel;
    Engine::Ref<Engine::Button> btnQuit;
    Engine::Ref<Engine::Text> quitLabel;

    void Awake() override;
    void Start() override;
    // The configuration could not be loaded: offer Retry and Quit.
    void ShowConfigError();
    static void Describe(Engine::TypeBuilder<StartPage>& t);

  private:
    Engine::Routine FillWhenReady();
    void OnRetry();
    void OnQuit();
};
