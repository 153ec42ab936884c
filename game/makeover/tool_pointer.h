#pragma once
// ToolPointer: the one pointer every makeup tool reads, and the input guard it checks first.
//
// The pointer is the primary one: mouse button 0, or on a touch screen the first finger down
// (the engine folds that finger into button 0). Down / Up are true for exactly the one frame
// the change is seen; Held from the down frame up to, not including, the up frame.
//
// A tool's per-frame handler, as the game's tools use it:
//
//     if (!isReady || !ToolPointer::GuardOn()) return;           // a modal window is open
//     if (ToolPointer::PressAllowed()) { ...take the press... }  // down, and no HUD control under it
//     if (pressed && ToolPointer::Held()) { ...drag to ToolPointer::WorldPoint()... }
//     if (pressed && ToolPointer::Up()) { ...release... }
//
// Main thread only; reads the frame's input state, so the answers are stable for the frame.
#include "engine/core/vector.h"

namespace ToolPointer {

bool Down();  // went down this frame
bool Held();  // held this frame (includes the down frame, not the up frame)
bool Up();    // went up this frame

// Pointer position in screen pixels (bottom-left origin), z = 0.
Engine::Vector3 ScreenPoint();
// The pointer in world units through the main camera, with z = `z`. With no main camera the
// answer is `fallback` (a tool passes its own position, so it stays where it is).
Engine::Vector3 WorldPoint(float z = 0, Engine::Vector3 fallback = {});
// Whether a main camera exists to map the pointer (WorldPoint answers the fallback otherwise).
bool HasCamera();

// SettingUI::GetMouseButtonOnUse: true while no modal window is open.
bool GuardOn();
// SettingUI::IsPointerOverUIObject(): true when no HUD control is under the pointer, i.e. the
// tool may take the press (the name reads the other way round; this is its meaning).
bool NotOverHud();
// Down() && GuardOn() && NotOverHud(): a press the tool may take this frame.
bool PressAllowed();

}  // namespace ToolPointer
