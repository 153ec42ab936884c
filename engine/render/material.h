#pragma once
// Material: a shader plus named property values that become the shader's uniforms.
//
// Materials are shared objects (std::shared_ptr): a renderer, the batcher and the code that
// tweaks "_Alpha" all see one material. A copy — Material(other), or Material::Copy — is a
// new material with the same shader and values: cheap (a small vector of values).
//
// Setting a property the shader does not declare is allowed and simply has no effect on
// drawing (a missing property is never an error). Reading an unset property gives the
// shader's default, else 0 (textures: none).
//
// Draws batch together only when they use the same material object (and texture and state),
// so share one material between many sprites rather than copying it for each.
//
// Material files ("<name>.material.json", loaded through Resources as Material):
//   {"shader": "Custom/Brush",
//    "properties": {"_Alpha": 0.3, "_MaskReverse": 1, "_Color": [1, 0.8, 0.8, 1]},
//    "blend": "PremultipliedAlpha"}          // optional: Opaque, Alpha, PremultipliedAlpha, Additive,
//    Multiply
// A number becomes a float property, an array of 2 to 4 numbers a vector (missing parts 0).
// Textures are not named in files: code sets them.
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/color.h"
#include "engine/core/object.h"
#include "engine/core/vector.h"
#include "engine/render/render_state.h"

namespace Engine {

class Shader;
class Texture;

class Material : public Object {
  public:
    // A shader of null uses the error shader (draws nothing).
    explicit Material(std::shared_ptr<Shader> shader);
    // By shader name; an unknown name is logged and gives the error shader.
    explicit Material(const std::string& shaderName);
    Material(const Material& other);
    Material& operator=(const Material&) = delete;
    ~Material() override;

    static std::shared_ptr<Material> Copy(const Material& source) {
        return std::make_shared<Material>(source);
    }
    // A material file's text; nullptr (logged with `name`) when it is not one. An unknown
    // shader name still gives a material (on the error shader). Safe on worker threads.
    static std::shared_ptr<Material> Parse(std::string_view json, std::string name);

    // The shared materials of the built-in shaders (one object each, so draws batch).
    static const std::shared_ptr<Material>& DefaultSprite();  // "Sprites/Default"
    static const std::shared_ptr<Material>& DefaultUI();      // "UI/Default"

    const std::shared_ptr<Shader>& shader() const { return shader_; }
    void SetShader(std::shared_ptr<Shader> shader);

    void SetFloat(const std::string& name, float value);
    void SetInt(const std::string& name, int value);
    void SetVector(const std::string& name, Vector4 value);
    void SetColor(const std::string& name, Color value);
    void SetTexture(const std::string& name, std::shared_ptr<Texture> texture);  // null clears it

    float GetFloat(const std::string& name) const;
    int GetInt(const std::string& name) const;
    Vector4 GetVector(const std::string& name) const;
    Color GetColor(const std::string& name) const;
    std::shared_ptr<Texture> GetTexture(const std::string& name) const;

    // The shader declares this property (what a draw would use).
    bool HasProperty(const std::string& name) const;
    // The material holds a value for it (set on this material or copied from its source).
    bool HasValue(const std::string& name) const;

    // "_Color" and "_MainTex" shortcuts.
    Color color() const { return GetColor("_Color"); }
    void SetColor(Color value) { SetColor("_Color", value); }
    std::shared_ptr<Texture> mainTexture() const { return GetTexture("_MainTex"); }
    void SetMainTexture(std::shared_ptr<Texture> texture) { SetTexture("_MainTex", std::move(texture)); }

    // Blend mode: the shader's unless overridden here.
    BlendMode blend() const;
    void SetBlendOverride(std::optional<BlendMode> mode) { blendOverride_ = mode; }

    // engine/render internal: looked up by the shader when it sets uniforms.
    struct Value {
        std::string name;
        bool isTexture = false;
        Vector4 number;
        std::shared_ptr<Texture> texture;
    };
    const Value* Find(const std::string& name) const;
    const std::vector<Value>& values() const { return values_; }

  private:
    Value& Slot(const std::string& name);
    std::shared_ptr<Shader> shader_;
    std::vector<Value> values_;
    std::optional<BlendMode> blendOverride_;
};

}  // namespace Engine
