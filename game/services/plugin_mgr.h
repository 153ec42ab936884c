#pragma once
// Core::Mgrs::PluginMgr: the share and save-to-album bridge to the phone's host. A scene
// singleton on the object named "PluginMgr", which is where the host sends its answers:
//
//   SaveMedia(path, type, cb, owner)
//                              development log "SaveMedia Run,FilePath=<path>", analytics
//                              "ClickSave"; keeps cb as the one pending SaveSuccessCb (a newer
//                              call replaces it); host "saveToAlbum"("PluginMgr",
//                              "SaveMediaFinishCb", the application context, path, type as int)
//   ShareImage(path)           host "startShare" with the compact JSON
//                              {"app":"wechat","type":"image","path":<path>,"title":"title",
//                               "desc":"desc","content":"content"}
//   SaveMediaFinishCb(code)    host answer to the pending request, which it ends: "0" runs
//                              SaveSuccessCb once — a second "0" finds no request and runs
//                              nothing (one save is reported saved once) — and only while the
//                              request's owner (when given) still exists and is active (the
//                              screen that asked has not closed); anything else runs nothing
//   ShowAdByType()             host "showAdByType"(1, "ChaPing", 1, 1, ""): the host's own
//                              interstitial (ints and texts as they stand)
//   ShareImageCb()             development log "ShareImageCb"
//   ShareTargetCb(name)        non-empty: development log "PhotoShareTarget:<name>" and the
//                              analytics event "PhotoShareTarget" with "Name" = name
//
// Only paths of existing files inside `allowedFolder` (the gallery folder unless the scene sets
// another; when it cannot be had, only the existence check remains) are
// handed to the host; anything else is refused with a log line, so a stray path never reaches
// the album or a share sheet. Ensure() makes the "PluginMgr" object in the active scene when
// none has woken yet. Main thread only.
#include <functional>
#include <string>

#include "game/core/zu_single_mono.h"

namespace Engine {
template <class C>
class TypeBuilder;
}

namespace ZorbSDK {
enum class MediaType { Picture = 0, Video = 1 };
}

namespace Core::Mgrs {

class PluginMgr : public ZuSingleMono<PluginMgr> {
  public:
    static constexpr const char* ObjectName = "PluginMgr";

    std::function<void()> SaveSuccessCb;
    // When not "", the folder every handed-over path must lie in.
    std::string allowedFolder;

    // The woken instance, or a new "PluginMgr" object in the active scene.
    static PluginMgr* Ensure();

    // Both return false (and log) when the path is refused; true once the host was called.
    bool ShareImage(const std::string& imagePath);
    bool SaveMedia(const std::string& filePath, ZorbSDK::MediaType mediaType, std::function<void()> successCb,
                   const Engine::Component* owner = nullptr);

    void ShowAdByType();
    void SaveMediaFinishCb(const std::string& code);
    void ShareImageCb();
    void ShareTargetCb(const std::string& target);

    // The JSON ShareImage sends.
    static std::string ShareJson(const std::string& imagePath);

    void Awake() override;
    static void Describe(Engine::TypeBuilder<PluginMgr>& t);

  private:
    bool Allowed(const std::string& path) const;
    Engine::Ref<Engine::Component> saveOwner_;
    bool saveHasOwner_ = false;
};

}  // namespace Core::Mgrs
