/*
 * Passes share, save and ad requests to the host activity and takes the answers back as messages
 * to named methods. ShareImage and SaveMedia let a path through only after Allowed accepts it.
 * SaveMedia then keeps the callback and its owner until SaveMediaFinishCb arrives, with room for
 * one waiting save. The answer methods are registered by name at load and allowed in Awake, so
 * both places must list the same names.
 */
#include "game/services/plugin_mgr.h"

#include <vector>

#include "game/core/fun.h"
#include "game/core/game_root.h"
#include "engine/core/log.h"
#include "engine/core/messages.h"
#include "engine/core/scene_object.h"
#include "engine/host/host_bridge.h"
#include "engine/io/file_system.h"
#include "engine/io/json.h"
#include "engine/io/paths.h"
#include "engine/serial/component_registry.h"
#include "game/core/links/makeover_links.h"

ENGINE_COMPONENT(Core::Mgrs::PluginMgr, "PluginMgr")

ENGINE_ON_LOAD {
    // This name is also written out in Awake and in the arguments of "saveToAlbum"; a rename has
    // to change all of them.
    Engine::MessageTable::Register("SaveMediaFinishCb", &Core::Mgrs::PluginMgr::SaveMediaFinishCb);
    Engine::MessageTable::Register("ShareImageCb", &Core::Mgrs::PluginMgr::ShareImageCb);
    Engine::MessageTable::Register("ShareTargetCb", &Core::Mgrs::PluginMgr::ShareTargetCb);
}

namespace Core::Mgrs {

void PluginMgr::Describe(Engine::TypeBuilder<PluginMgr>& t) {
    t.Base<Engine::Behaviour>().Field("allowedFolder", &PluginMgr::allowedFolder);
}

void PluginMgr::Awake() {
    ZuSingleMono<PluginMgr>::Awake();
    // Messages are allowed for ObjectName, the name Ensure gives the object it creates and
    // SaveMedia sends as the address for the answer.
    Engine::Host().AllowMessage(ObjectName, "SaveMediaFinishCb");
    Engine::Host().AllowMessage(ObjectName, "ShareImageCb");
    Engine::Host().AllowMessage(ObjectName, "ShareTargetCb");
    // Photos only ever come from the gallery; a scene may name another folder.
    if (allowedFolder.empty()) allowedFolder = GameRoot::GetFolderInPersist("gallery").value_or("");
}

// Reuses the existing component, or creates an object to carry one. The result is null when the
// object cannot be created, so callers must check it.
PluginMgr* PluginMgr::Ensure() {
    if (PluginMgr* existing = Ins()) return existing;
    Engine::SceneObject* object = Engine::SceneObject::Create(ObjectName);
    return object ? object->Add<PluginMgr>() : nullptr;
}

// An empty path is refused silently, the other refusals are logged. The folder is tested before
// the disk is asked about the file.
bool PluginMgr::Allowed(const std::string& path) const {
    if (path.empty()) return false;
    if (!allowedFolder.empty() && !Engine::Paths::IsInside(path, allowedFolder)) {
        Engine::Log::Error("PluginMgr",
                           Engine::Log::Cat("refused '", path, "': it lies outside '", allowedFolder, "'"));
        return false;
    }
    if (!Engine::FileSystem::IsFile(path)) {
        Engine::Log::Error("PluginMgr", Engine::Log::Cat("refused '", path, "': no such file"));
        return false;
    }
    return true;
}

std::string PluginMgr::ShareJson(const std::string& imagePath) {
    // The fields stay in this order; only the path needs quoting.
    std::string out = "{\"app\":\"wechat\",\"type\":\"image\",\"path\":";
    // Dump adds the surrounding quotes itself and escapes quotes and backslashes inside the path,
    // which is why the text before it ends at the colon.
    out += Engine::Json::Dump(Engine::Json::Value(imagePath));
    out += ",\"title\":\"title\",\"desc\":\"desc\",\"content\":\"content\"}";
    return out;
}

bool PluginMgr::ShareImage(const std::string& imagePath) {
    if (!Allowed(imagePath)) return false;
    const std::string json = ShareJson(imagePath);
    Fun::Log(json);
    Engine::Host().Call({Engine::HostTarget::Activity, "startShare", {json}});
    // True means the request was handed to the host, not that the image was shared.
    return true;
}

// A refused path returns false and leaves an earlier waiting save untouched. An accepted one
// replaces the waiting callback and owner. The callback runs only if the host later answers "0".
bool PluginMgr::SaveMedia(const std::string& filePath, ZorbSDK::MediaType mediaType,
                          std::function<void()> successCb, const Engine::Component* owner) {
    if (!Allowed(filePath)) return false;
    Fun::Log(Engine::Log::Cat("SaveMedia Run,FilePath=", filePath));
    MakeoverLinks::LogCustomEvent("ClickSave", {});
    // Stored before the host is called, so an answer that comes during the call already finds it.
    SaveSuccessCb = std::move(successCb);
    saveOwner_ = const_cast<Engine::Component*>(owner);
    // Tells a save without an owner from one whose owner has since been destroyed; both would
    // leave saveOwner_ empty.
    saveHasOwner_ = owner != nullptr;
    Engine::Host().Call({Engine::HostTarget::Activity,
                         "saveToAlbum",
                         {std::string(ObjectName), std::string("SaveMediaFinishCb"),
                          Engine::HostHandle{"context"}, filePath, static_cast<int32_t>(mediaType)}});
    return true;
}

void PluginMgr::SaveMediaFinishCb(const std::string& code) {
    // The answer ends the request either way: a repeated or late answer finds nothing to run.
    std::function<void()> done = std::move(SaveSuccessCb);
    // A moved-from std::function has an unspecified state, so it is cleared explicitly. Doing this
    // before done() runs also lets the callback start a new save without losing it.
    SaveSuccessCb = nullptr;
    // Worked out before the fields below are cleared. An owner that still exists but is inactive
    // in the hierarchy counts as gone too.
    const bool ownerGone = saveHasOwner_ && (!saveOwner_ || !saveOwner_->sceneObject() ||
                                             !saveOwner_->sceneObject()->activeInHierarchy());
    saveOwner_ = nullptr;
    saveHasOwner_ = false;
    // Any code other than "0" ends the request without running the callback or logging.
    if (code != "0" || !done) return;
    if (ownerGone) {
        Engine::Log::Info("PluginMgr", "the photo was saved after its screen closed; nothing more to do");
        return;
    }
    // A std::exception from the callback is logged here and does not reach the code that delivered
    // the message.
    try {
        done();
    } catch (const std::exception& e) {
        Engine::Log::Error("PluginMgr", Engine::Log::Cat("save callback failed: ", e.what()));
    }
}

void PluginMgr::ShowAdByType() {
    // The types are written out so that each value enters the list as a 32-bit integer or a
    // string.
    Engine::Host().Call({Engine::HostTarget::Activity,
                         "showAdByType",
                         {int32_t{1}, std::string("ChaPing"), int32_t{1}, int32_t{1}, std::string()}});
}

void PluginMgr::ShareImageCb() {
    Fun::Log("ShareImageCb");
}

void PluginMgr::ShareTargetCb(const std::string& target) {
    // An empty target is neither logged nor reported as an event.
    if (target.empty()) return;
    Fun::Log(Engine::Log::Cat("PhotoShareTarget:", target));
    MakeoverLinks::LogCustomEvent("PhotoShareTarget", {{"Name", target}});
}

}  // namespace Core::Mgrs
