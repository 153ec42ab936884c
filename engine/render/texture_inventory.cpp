/*
 * Keeps a process-wide registry of live Texture2D and RenderTexture objects and turns it into a
 * memory report. Add and Remove maintain bare pointers under one mutex, and NoteRequestFile
 * attaches the size of a kept file to its texture. Snapshot reads each registered object under
 * that mutex into plain entries, which TotalBytes sums and the public Describe formats as text.
 * The registry owns nothing, so a texture has to be removed before it is destroyed. GPU sizes are
 * computed from dimensions and formats, not asked of the driver.
 */
#include "engine/render/texture_inventory.h"

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "engine/render/render_texture.h"
#include "engine/render/texture2d.h"

namespace Engine::TextureInventory {
namespace {

struct Registry {
    // Guards both containers. Textures can be built on worker threads (Texture2D::FromImage), so
    // registration is not confined to the main thread.
    std::mutex mutex;
    std::unordered_map<const Texture2D*, size_t> textures;  // -> the bytes of a file on request
    std::unordered_set<const RenderTexture*> targets;
};

// Never destroyed: textures held by statics leave it during the program's teardown.
Registry& Live() {
    // A function-local static is initialised once even when several threads arrive together, so
    // the first Add needs no setup call before it.
    static auto* registry = new Registry();
    return *registry;
}

// Widens before multiplying, so the product is not computed in int; a negative side counts as 0.
size_t PixelCount(int width, int height) {
    return static_cast<size_t>(std::max(width, 0)) * static_cast<size_t>(std::max(height, 0));
}

TextureEntry Describe(const Texture2D& texture, size_t fileBytes) {
    TextureEntry entry{"Texture2D", texture.name(), texture.width(), texture.height()};
    // Without storage of the current size the GPU share keeps its default, even though width and
    // height are already known.
    if (texture.hasGpuStorage()) {
        // Drivers keep three-channel images padded to four bytes a texel.
        const int texelBytes = texture.format() == TextureFormat::RGB24 ? 4 : BytesPerPixel(texture.format());
        const size_t bytes = PixelCount(texture.width(), texture.height()) * static_cast<size_t>(texelBytes);
        // Each mip level has a quarter of the texels of the one above, and 1/4 + 1/16 + ...
        // approaches 1/3. A 1024 x 1024 RGB24 texture counts 4,194,304 bytes, or 5,592,405 with
        // mipmaps.
        entry.gpuBytes = texture.hasMipmaps() ? bytes + bytes / 3 : bytes;
    }
    entry.cpuBytes = texture.rawData().size();
    // For an ordinary texture holds keeps its default; the report prints a hold count only when it
    // is 0 or more, so 0 still shows as a file nobody holds.
    if (texture.isOnRequest()) {
        entry.fileBytes = fileBytes;
        entry.holds = texture.holdCount();
    }
    return entry;
}

TextureEntry Describe(const RenderTexture& target) {
    TextureEntry entry{"RenderTexture", target.name(), target.width(), target.height()};
    if (!target.IsCreated()) return entry;
    const size_t pixels = PixelCount(target.width(), target.height());
    entry.gpuBytes = pixels * (target.format() == RenderTextureFormat::R8 ? 1 : 4);
    // Depth alone counts 2 bytes a pixel, depth with stencil 4. A 100 x 100 target with stencil
    // and a 4-byte colour format comes to 40,000 + 40,000 bytes.
    if (target.depth() > 0) entry.gpuBytes += pixels * (target.hasStencil() ? 4 : 2);
    return entry;
}

double Megabytes(size_t bytes) {
    return static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// Compares every figure a report line prints, so that one line can stand for the whole group.
bool Alike(const TextureEntry& a, const TextureEntry& b) {
    return a.kind == b.kind && a.name == b.name && a.width == b.width && a.height == b.height &&
           a.gpuBytes == b.gpuBytes && a.cpuBytes == b.cpuBytes && a.fileBytes == b.fileBytes &&
           a.holds == b.holds;
}

void SortBiggestFirst(std::vector<TextureEntry>& entries) {
    std::sort(entries.begin(), entries.end(), [](const TextureEntry& a, const TextureEntry& b) {
        // The totals are swapped between the two sides to sort them descending, while name, kind
        // and size stay ascending and settle ties that would otherwise follow hash order.
        return std::make_tuple(b.totalBytes(), a.name, a.kind, a.width, a.height) <
               std::make_tuple(a.totalBytes(), b.name, b.kind, b.width, b.height);
    });
}

}  // namespace

void Add(const Texture2D* texture) {
    Registry& registry = Live();
    std::lock_guard lock(registry.mutex);
    // emplace leaves an existing entry alone, so adding a texture again does not reset file bytes
    // already noted.
    registry.textures.emplace(texture, 0);
}

void Add(const RenderTexture* texture) {
    Registry& registry = Live();
    std::lock_guard lock(registry.mutex);
    registry.targets.insert(texture);
}

void Remove(const Texture2D* texture) {
    Registry& registry = Live();
    std::lock_guard lock(registry.mutex);
    // Erasing a pointer that is not registered does nothing. A Remove from another thread waits
    // for a running Snapshot, which is still dereferencing the pointers.
    registry.textures.erase(texture);
}

void Remove(const RenderTexture* texture) {
    Registry& registry = Live();
    std::lock_guard lock(registry.mutex);
    registry.targets.erase(texture);
}

void NoteRequestFile(const Texture2D* texture, size_t bytes) {
    Registry& registry = Live();
    std::lock_guard lock(registry.mutex);
    // Overwrites an earlier size, and registers the texture if it was not there yet.
    registry.textures[texture] = bytes;
}

std::vector<TextureEntry> Snapshot() {
    Registry& registry = Live();
    std::vector<TextureEntry> entries;
    {
        std::lock_guard lock(registry.mutex);
        entries.reserve(registry.textures.size() + registry.targets.size());
        for (const auto& [texture, fileBytes] : registry.textures)
            entries.push_back(Describe(*texture, fileBytes));
        for (const RenderTexture* target : registry.targets) entries.push_back(Describe(*target));
    }
    // Sorting needs only the finished entries, so it happens after the lock is released.
    SortBiggestFirst(entries);
    return entries;
}

size_t TotalBytes(const std::vector<TextureEntry>& entries) {
    size_t total = 0;
    for (const TextureEntry& entry : entries) total += entry.totalBytes();
    return total;
}

// Takes the entries by value because it sorts them. The heading totals cover all entries,
// including those that `top` keeps out of the list.
std::string Describe(std::vector<TextureEntry> entries, size_t top) {
    SortBiggestFirst(entries);
    size_t gpu = 0, cpu = 0, file = 0;
    for (const TextureEntry& entry : entries) {
        gpu += entry.gpuBytes;
        cpu += entry.cpuBytes;
        file += entry.fileBytes;
    }
    char line[512];
    std::snprintf(line, sizeof line, "%zu textures, %.1f MB: GPU %.1f, CPU %.1f, files %.1f\n",
                  entries.size(), Megabytes(gpu + cpu + file), Megabytes(gpu), Megabytes(cpu),
                  Megabytes(file));
    std::string text = line;
    size_t shown = 0;
    // `shown` counts printed lines while `i` counts entries. With five entries, the first three
    // alike, and top = 2, the first line covers entries 0 to 2 as x3, the second covers entry 3,
    // and entry 4 is not listed.
    for (size_t i = 0; i < entries.size() && shown < top; ++shown) {
        const TextureEntry& entry = entries[i];
        size_t same = 1;
        while (i + same < entries.size() && Alike(entry, entries[i + same])) ++same;
        std::string holds = entry.holds >= 0 ? " holds " + std::to_string(entry.holds) : "";
        std::string count = same > 1 ? " x" + std::to_string(same) : "";
        // The leading MB figure is for the whole group, but the GPU, CPU and file figures are for
        // one texture: three alike of 4 MB show 12.0 in front and x3 at the end.
        std::snprintf(line, sizeof line, "  %7.1f MB  %-32s %5dx%-5d %-13s GPU %.1f CPU %.1f file %.1f%s%s\n",
                      Megabytes(entry.totalBytes()) * static_cast<double>(same), entry.name.c_str(),
                      entry.width, entry.height, entry.kind.c_str(), Megabytes(entry.gpuBytes),
                      Megabytes(entry.cpuBytes), Megabytes(entry.fileBytes), holds.c_str(), count.c_str());
        text += line;
        i += same;
    }
    return text;
}

}  // namespace Engine::TextureInventory
