#pragma once
// StartPage: the title screen the player sees from the first frame until the home screen
// opens (UIMgr::startPage; the home screen hides it). It is up before the language table has
// loaded, so its loading line stays empty until the table is ready and then takes the text
// of textKey in the language's font.
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/routine.h"

namespace Engine {
class Text;
template <class C>
class TypeBuilder;
}  // namespace Engine

class StartPage : public Engine::Behaviour {
public:
    Engine::Ref<Engine::Text> loadingText;
    std::string textKey = "ID_3110";

    void Start() override;
    static void Describe(Engine::TypeBuilder<StartPage>& t);

private:
    Engine::Routine FillWhenReady();
};
