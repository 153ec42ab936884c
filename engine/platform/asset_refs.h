#pragma once
// How "bundle-or-folder:name" asset refs in prefab and scene files find their assets.
//   Sprite  "Bundle:Atlas/sprite" -> sprite `sprite` of the atlas "Atlas" in the loaded bundle
//           "Bundle"; "Folder/Atlas:sprite" -> sprite `sprite` of the packaged atlas
//           "Folder/Atlas"; "Folder:image" -> a whole-image sprite of the packaged picture.
//   other   "Folder:name" -> the asset "name" of that type in the loaded bundle named "Folder",
//           else the packaged asset "Folder/name".
// Installed by the app at start-up (tests of single modules install their own resolvers).
namespace Engine {
void InstallDefaultAssetResolver();
}
