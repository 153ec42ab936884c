#pragma once
// Texture: what Texture2D and RenderTexture share — a size, sampling modes and a GPU image
// that materials and the batcher can bind. Assets are held by std::shared_ptr; a texture
// frees its GPU memory when the last holder lets go.
#include <cstdint>
#include <memory>
#include <string>

#include "engine/core/object.h"
#include "engine/core/vector.h"

namespace Engine {

enum class FilterMode : uint8_t { Point, Bilinear, Trilinear };  // Trilinear needs mipmaps, else Bilinear
enum class TextureWrapMode : uint8_t { Repeat, Clamp, Mirror };

class Texture : public Object {
  public:
    ~Texture() override;

    int width() const { return width_; }
    int height() const { return height_; }
    // (1 / width, 1 / height): one texel in UV units.
    Vector2 texelSize() const;

    FilterMode filterMode() const { return filter_; }
    void SetFilterMode(FilterMode mode);
    TextureWrapMode wrapMode() const { return wrap_; }
    void SetWrapMode(TextureWrapMode mode);

    // Makes sure the GPU image is current and returns its GL name (0 when there is no device
    // or nothing to show). engine/render internal use; other modules only pass textures on.
    virtual uint32_t BindableName() = 0;

    // Changes whenever what a draw reading this texture sees may change (its image, its
    // sampling): a number no other texture has had, so a texture made anew never repeats one.
    uint64_t contentVersion() const { return contentVersion_; }
    // engine/render internal: called before the image or the sampling changes (a render texture:
    // before it is bound as a target). A screen draw still waiting to be drawn that reads this
    // texture is drawn first, with what it was given.
    void ContentChanging();

  protected:
    Texture() = default;
    explicit Texture(std::string name) : Object(std::move(name)) {}
    // Sampling state is applied to the bound texture when it changed.
    void ApplySampling(uint32_t glName, bool hasMipmaps);
    void MarkSamplingDirty() { samplingDirty_ = true; }
    int width_ = 0;
    int height_ = 0;

  private:
    FilterMode filter_ = FilterMode::Bilinear;
    TextureWrapMode wrap_ = TextureWrapMode::Clamp;
    bool samplingDirty_ = true;
    uint64_t contentVersion_ = NextContentVersion();
    static uint64_t NextContentVersion();
};

}  // namespace Engine
