#pragma once
// TextureInventory: every live texture and render target with the memory it holds, to find art
// a screen keeps while nothing shows it. A software renderer keeps its texture storage in the
// process, so the GPU share counts in the resident set as much as the CPU copies do.
//
// Textures enter the inventory when made and leave it when destroyed (any thread). A snapshot
// reads each texture's state: take it on the main thread while no other thread makes or changes
// textures (a headless run between frames, once background loads have landed).
#include <cstddef>
#include <string>
#include <vector>

namespace Engine {

class RenderTexture;
class Texture2D;

struct TextureEntry {
    std::string kind;  // "Texture2D" or "RenderTexture"
    std::string name;
    int width = 0;
    int height = 0;
    // The GPU image as the driver stores it (three-channel images padded to four, the mipmap
    // chain, a render target's depth and stencil), 0 while there is none.
    size_t gpuBytes = 0;
    size_t cpuBytes = 0;   // the CPU copy of the pixels
    size_t fileBytes = 0;  // a texture on request: its undecoded file
    int holds = -1;        // a texture on request: its holds; -1 for any other texture
    size_t totalBytes() const { return gpuBytes + cpuBytes + fileBytes; }
};

namespace TextureInventory {

// Every live texture, biggest first (ties by name).
std::vector<TextureEntry> Snapshot();
// The sum of totalBytes() over `entries`.
size_t TotalBytes(const std::vector<TextureEntry>& entries);
// A line for the totals, then one line for each of the `top` biggest of `entries` (in any order) (name, size,
// kind, GPU / CPU / file megabytes, holds); entries of the same name, kind and size are counted as one line
// ("x3").
std::string Describe(std::vector<TextureEntry> entries, size_t top);

// The textures' own bookkeeping: made, destroyed, and the file a texture on request keeps.
void Add(const Texture2D* texture);
void Add(const RenderTexture* texture);
void Remove(const Texture2D* texture);
void Remove(const RenderTexture* texture);
void NoteRequestFile(const Texture2D* texture, size_t bytes);

}  // namespace TextureInventory
}  // namespace Engine
