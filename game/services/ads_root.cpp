/*
 * Offers a small set of ad operations in two layers. AdsRoot calls the current ad bridge directly,
 * while AdsReflection finds the same operations in a table keyed by class name and calls them
 * through std::function. A load-time hook fills the table entry that AdsReflection looks up, so a
 * call normally runs from AdsReflection through the table to AdsRoot and on to the bridge. Either
 * layer gives a neutral answer when its target is absent.
 */
#include "game/services/ads_root.h"

#include <map>

#include "engine/core/log.h"
#include "engine/core/runtime.h"
#include "engine/core/scene.h"
#include "engine/core/static_init.h"
#include "game/services/ads_manager.h"

namespace AdsMethod {
namespace {
using ZorbSDK::AdsManager;
}

// Uses instance() rather than Ensure(), so this class never creates a bridge. The pointer is
// fetched anew for each call instead of being stored.
void AdsRoot::InitAdsSDK() {
    if (AdsManager* a = AdsManager::instance()) a->Init();
}
bool AdsRoot::IsAvailableInterstitial() {
    AdsManager* a = AdsManager::instance();
    return a && a->IsAvailableInterstitial();
}
bool AdsRoot::IsAvailableReward() {
    AdsManager* a = AdsManager::instance();
    return a && a->IsAvailableRewardVideo();
}
void AdsRoot::ShowInterstitialAds() {
    if (AdsManager* a = AdsManager::instance()) a->ShowInterstitial(GetSceneName());
}
void AdsRoot::ShowRewardAds() {
    if (AdsManager* a = AdsManager::instance()) a->ShowRewardVideo(GetSceneName());
}
// The callback goes straight into the bridge's event. Added while there is no bridge, it is
// dropped rather than kept for a later one.
void AdsRoot::InterstitialCloseAddAction(const Action& cb) {
    if (AdsManager* a = AdsManager::instance()) a->onInterstitialClose.Add(cb);
}
void AdsRoot::InterstitialCloseRemoveAction(const Action& cb) {
    if (AdsManager* a = AdsManager::instance()) a->onInterstitialClose.Remove(cb);
}
void AdsRoot::RewardCompleteAddAction(const Action& cb) {
    if (AdsManager* a = AdsManager::instance()) a->onRewardComplete.Add(cb);
}
void AdsRoot::RewardCompleteRemoveAction(const Action& cb) {
    if (AdsManager* a = AdsManager::instance()) a->onRewardComplete.Remove(cb);
}
// Checks the runtime first and then the active scene, so a call made before either exists yields
// an empty tag.
std::string AdsRoot::GetSceneName() {
    Engine::Runtime* rt = Engine::Runtime::TryCurrent();
    Engine::Scene* scene = rt ? rt->scenes().activeScene() : nullptr;
    return scene ? scene->name() : "";
}

}  // namespace AdsMethod

namespace {

// Registration and lookup share this key. Classes registered under other names are stored, but the
// operations below never consult them.
constexpr const char* kAdsRootName = "AdsMethod.AdsRoot";

// The map is created on first use, so it exists when the load-time hook registers, whatever the
// order of static initialisation.
std::map<std::string, AdsReflection::Operations>& Classes() {
    static std::map<std::string, AdsReflection::Operations> classes;
    return classes;
}

// Looked up on each call, so Register and Unregister take effect from the next operation. The
// pointer refers into the map and must not be kept after its entry is erased.
const AdsReflection::Operations* Root() {
    auto it = Classes().find(kAdsRootName);
    return it == Classes().end() ? nullptr : &it->second;
}

// The operation `op` of the class registered as AdsRoot, or nullptr.
template <class F>
const F* Op(F AdsReflection::Operations::*op) {
    // An empty std::function tests false, so a missing class and a missing operation both give
    // nullptr. For example, getAppVersion is not set at load, and GetAppVersion then answers "".
    const AdsReflection::Operations* root = Root();
    return root && root->*op ? &(root->*op) : nullptr;
}

}  // namespace

ENGINE_ON_LOAD {
    using AdsMethod::AdsRoot;
    AdsReflection::Operations ops;
    ops.initAds = &AdsRoot::InitAdsSDK;
    ops.showInter = &AdsRoot::ShowInterstitialAds;
    ops.showReward = &AdsRoot::ShowRewardAds;
    ops.isAvailableInterstitial = &AdsRoot::IsAvailableInterstitial;
    ops.isAvailableReward = &AdsRoot::IsAvailableReward;
    ops.addInterstitialClose = &AdsRoot::InterstitialCloseAddAction;
    ops.removeInterstitialClose = &AdsRoot::InterstitialCloseRemoveAction;
    ops.addRewardComplete = &AdsRoot::RewardCompleteAddAction;
    ops.removeRewardComplete = &AdsRoot::RewardCompleteRemoveAction;
    AdsReflection::Register(kAdsRootName, std::move(ops));
}

// Replaces the whole entry and merges nothing. Registering the same name again with only showInter
// set leaves initAds empty, so InitAds then does nothing.
void AdsReflection::Register(const std::string& className, Operations operations) {
    Classes()[className] = std::move(operations);
}
void AdsReflection::Unregister(const std::string& className) {
    Classes().erase(className);
}
void AdsReflection::InitAds() {
    if (auto* f = Op(&Operations::initAds)) (*f)();
}
// The log line is written even when no operation was found, in which case it says "False".
bool AdsReflection::IsAvailableInterstitial() {
    auto* f = Op(&Operations::isAvailableInterstitial);
    const bool answer = f && (*f)();
    Engine::Log::Info("AdsReflection", Engine::Log::Cat("[isCanShow ----- ]", answer ? "True" : "False"));
    return answer;
}
bool AdsReflection::IsAvailableReward() {
    auto* f = Op(&Operations::isAvailableReward);
    return f && (*f)();
}
void AdsReflection::ShowInter() {
    if (auto* f = Op(&Operations::showInter)) (*f)();
}
void AdsReflection::ShowReward() {
    if (auto* f = Op(&Operations::showReward)) (*f)();
}
void AdsReflection::AddInterstitialCloseAction(const Action& cb) {
    if (auto* f = Op(&Operations::addInterstitialClose)) (*f)(cb);
}
// Hands the same delegate type down to the bridge event's Remove, so pass a callback that matches
// the one added.
void AdsReflection::RemoveInterstitialCloseAction(const Action& cb) {
    if (auto* f = Op(&Operations::removeInterstitialClose)) (*f)(cb);
}
void AdsReflection::AddRewardCompleteAction(const Action& cb) {
    if (auto* f = Op(&Operations::addRewardComplete)) (*f)(cb);
}
void AdsReflection::RemoveRewardCompleteAction(const Action& cb) {
    if (auto* f = Op(&Operations::removeRewardComplete)) (*f)(cb);
}
std::string AdsReflection::GetAppVersion() {
    auto* f = Op(&Operations::getAppVersion);
    return f ? (*f)() : "";
}
