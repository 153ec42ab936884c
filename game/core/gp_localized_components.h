#pragma once
// Components that localise a label or a picture placed in a screen. Each fills itself in once,
// when it starts. A label that starts before the language table is ready (a screen built while
// the table still comes from the asset server) waits for it: GPLocalizeMgr::OnInit fills it in
// then, unless something else has set its text meanwhile.
//
// GPLocalizedText      on a Text: font and text of `key` (GPLocalizeMgr::SetLocalizedText).
// GPLocalizedImage     on an Image: cnImg when the system language name contains "Chinese";
//                      otherwise enHdImg when holiday content is on (showHoliday 1) and it is
//                      set, else enImg. The image is then resized to the sprite's own size.
// GPLocalizedRawImage  the same on a RawImage with cnTex, enHdTex, enTex.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"

namespace Engine {
class Sprite;
class Text;
class Texture;
template <class C>
class TypeBuilder;
}  // namespace Engine

class GPLocalizedText : public Engine::Behaviour {
  public:
    std::string key;                     // scene value, e.g. "ID_56"
    Engine::Ref<Engine::Text> selfText;  // the label, found when the component starts

    // With the table ready: the label's text and font at once (Start sets them again).
    void Awake() override;
    void Start() override;
    static void Describe(Engine::TypeBuilder<GPLocalizedText>& t);
    // Fills in every label that started before the table was ready and still shows the text
    // it started with. Called by GPLocalizeMgr::OnInit.
    static void FillWaiting();

  private:
    std::string sceneText_;  // the label's text when it started, while it waits for the table
};

class GPLocalizedImage : public Engine::Behaviour {
  public:
    std::shared_ptr<Engine::Sprite> cnImg, enImg, enHdImg;  // scene values; enHdImg may be empty

    void Start() override;
    static void Describe(Engine::TypeBuilder<GPLocalizedImage>& t);
};

class GPLocalizedRawImage : public Engine::Behaviour {
  public:
    std::shared_ptr<Engine::Texture> cnTex, enTex, enHdTex;  // scene values; enHdTex may be empty

    void Start() override;
    static void Describe(Engine::TypeBuilder<GPLocalizedRawImage>& t);
};

namespace Core {
// The picture to show of a Chinese, an English and an English holiday variant (shared by the
// two picture components).
template <class T>
const std::shared_ptr<T>& ChooseLocalizedPicture(const std::string& systemLanguage, int showHoliday,
                                                 const std::shared_ptr<T>& cn, const std::shared_ptr<T>& en,
                                                 const std::shared_ptr<T>& enHd) {
    if (systemLanguage.find("Chinese") != std::string::npos) return cn;
    if (showHoliday == 1 && enHd) return enHd;
    return en;
}
}  // namespace Core
