#pragma once
// ImageViewer: one gallery photo full-size, inside the gallery's template, with close, save to
// the album and share. Hidden by scale until a card is tapped (EGallery::OnImgCardClick with the
// texture and the photo's "file://" address), for as long as the viewer exists.
//
// Body size: on a screen taller than 2:1 the template's size times 0.8, else the template's
// (normalSize); a photo wider than 2:3 (height / width < 1.5) gets a square body as wide as the
// current one. The body scales 0 -> 1 in 0.3 s (out-back) to show and 1 -> 0 (in-back) to close,
// after which the picture is dropped. Save and share go to the host bridge (PluginMgr) with the
// path; a saved photo shows the "ID_125" toast and logs "save", a shared one "share", each with
// "num" (the character's place in the roster, -1 when absent) and "name" (from the file name).
// Main thread only.
#include <memory>
#include <string>

#include "engine/core/component.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Core {
class EventMsg;
}
namespace Engine {
class Button;
class RawImage;
class RectTransform;
class Texture2D;
class Tween;
template <class C>
class TypeBuilder;
}  // namespace Engine

namespace VivoZa::Scripts::UI::GalleryUI {

class ImageViewer : public Engine::Behaviour {
  public:
    static constexpr float kShowSeconds = 0.3f;
    static constexpr float kTallScreenAspect = 2.0f;
    static constexpr float kTallScreenScale = 0.8f;
    static constexpr float kPortraitAspect = 1.5f;

    Engine::Ref<Engine::RectTransform> bodyTrans;
    Engine::Ref<Engine::RawImage> rawImage;
    Engine::Ref<Engine::Button> btnClose;
    Engine::Ref<Engine::Button> btnSave;
    Engine::Ref<Engine::Button> btnShare;
    std::string photoLocalPath;  // the shown photo's address
    Engine::Vector2 normalSize;

    void OnInit();
    void OnImgCardClick(const Core::EventMsg& msg);
    void OnShow(std::shared_ptr<Engine::Texture2D> texture);
    void OnClose();
    void OnBtnSaveClick();
    void OnBtnShareClick();
    bool shown() const;

    static void Describe(Engine::TypeBuilder<ImageViewer>& t);

  private:
    // The photo's path on disk (the address without "file://").
    std::string LocalPath() const;
    void LogPhotoEvent(const std::string& eventName) const;
    Engine::Ref<Engine::Tween> scale_;
};

}  // namespace VivoZa::Scripts::UI::GalleryUI
