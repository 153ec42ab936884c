#pragma once
// ServiceScene: the platform services' objects of the game scene, made when the scene is built:
//   "PravicyPanel"   the privacy agreement (template "Prefabs/UI/PravicyPanel"), shown at start
//                    until the player agrees; its canvas stands above the identity check's, so
//                    the player agrees before typing any identity data
//   "GDPRDialog"     the GDPR consent dialog (template "Prefabs/UI/GDPRDialog"), hidden
//   "AntiAddictionMgr"  the identity check's manager, a canvas holding the identity panel
//                    ("Prefabs/UI/CertifictionPanel") and the age reminder
//                    ("Prefabs/UI/WarningPanel") when they are made
// A missing template is logged and the game goes on without that panel. Main thread only.
namespace Engine {
class SceneObject;
}

namespace ServiceScene {

inline constexpr const char* kPravicyPanelPrefab = "Prefabs/UI/PravicyPanel";
inline constexpr const char* kGDPRDialogPrefab = "Prefabs/UI/GDPRDialog";
inline constexpr const char* kCertifictionPrefab = "Prefabs/UI/CertifictionPanel";
inline constexpr const char* kWarningPrefab = "Prefabs/UI/WarningPanel";

void AddServiceObjects();

// The SDK's analytics sample scene, "AnalyticsSample" (template "Prefabs/UI/AnalyticsSample": one
// button per SDK call), registered with the running engine's scene manager. Nothing in the game
// loads it.
inline constexpr const char* kAnalyticsSampleScene = "AnalyticsSample";
inline constexpr const char* kAnalyticsSamplePrefab = "Prefabs/UI/AnalyticsSample";
void RegisterSampleScenes();

}  // namespace ServiceScene
