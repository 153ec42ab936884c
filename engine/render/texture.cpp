/*
 * Holds the sampling modes and the content version of a texture. A setter that really changes a
 * mode announces it through ContentChanging and marks sampling dirty; the GL parameters follow
 * later, when ApplySampling is given a GL name.
 */
#include "engine/render/texture.h"

#include <atomic>

#include "engine/render/gl_state.h"
#include "engine/render/screen_damage.h"

namespace Engine {

Texture::~Texture() = default;

uint64_t Texture::NextContentVersion() {
    // Textures are made on loading threads too.
    static std::atomic<uint64_t> next{1};
    // Relaxed order is enough: the number has to be unique, and orders no other memory.
    return next.fetch_add(1, std::memory_order_relaxed);
}

void Texture::ContentChanging() {
    // Told before the version moves on, so waiting draws still see the old content.
    ScreenDamage::Get().TextureChanging(this);
    contentVersion_ = NextContentVersion();
}

Vector2 Texture::texelSize() const {
    return {width_ > 0 ? 1.0f / width_ : 0.0f, height_ > 0 ? 1.0f / height_ : 0.0f};
}

void Texture::SetFilterMode(FilterMode mode) {
    if (filter_ != mode) {
        ContentChanging();
        samplingDirty_ = true;
    }
    filter_ = mode;
}

void Texture::SetWrapMode(TextureWrapMode mode) {
    if (wrap_ != mode) {
        ContentChanging();
        samplingDirty_ = true;
    }
    wrap_ = mode;
}

void Texture::ApplySampling(uint32_t glName, bool hasMipmaps) {
    // Without a GL name the dirty flag stays set, so the modes are applied once there is one.
    if (!samplingDirty_ || glName == 0) return;
    RenderInternal::State().BindTexture(0, glName);
    GLint mag = filter_ == FilterMode::Point ? GL_NEAREST : GL_LINEAR;
    // Without mipmaps Trilinear ends up as GL_LINEAR, since a mipmap filter needs the smaller
    // levels.
    GLint min = mag;
    if (hasMipmaps) {
        min = filter_ == FilterMode::Point      ? GL_NEAREST_MIPMAP_NEAREST
              : filter_ == FilterMode::Bilinear ? GL_LINEAR_MIPMAP_NEAREST
                                                : GL_LINEAR_MIPMAP_LINEAR;
    }
    GLint wrap = wrap_ == TextureWrapMode::Repeat  ? GL_REPEAT
                 : wrap_ == TextureWrapMode::Clamp ? GL_CLAMP_TO_EDGE
                                                   : GL_MIRRORED_REPEAT;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    samplingDirty_ = false;
}

}  // namespace Engine
