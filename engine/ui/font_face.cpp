/*
 * Loads, measures and rasterises fonts through FreeType and shapes text through HarfBuzz. Both
 * factories open an FT_Face and meet in FromOpenFace, which adds the HarfBuzz font and a
 * process-wide id. Metrics, Shape and Render work on that one shared FT_Face, so each sets the
 * size it needs first and leaves it set for the next call.
 */
#include "engine/ui/font_face.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include <hb-ft.h>
#include <hb.h>

#include <atomic>

#include "engine/core/log.h"

namespace Engine {

namespace {
// The initialiser runs once, so a failed start is remembered as null: later calls neither retry
// nor log, and both factories report the error through `error`.
FT_Library Library() {
    // One library for the process; it outlives every face (never freed at exit, on purpose).
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            Log::Error("Font", "FreeType could not start");
            return static_cast<FT_Library>(nullptr);
        }
        return l;
    }();
    return lib;
}
std::atomic<uint64_t> nextFaceId{1};
}  // namespace

struct FontFace::Impl {
    FT_Face face = nullptr;
    hb_font_t* hb = nullptr;
    std::vector<uint8_t> bytes;  // FreeType reads from here for memory faces
    // Matches no real size, since SetSize clamps to 1 or more, so the first SetSize reaches
    // FreeType.
    int size = -1;
    // This body runs before the members are destroyed, so `bytes` still exists while FT_Done_Face
    // closes a memory face.
    ~Impl() {
        if (hb) hb_font_destroy(hb);
        if (face) FT_Done_Face(face);
    }
};

std::unique_ptr<FontFace> FontFace::FromOpenFace(std::unique_ptr<Impl> impl) {
    FT_Select_Charmap(impl->face, FT_ENCODING_UNICODE);
    impl->hb = hb_ft_font_create_referenced(impl->face);
    std::unique_ptr<FontFace> f(new FontFace());
    f->impl_ = std::move(impl);
    f->id_ = nextFaceId++;
    return f;
}

std::unique_ptr<FontFace> FontFace::FromFile(const std::string& path, std::string& error) {
    FT_Library lib = Library();
    if (!lib) {
        error = "FreeType is not available";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Index 0 takes the first face when the file is a collection.
    if (FT_New_Face(lib, path.c_str(), 0, &impl->face) != 0 || !impl->face) {
        impl->face = nullptr;
        error = "not a readable font file";
        return nullptr;
    }
    return FromOpenFace(std::move(impl));
}

std::unique_ptr<FontFace> FontFace::FromBytes(std::vector<uint8_t> bytes, std::string& error) {
    FT_Library lib = Library();
    if (!lib) {
        error = "FreeType is not available";
        return nullptr;
    }
    if (bytes.empty()) {
        error = "no data";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    // Moved into the Impl before opening, because FT_New_Memory_Face keeps pointing into the
    // buffer instead of copying it.
    impl->bytes = std::move(bytes);
    if (FT_New_Memory_Face(lib, impl->bytes.data(), static_cast<FT_Long>(impl->bytes.size()), 0,
                           &impl->face) != 0 ||
        !impl->face) {
        impl->face = nullptr;
        error = "not a font";
        return nullptr;
    }
    return FromOpenFace(std::move(impl));
}

FontFace::~FontFace() = default;

void FontFace::SetSize(int size) const {
    if (size < 1) size = 1;
    if (impl_->size == size) return;
    impl_->size = size;
    FT_Set_Pixel_Sizes(impl_->face, 0, static_cast<FT_UInt>(size));
    // HarfBuzz keeps its own scale taken from the FT_Face; without this call after the resize it
    // would go on shaping at the previous size.
    hb_ft_font_changed(impl_->hb);
}

bool FontFace::HasCharacter(uint32_t cp) const {
    return FT_Get_Char_Index(impl_->face, cp) != 0;
}

FaceMetrics FontFace::Metrics(int size) const {
    SetSize(size);
    const FT_Size_Metrics& m = impl_->face->size->metrics;
    FaceMetrics out;
    // FreeType gives these in 1/64 pixel: 1216 becomes 19.0.
    out.ascender = static_cast<float>(m.ascender) / 64.0f;
    out.descender = static_cast<float>(m.descender) / 64.0f;
    out.lineHeight = static_cast<float>(m.height) / 64.0f;
    // The descender is negative, so the difference adds up: 12 - (-4) gives 16.
    if (out.lineHeight <= 0) out.lineHeight = out.ascender - out.descender;
    return out;
}

void FontFace::Shape(const std::vector<uint32_t>& cps, size_t begin, size_t end, int size,
                     ShapedRun& out) const {
    out.glyphs.clear();
    if (end <= begin) return;
    SetSize(size);
    hb_buffer_t* buf = hb_buffer_create();
    // Passes the whole vector with a range in it, so HarfBuzz sees the neighbouring characters as
    // context. Clusters therefore index `cps` itself: a run with begin 5 starts at cluster 5, not
    // 0.
    hb_buffer_add_codepoints(buf, cps.data(), static_cast<int>(cps.size()), static_cast<unsigned>(begin),
                             static_cast<int>(end - begin));
    hb_buffer_guess_segment_properties(buf);
    // Set after the guess, which may pick right to left from the script.
    hb_buffer_set_direction(buf, HB_DIRECTION_LTR);
    hb_shape(impl_->hb, buf, nullptr, 0);
    unsigned n = 0;
    hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &n);
    hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &n);
    out.glyphs.reserve(n);
    for (unsigned i = 0; i < n; ++i) {
        ShapedRun::Glyph g;
        // After hb_shape this field holds a glyph index of the face, no longer a character.
        g.glyph = info[i].codepoint;
        g.cluster = info[i].cluster;
        g.advance = static_cast<float>(pos[i].x_advance) / 64.0f;
        g.xOffset = static_cast<float>(pos[i].x_offset) / 64.0f;
        g.yOffset = static_cast<float>(pos[i].y_offset) / 64.0f;
        out.glyphs.push_back(g);
    }
    hb_buffer_destroy(buf);
}

bool FontFace::Render(uint32_t glyph, int pixelSize, GlyphBitmap& out) const {
    SetSize(pixelSize);
    out = {};
    FT_Face face = impl_->face;
    if (FT_Load_Glyph(face, glyph, FT_LOAD_DEFAULT) != 0) return false;
    // A font may carry ready-made bitmaps for a size; only other formats need rasterising.
    if (face->glyph->format != FT_GLYPH_FORMAT_BITMAP &&
        FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL) != 0)
        return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = static_cast<int>(bm.width);
    out.rows = static_cast<int>(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    out.coverage.resize(static_cast<size_t>(out.width) * out.rows);
    for (int r = 0; r < out.rows; ++r) {
        const unsigned char* src = bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch;
        for (int c = 0; c < out.width; ++c) {
            uint8_t v;
            // Mono bitmaps pack eight pixels a byte, highest bit first: column 10 is byte 1, mask
            // 0x20.
            if (bm.pixel_mode == FT_PIXEL_MODE_MONO)
                v = (src[c >> 3] & (0x80 >> (c & 7))) ? 255 : 0;
            else
                v = src[c];
            out.coverage[static_cast<size_t>(r) * out.width + c] = v;
        }
    }
    return true;
}

}  // namespace Engine
