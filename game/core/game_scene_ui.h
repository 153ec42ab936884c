#pragma once
// The game scene's camera, UI and sound objects (part of building the "Game" scene):
//   "GPLocalizeMgr"    the language table, unless the scene already has one
//   "Main Camera"      the orthographic main camera (tag MainCamera), stage units of 100 px
//   "Canvas"           the screen-space UI canvas, scaled from a 1080 x 1920 portrait reference
//                      (width and height matched half and half), with the start page as its
//                      first child, so every screen draws above it
//   "UIMgr"            the screen manager with its template table (Prefabs/UI/<screen type>)
//   "AudioManager"     the makeover's sound player; its music source "Bgm" holds the music loop
//   "SoundController"  the story's sound player with its six effects
// Missing content (a prefab, a sound) is logged and the object is made without it.
namespace Core {

void AddSceneUI();

}  // namespace Core
