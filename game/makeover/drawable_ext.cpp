#include "game/makeover/drawable_ext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>
#include <cstring>
#include <type_traits>

#include "engine/core/log.h"
#include "engine/core/scene_object.h"
#include "engine/core/transform.h"
#include "engine/input/input.h"
#include "engine/render/camera.h"
#include "engine/render/graphics.h"
#include "engine/render/material.h"
#include "engine/render/render_target_scope.h"
#include "engine/render/render_texture.h"
#include "engine/render/sprite.h"
#include "engine/render/sprite_renderer.h"
#include "engine/render/texture2d.h"
#include "engine/serial/component_registry.h"
#include "game/core/paint_materials.h"

ENGINE_COMPONENT(DrawableExt, "DrawableExt")

void DrawableExt::Describe(Engine::TypeBuilder<DrawableExt>& t) {
    t.Base<JQV_Base>()
        .Field("brushSize", &DrawableExt::brushSize)
        .Field("brushOffset", &DrawableExt::brushOffset)
        .Field("finishPercent", &DrawableExt::finishPercent)
        .Field("canPaint", &DrawableExt::canPaint)
        .Field("targetRenderer", &DrawableExt::targetRenderer)
        .Field("brushTex", &DrawableExt::brushTex)
        .Field("drawMode", &DrawableExt::drawMode)
        .Enum<DrawMode>({{"Draw", DrawMode::Draw}, {"Erase", DrawMode::Erase}})
        .Field("alphaValue", &DrawableExt::alphaValue)
        .Field("RTScaleFatio", &DrawableExt::RTScaleFatio);
}

namespace {

constexpr uint8_t kUnpaintedAlpha = 10;  // alpha <= 10/255: not painted
constexpr uint8_t kBaselineAlpha = 90;   // baseline alpha >= 90/255: the sample takes part
constexpr int kSampleStep = 5;
constexpr int kShrunkSize = 10;
// Read-back rows of RGBA bytes are copied straight into Color32 samples.
static_assert(sizeof(Engine::Color32) == 4 && std::is_trivially_copyable_v<Engine::Color32>);

Engine::Rect ToRect(const Engine::RectInt& r) {
    return {static_cast<float>(r.x), static_cast<float>(r.y), static_cast<float>(r.width),
            static_cast<float>(r.height)};
}

// Reads block `r` of `mask` into `buffer` (resized when its size differs) and copies it to
// `out`, rows bottom-up. `out` keeps its capacity, so a test after every stroke allocates nothing.
void ReadBlock(const std::shared_ptr<Engine::RenderTexture>& mask, const Engine::RectInt& r,
               Engine::Texture2D& buffer, std::vector<Engine::Color32>& out) {
    Engine::RenderTargetScope scope(mask);
    if (buffer.width() != r.width || buffer.height() != r.height ||
        buffer.format() != Engine::TextureFormat::RGBA32)
        buffer.Resize(r.width, r.height, Engine::TextureFormat::RGBA32, false);
    buffer.ReadPixels(ToRect(r), 0, 0);
    out.resize(static_cast<size_t>(r.width) * r.height);
    if (buffer.rawData().size() < out.size() * sizeof(Engine::Color32)) {
        out.assign(out.size(), Engine::Color32{0, 0, 0, 0});  // the buffer could not take the block
        return;
    }
    std::memcpy(static_cast<void*>(out.data()), buffer.rawData().data(),
                out.size() * sizeof(Engine::Color32));
}

}  // namespace

Engine::Rect DrawableExt::TexRect() const {
    const float r = static_cast<float>(Scale());
    // Unflipped: mask rows run bottom-up like the texture's (see the header).
    return {textureRect.x / r, textureRect.y / r, textureRect.width / r, textureRect.height / r};
}

Engine::RectInt DrawableExt::ReadRect() const {
    if (!targetRenderTexture) return {};
    const Engine::Rect t = TexRect();
    const int w = targetRenderTexture->width(), h = targetRenderTexture->height();
    // Whole pixels, clipped: a rectangle that is not a multiple of the scale, or a sprite rect
    // of another texture, must not read outside the mask (those pixels would count as unpainted).
    int x0 = std::clamp(static_cast<int>(std::lround(t.x)), 0, w);
    int y0 = std::clamp(static_cast<int>(std::lround(t.y)), 0, h);
    int x1 = std::clamp(static_cast<int>(std::lround(t.x + t.width)), 0, w);
    int y1 = std::clamp(static_cast<int>(std::lround(t.y + t.height)), 0, h);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

void DrawableExt::InitPaint(Engine::SpriteRenderer* _targetRenderer) {
    const PaintMaterials shared = PaintMaterials::Current();
    if (_targetRenderer) {
        if (Engine::SpriteRenderer* previous = targetRenderer.Get()) previous->SetMaterial(shared.defaultMat);
        targetRenderer = _targetRenderer;
    }
    Engine::SpriteRenderer* target = targetRenderer.Get();
    if (!target) {
        Engine::Log::Error("Paint", Engine::Log::Cat("InitPaint on '", objectName(), "': no layer to paint"));
        canPaint = false;
        return;
    }
    std::shared_ptr<Engine::Sprite> sprite = target->sprite();
    std::shared_ptr<Engine::Texture2D> texture = sprite ? sprite->texture() : nullptr;
    if (!texture) {
        Engine::Log::Error("Paint", Engine::Log::Cat("InitPaint on '", objectName(), "': layer '",
                                                     target->objectName(), "' has no sprite texture"));
        canPaint = false;
        return;
    }

    mMat = Engine::Material::Copy(*shared.spriteMask);
    mMat->SetInt("_MaskReverse", static_cast<int>(drawMode));
    target->SetMaterial(mMat);

    textureRect = sprite->textureRect();
    NewRenderTexture(texture->width(), texture->height());

    target->SetSprite(sprite);
    mMat->SetTexture("_MainTex", texture);
    mMat->SetTexture("_MaskTex", targetRenderTexture);
    if (Engine::SceneObject* layer = target->sceneObject()) layer->SetActive(true);

    mPenMat = Engine::Material::Copy(*shared.brushMat);
    GetOrigColor();

    dressRoot = target->transform();
    canPaint = true;
}

void DrawableExt::NewRenderTexture(int w, int h) {
    const int mw = std::max(1, w / Scale()), mh = std::max(1, h / Scale());
    if (targetRenderTexture && (targetRenderTexture->width() != mw || targetRenderTexture->height() != mh)) {
        // A layer of another texture size: its mask must match its texture, or the mask shader
        // and the read-back would address the wrong pixels.
        Engine::RenderTexture::ReleaseTemporary(targetRenderTexture);
        targetRenderTexture.reset();
    }
    if (!targetRenderTexture) {
        targetRenderTexture =
            Engine::RenderTexture::GetTemporary(mw, mh, 0, Engine::RenderTextureFormat::ARGB32);
        targetRenderTexture->SetName(objectName() + " mask");
    }
    Engine::RenderTargetScope scope(targetRenderTexture);
    Engine::Graphics::Clear(false, true, Engine::Color(0, 0, 0, 0));
}

void DrawableExt::GetOrigColor() {
    orig_Colors.clear();
    const Engine::RectInt r = ReadRect();
    if (r.width <= 0 || r.height <= 0) return;
    Engine::Texture2D baseline(r.width, r.height);
    ReadBlock(targetRenderTexture, r, baseline, orig_Colors);
    // Read as into an opaque colour texture: alpha reads 1, so every sample of the baseline takes part.
    for (Engine::Color32& c : orig_Colors) c.a = 255;
}

void DrawableExt::UpdatePaintByMousePos(Engine::Vector2 offset) {
    if (!canPaint) return;
    Engine::Camera* camera = Engine::Camera::main();
    if (!camera) return;
    Engine::Vector3 world = camera->ScreenToWorldPoint(Engine::Input::mousePosition());
    UpdatePaint({world.x + brushOffset.x, world.y + brushOffset.y}, offset);
}

void DrawableExt::UpdatePaint(Engine::Vector2 pos, Engine::Vector2 offset) {
    if (!canPaint) return;
    Engine::Transform* root = dressRoot.Get();
    if (!root) return;
    Engine::Vector3 local = root->InverseTransformPoint({pos.x - offset.x, pos.y - offset.y, 0});
    CopyTexture({local.x, local.y});
}

void DrawableExt::CopyTexture(Engine::Vector2 penpos) {
    if (!targetRenderTexture) return;
    if (!brushTex) {
        if (!warnedNoBrush_)
            Engine::Log::Warning(
                "Paint", Engine::Log::Cat("'", objectName(), "' has no brush texture; stamps skipped"));
        warnedNoBrush_ = true;
        return;
    }
    if (!mPenMat) mPenMat = Engine::Material::Copy(*PaintMaterials::Current().brushMat);

    const float r = static_cast<float>(Scale());
    const float W = static_cast<float>(targetRenderTexture->width());
    const float H = static_cast<float>(targetRenderTexture->height());
    const float bw = brushSize.x * static_cast<float>(brushTex->width());
    const float bh = brushSize.y * static_cast<float>(brushTex->height());
    const Engine::Rect& R = textureRect;

    // The pen point in texture pixels (bottom-up): the layer's origin sits on its pivot.
    float ppu = Engine::Sprite::kDefaultPixelsPerUnit;
    Engine::Vector2 pivot{0.5f, 0.5f};
    if (Engine::SpriteRenderer* target = targetRenderer.Get(); target && target->sprite()) {
        ppu = target->sprite()->pixelsPerUnit();
        pivot = target->sprite()->pivot();
    }
    const float px = ppu * penpos.x + R.x + R.width * pivot.x;
    const float py = ppu * penpos.y + R.y + R.height * pivot.y;

    // The stamp, centred on the pen point, in mask pixels under a top-left pixel matrix: x from
    // the left edge, y down from the top edge (r * H is the mask's height in texture pixels).
    const Engine::Rect stamp((px - bw * 0.5f) / r, (r * H - py - bh * 0.5f) / r, bw / r, bh / r);
    // Entirely off the mask: nothing to draw (the GPU clips a stamp that is partly off).
    if (!stamp.Overlaps(Engine::Rect(0, 0, W, H))) return;

    Engine::Graphics::PushMatrix();
    Engine::Graphics::LoadPixelMatrix(0, W, H, 0);
    {
        Engine::RenderTargetScope scope(targetRenderTexture);
        mPenMat->SetFloat("_Alpha", alphaValue);
        Engine::Graphics::DrawTexture(stamp, brushTex, mPenMat);
    }
    Engine::Graphics::PopMatrix();
}

float DrawableExt::GetPaintPercent() {
    lastSamples_ = 0;
    const Engine::RectInt r = ReadRect();
    if (r.width <= 0 || r.height <= 0) {
        cur_colors.clear();
        return 0.0f;  // no samples: nothing painted
    }
    // The buffer keeps the rectangle's size while the layer is painted (a test after every
    // stroke then allocates and uploads nothing) and shrinks when the painting ends.
    if (!drawTexture) drawTexture = std::make_shared<Engine::Texture2D>(r.width, r.height);
    ReadBlock(targetRenderTexture, r, *drawTexture, cur_colors);

    size_t samples = 0, unpainted = 0;
    for (size_t i = 0; i < cur_colors.size(); i += kSampleStep) {
        if (i < orig_Colors.size() && orig_Colors[i].a < kBaselineAlpha) continue;
        ++samples;
        if (cur_colors[i].a <= kUnpaintedAlpha) ++unpainted;
    }
    lastSamples_ = samples;
    if (samples == 0) return 0.0f;
    return 1.0f - static_cast<float>(unpainted) / static_cast<float>(samples);
}

bool DrawableExt::JudgeWin() {
    // Only a layer being painted can win (after a win the cleared mask must not count again),
    // and only on a rectangle that has samples.
    if (!canPaint || !targetRenderTexture) return false;
    const float p = GetPaintPercent();
    if (lastSamples_ > 0 && p > finishPercent) {
        canPaint = false;
        ClearRenderTexture();
        return true;
    }
    return false;
}

void DrawableExt::ClearRenderTexture() {
    if (targetRenderTexture) {
        Engine::RenderTargetScope scope(targetRenderTexture);
        const float alpha = drawMode == DrawMode::Erase ? 0.0f : 1.0f;
        Engine::Graphics::Clear(true, true, Engine::Color(0.5f, 0.5f, 0.5f, alpha));
    }
    if (mMat) mMat->SetTexture("_MaskTex", nullptr);
    if (Engine::SpriteRenderer* target = targetRenderer.Get())
        target->SetMaterial(PaintMaterials::Current().defaultMat);
    if (drawTexture) drawTexture->Resize(kShrunkSize, kShrunkSize);  // free the read-back memory
}

void DrawableExt::OnDestroy() {
    drawTexture.reset();
    if (targetRenderTexture) {
        // The layer's material must not go on sampling a texture the pool lends to others.
        if (mMat && mMat->GetTexture("_MaskTex") == targetRenderTexture)
            mMat->SetTexture("_MaskTex", nullptr);
        if (Engine::RenderTexture::active() == targetRenderTexture) Engine::RenderTexture::SetActive(nullptr);
        Engine::RenderTexture::ReleaseTemporary(targetRenderTexture);
        targetRenderTexture.reset();
    }
    canPaint = false;
}
