// atlas_packer: packs PNG sprites into atlas pages plus the "<name>.atlas.json" sprite table
// the engine reads.
//
//   atlas_packer --name Common --out DIR [--max-size 2048] [--padding 2] [--meta meta.json] a.png b.png ...
//
// A sprite is named after its file (without ".png"). The optional meta file gives pivots and
// 9-slice borders: {"btn_bg": {"pivot": [0.5, 0.5], "border": [24, 24, 24, 24]}}; its one
// atlas-wide key, "pagesOnRequest": true, is copied into the atlas file (the game then decodes
// the pages only while something holds them).
// A large sprite also gets "parts": the rectangles of it that have visible texels, so the game
// leaves its transparent margins undrawn. A sprite with no see-through texel is marked "opaque",
// so the game need not draw what it hides.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tools/atlas_packer/packer.h"

namespace fs = std::filesystem;

namespace {

struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;  // top-down rows
};

bool ReadPng(const std::string& path, Image& out) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&img, path.c_str())) return false;
    img.format = PNG_FORMAT_RGBA;
    out.width = static_cast<int>(img.width);
    out.height = static_cast<int>(img.height);
    out.rgba.resize(PNG_IMAGE_SIZE(img));
    if (!png_image_finish_read(&img, nullptr, out.rgba.data(), 0, nullptr)) {
        png_image_free(&img);
        return false;
    }
    return true;
}

bool WritePng(const std::string& path, const Image& im) {
    png_image img;
    std::memset(&img, 0, sizeof img);
    img.version = PNG_IMAGE_VERSION;
    img.width = static_cast<png_uint_32>(im.width);
    img.height = static_cast<png_uint_32>(im.height);
    img.format = PNG_FORMAT_RGBA;
    return png_image_write_to_file(&img, path.c_str(), 0, im.rgba.data(), 0, nullptr) != 0;
}

int Fail(const std::string& message) {
    std::fprintf(stderr, "atlas_packer: %s\n", message.c_str());
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    std::string name, outDir, metaPath;
    int maxSize = 2048, padding = 2;
    std::vector<std::string> inputs;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string { return i + 1 < argc ? argv[++i] : ""; };
        if (a == "--name")
            name = value();
        else if (a == "--out")
            outDir = value();
        else if (a == "--meta")
            metaPath = value();
        else if (a == "--max-size")
            maxSize = std::atoi(value().c_str());
        else if (a == "--padding")
            padding = std::atoi(value().c_str());
        else
            inputs.push_back(a);
    }
    if (name.empty() || outDir.empty() || inputs.empty() || maxSize <= 0 || padding < 0)
        return Fail(
            "usage: atlas_packer --name N --out DIR [--max-size S] [--padding P] [--meta F] files...");

    nlohmann::json meta = nlohmann::json::object();
    if (!metaPath.empty() && fs::exists(metaPath)) {
        std::ifstream in(metaPath);
        meta = nlohmann::json::parse(in, nullptr, false);
        if (meta.is_discarded() || !meta.is_object())
            return Fail("meta file " + metaPath + " is not a JSON object");
    }

    std::vector<Image> images(inputs.size());
    std::vector<AtlasPacker::Item> items(inputs.size());
    for (size_t i = 0; i < inputs.size(); ++i) {
        if (!ReadPng(inputs[i], images[i])) return Fail("cannot read " + inputs[i]);
        items[i].name = fs::path(inputs[i]).stem().string();
        items[i].width = images[i].width;
        items[i].height = images[i].height;
    }
    std::vector<AtlasPacker::PageSize> pages = AtlasPacker::Pack(items, maxSize, padding);
    for (auto& it : items)
        if (it.page < 0)
            return Fail("sprite " + it.name + " does not fit a page of " + std::to_string(maxSize));

    std::vector<Image> out(pages.size());
    for (size_t p = 0; p < pages.size(); ++p) {
        out[p].width = pages[p].width;
        out[p].height = pages[p].height;
        out[p].rgba.assign(static_cast<size_t>(out[p].width) * out[p].height * 4, 0);
    }
    for (size_t i = 0; i < items.size(); ++i) {
        const auto& it = items[i];
        Image& page = out[it.page];
        for (int row = 0; row < it.height; ++row)
            std::memcpy(&page.rgba[(static_cast<size_t>(it.y + row) * page.width + it.x) * 4],
                        &images[i].rgba[static_cast<size_t>(row) * it.width * 4],
                        static_cast<size_t>(it.width) * 4);
    }

    fs::create_directories(outDir);
    nlohmann::json atlas;
    atlas["pages"] = nlohmann::json::array();
    for (size_t p = 0; p < out.size(); ++p) {
        std::string file = name + "_" + std::to_string(p) + ".png";
        if (!WritePng((fs::path(outDir) / file).string(), out[p])) return Fail("cannot write " + file);
        atlas["pages"].push_back(file);
    }
    if (auto r = meta.find("pagesOnRequest"); r != meta.end()) {
        if (!r->is_boolean())
            return Fail("meta file " + metaPath + ": \"pagesOnRequest\" is not true or false");
        if (r->get<bool>()) atlas["pagesOnRequest"] = true;
    }
    atlas["sprites"] = nlohmann::json::array();
    std::vector<size_t> byName(items.size());
    for (size_t i = 0; i < items.size(); ++i) byName[i] = i;
    std::sort(byName.begin(), byName.end(),
              [&](size_t a, size_t b) { return items[a].name < items[b].name; });
    for (size_t i : byName) {
        const auto& it = items[i];
        nlohmann::json s = {
            {"name", it.name}, {"page", it.page}, {"rect", {it.x, it.y, it.width, it.height}}};
        if (meta.contains(it.name)) {
            const auto& m = meta[it.name];
            if (m.contains("pivot")) s["pivot"] = m["pivot"];
            if (m.contains("border")) s["border"] = m["border"];
        }
        // A stretched (9-slice) sprite is drawn whole, so only plain sprites get parts.
        if (!s.contains("border")) {
            std::vector<AtlasPacker::Part> parts =
                AtlasPacker::VisibleParts(images[i].rgba.data(), it.width, it.height);
            if (!parts.empty()) {
                s["parts"] = nlohmann::json::array();
                for (const auto& p : parts) s["parts"].push_back({p.x, p.y, p.width, p.height});
            }
        }
        if (AtlasPacker::Opaque(images[i].rgba.data(), it.width, it.height)) s["opaque"] = true;
        atlas["sprites"].push_back(s);
    }
    std::ofstream((fs::path(outDir) / (name + ".atlas.json")).string()) << atlas.dump(1) << "\n";
    return 0;
}
