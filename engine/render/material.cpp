/*
 * Keeps property values by name in a small list beside a shader, and answers number reads from
 * that list first and the shader's defaults second. The typed setters funnel into SetVector or
 * SetTexture, which get their entry from Slot; the number getters go through GetVector. Parse
 * builds a material from JSON text with the same setters, so a loaded material behaves like one
 * set up in code. The constructors that choose a shader pass through SetShader, which replaces
 * null by the error shader; the readers rely on this and use shader_ unchecked.
 */
#include "engine/render/material.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"

#include "engine/render/shader.h"
#include "engine/render/texture.h"

namespace Engine {

Material::Material(std::shared_ptr<Shader> shader) : Object("Material") {
    SetShader(std::move(shader));
}

Material::Material(const std::string& shaderName) : Object(shaderName) {
    SetShader(Shader::Find(shaderName));
}

Material::Material(const Material& other)
    : Object(other.name()),
      shader_(other.shader_),
      values_(other.values_),
      blendOverride_(other.blendOverride_) {}

Material::~Material() = default;

void Material::SetShader(std::shared_ptr<Shader> shader) {
    shader_ = shader ? std::move(shader) : Shader::ErrorShader();
}

const std::shared_ptr<Material>& Material::DefaultSprite() {
    // Made on the first call and held through a pointer that is not deleted, so the material stays
    // usable while other static objects are destroyed at exit.
    static auto* m = new std::shared_ptr<Material>(std::make_shared<Material>("Sprites/Default"));
    return *m;
}

const std::shared_ptr<Material>& Material::DefaultUI() {
    static auto* m = new std::shared_ptr<Material>(std::make_shared<Material>("UI/Default"));
    return *m;
}

// A linear search over values_. The pointer aims into that vector, so setting a property not yet
// in the list can move the storage and leave the pointer dangling.
const Material::Value* Material::Find(const std::string& name) const {
    for (auto& v : values_)
        if (v.name == name) return &v;
    return nullptr;
}

Material::Value& Material::Slot(const std::string& name) {
    for (auto& v : values_)
        if (v.name == name) return v;
    values_.push_back({name, false, {}, nullptr});
    return values_.back();
}

void Material::SetFloat(const std::string& name, float value) {
    SetVector(name, {value, 0, 0, 0});
}
void Material::SetInt(const std::string& name, int value) {
    SetVector(name, {static_cast<float>(value), 0, 0, 0});
}
void Material::SetColor(const std::string& name, Color c) {
    SetVector(name, {c.r, c.g, c.b, c.a});
}

// An entry holds a number or a texture, so writing a number gives up the entry's reference to its
// texture.
void Material::SetVector(const std::string& name, Vector4 value) {
    Value& v = Slot(name);
    v.isTexture = false;
    v.texture.reset();
    v.number = value;
}

void Material::SetTexture(const std::string& name, std::shared_ptr<Texture> texture) {
    Value& v = Slot(name);
    // Set even for a null texture: the entry stays, so HasValue is true while GetTexture gives
    // null.
    v.isTexture = true;
    v.texture = std::move(texture);
}

// An entry that holds a texture counts as unset here: the shader's default answers, then zero.
Vector4 Material::GetVector(const std::string& name) const {
    if (const Value* v = Find(name); v && !v->isTexture) return v->number;
    if (const Vector4* d = shader_->DefaultValue(name)) return *d;
    return {};
}

float Material::GetFloat(const std::string& name) const {
    return GetVector(name).x;
}
int Material::GetInt(const std::string& name) const {
    // Rounds to the nearest integer instead of truncating, so a stored 2.9999 reads as 3.
    return static_cast<int>(std::lround(GetVector(name).x));
}

Color Material::GetColor(const std::string& name) const {
    Vector4 v = GetVector(name);
    return {v.x, v.y, v.z, v.w};
}

std::shared_ptr<Texture> Material::GetTexture(const std::string& name) const {
    if (const Value* v = Find(name); v && v->isTexture) return v->texture;
    return nullptr;
}

bool Material::HasProperty(const std::string& name) const {
    return shader_->HasProperty(name);
}
bool Material::HasValue(const std::string& name) const {
    return Find(name) != nullptr;
}

std::shared_ptr<Material> Material::Parse(std::string_view text, std::string name) {
    // The last argument turns exceptions off: malformed text gives a discarded value, which the
    // next check catches together with a wrong shape.
    auto root = nlohmann::json::parse(text.begin(), text.end(), nullptr, false);
    if (root.is_discarded() || !root.is_object() || !root.contains("shader") || !root["shader"].is_string()) {
        Log::Error("Render",
                   Log::Cat("material '", name, "' is not a material file (it needs a \"shader\" name)"));
        return nullptr;
    }
    auto m = std::make_shared<Material>(root["shader"].get<std::string>());
    m->SetName(std::move(name));
    if (auto props = root.find("properties"); props != root.end() && props->is_object()) {
        for (auto& [key, value] : props->items()) {
            if (value.is_number()) {
                m->SetFloat(key, value.get<float>());
            } else if (value.is_array() && value.size() >= 2 && value.size() <= 4 &&
                       std::all_of(value.begin(), value.end(), [](const auto& v) { return v.is_number(); })) {
                // Parts not given stay 0: [1, 0.8] becomes (1, 0.8, 0, 0).
                float f[4] = {0, 0, 0, 0};
                for (size_t i = 0; i < value.size(); ++i) f[i] = value[i].get<float>();
                m->SetVector(key, {f[0], f[1], f[2], f[3]});
            } else {
                Log::Warning("Render", Log::Cat("material '", m->name(), "': property '", key,
                                                "' is neither a number nor 2 to 4 numbers; it is ignored"));
            }
        }
    }
    if (auto blend = root.find("blend"); blend != root.end()) {
        static const std::pair<const char*, BlendMode> names[] = {
            {"Opaque", BlendMode::Opaque},
            {"Alpha", BlendMode::Alpha},
            {"PremultipliedAlpha", BlendMode::PremultipliedAlpha},
            {"Additive", BlendMode::Additive},
            {"Multiply", BlendMode::Multiply}};
        // Names must match exactly, case included: "alpha", or a value that is not a string,
        // leaves this false and the shader's mode in force.
        bool known = false;
        for (auto& [n, mode] : names)
            if (blend->is_string() && blend->get<std::string>() == n) {
                m->SetBlendOverride(mode);
                known = true;
            }
        if (!known)
            Log::Warning("Render", Log::Cat("material '", m->name(), "': unknown blend ", blend->dump(),
                                            "; the shader's is used"));
    }
    return m;
}

BlendMode Material::blend() const {
    return blendOverride_ ? *blendOverride_ : shader_->blend();
}

}  // namespace Engine
