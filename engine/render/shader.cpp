/*
 * Keeps shaders by name in a mutex-guarded map and turns their sources into GL programs when a
 * draw first needs them. Register and Find deal in sources and shared pointers; compiling waits
 * for isSupported, which HasProperty and Bind both go through. Build links the stages and records
 * the location of each uniform, and Bind walks that record on each draw to fill it from the draw,
 * the material or the defaults. A program belongs to the device generation it was built on, so a
 * new generation leads to a rebuild.
 */
#include "engine/render/shader.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <atomic>
#include <map>
#include <mutex>
#include <set>

#include "engine/core/log.h"
#include "engine/render/gl_state.h"
#include "engine/render/material.h"
#include "engine/render/texture2d.h"

namespace Engine {

// The registry, and the built-in shaders it starts with (builtin_shaders.cpp).
class ShaderRegistryAccess {
  public:
    // Filled and read under RegistryMutex by Register and Find. The map is made on first use and
    // never destroyed, so static teardown at exit cannot pull it from under a late caller.
    static std::map<std::string, std::shared_ptr<Shader>>& Map();
};
void RegisterBuiltinShaders();
extern const char* const kStandardVertexShader;

namespace {

using RenderInternal::State;

// Returns a shader object the caller must delete, or 0 with the driver's message in `log`,
// trailing white space trimmed; the failed object is deleted here.
GLuint CompileStage(GLenum stage, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        // At least one byte, so data() has room even when the driver reports a log length of 0.
        // The text is then read through c_str(), which stops at the terminator GL wrote and leaves
        // the padding out.
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(shader, length, nullptr, info.data());
        *log = info.c_str();
        while (!log->empty() && std::isspace(static_cast<unsigned char>(log->back()))) log->pop_back();
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

const char* TextureSlotName(int slot) {
    static const char* const kNames[kMaxTextureSlots] = {"_MainTex", "_SecondTex", "_ThirdTex", "_FourthTex"};
    return slot >= 0 && slot < kMaxTextureSlots ? kNames[slot] : "";
}

std::map<std::string, std::shared_ptr<Shader>>& ShaderRegistryAccess::Map() {
    static auto* map = new std::map<std::string, std::shared_ptr<Shader>>();
    return *map;
}

namespace {
// Resources decoders may look shaders up from worker threads.
std::mutex& RegistryMutex() {
    static auto* m = new std::mutex();
    return *m;
}
// True while the built-ins register themselves. Register checks it to stay out of EnsureSeeded
// then: entering call_once again on the same flag from inside its own callback would deadlock.
std::atomic<bool> seeding{false};
void EnsureSeeded() {
    static std::once_flag once;
    std::call_once(once, [] {
        seeding = true;
        RegisterBuiltinShaders();
        seeding = false;
    });
}
}  // namespace

Shader::Shader(std::string name, std::string vertexSource, std::string fragmentSource, ShaderOptions options)
    : Object(std::move(name)),
      vertexSource_(std::move(vertexSource)),
      fragmentSource_(std::move(fragmentSource)),
      options_(std::move(options)) {
    // An empty vertex source is replaced here, before anything compiles, so Build and the slot
    // variants see the final text.
    if (vertexSource_.empty()) vertexSource_ = kStandardVertexShader;
    // Slot 1 is the fragment source itself, so with four slots at most three extra sources are
    // kept. That holds textureSlots() at 4 or less, the bound ForSlots clamps to.
    if (options_.slotFragments.size() > static_cast<size_t>(kMaxTextureSlots - 1))
        options_.slotFragments.resize(static_cast<size_t>(kMaxTextureSlots - 1));
}

Shader& Shader::ForSlots(int slots) {
    slots = std::min(slots, textureSlots());
    if (slots <= 1) return *this;
    // Variants are made together on first use, sharing the name, vertex source, blend and
    // defaults, but with no slot fragments of their own. This shader owns them, so the returned
    // reference lasts only as long as it does.
    if (slotVariants_.empty())
        for (const std::string& fragment : options_.slotFragments) {
            ShaderOptions options{options_.blend, options_.defaults, {}};
            slotVariants_.push_back(
                std::make_shared<Shader>(name(), vertexSource_, fragment, std::move(options)));
        }
    // Index 0 reads two textures, hence the minus 2. With three slot fragments, a request for 3
    // gives index 1, and a request for 9 is clamped to 4 and gives index 2.
    return *slotVariants_[static_cast<size_t>(slots - 2)];
}

Shader::~Shader() {
    ReleaseProgram();
}

void Shader::ReleaseProgram() {
    // A program name is deleted only while its context generation is live; after a context change
    // the same number may belong to another object. The state cache forgets it first, or a later
    // program given the same number could be taken for the one already in use.
    if (RenderInternal::GlName{program_, generation_}.live()) {
        State().ForgetProgram(program_);
        glDeleteProgram(program_);
    }
    program_ = 0;
    uniforms_.clear();
}

std::shared_ptr<Shader> Shader::Register(const std::string& name, std::string vertexSource,
                                         std::string fragmentSource, ShaderOptions options) {
    if (!seeding) EnsureSeeded();  // built-ins first, so a game shader of the same name wins
    auto shader = std::make_shared<Shader>(name, std::move(vertexSource), std::move(fragmentSource),
                                           std::move(options));
    std::lock_guard lock(RegistryMutex());
    // Replacing an entry leaves the earlier shader alive for whoever still holds its pointer; only
    // later lookups see the new one.
    ShaderRegistryAccess::Map()[name] = shader;
    return shader;
}

std::shared_ptr<Shader> Shader::Find(const std::string& name) {
    EnsureSeeded();
    std::lock_guard lock(RegistryMutex());
    auto& map = ShaderRegistryAccess::Map();
    auto it = map.find(name);
    if (it != map.end()) return it->second;
    // Guarded by the registry lock held above. insert() reports true only for a name not seen
    // before, which keeps a lookup repeated each frame from flooding the log.
    static auto* logged = new std::set<std::string>();
    if (logged->insert(name).second)
        Log::Error("Shader", Log::Cat("no shader named '", name, "'; its draws are skipped"));
    return nullptr;
}

// Kept out of the registry map, so Find cannot return it. Its error_ flag makes isSupported answer
// false before the device is consulted, so its empty fragment source is never compiled.
const std::shared_ptr<Shader>& Shader::ErrorShader() {
    static auto* shader = [] {
        auto s =
            new std::shared_ptr<Shader>(std::make_shared<Shader>("Hidden/Error", "", "", ShaderOptions{}));
        (*s)->error_ = true;
        return s;
    }();
    return *shader;
}

bool Shader::isSupported() {
    if (error_) return false;
    auto& device = GraphicsDevice::Instance();
    if (!device.isInitialised()) return false;
    if (RenderInternal::GlName{program_, generation_}.live()) return true;
    // A failed build is not tried again on the same generation, which saves a compile and a log
    // line per draw. A new context gets a fresh attempt.
    if (failed_ && failedGeneration_ == device.generation()) return false;
    program_ = 0;  // a name from an older context
    uniforms_.clear();
    return Build();
}

bool Shader::Build() {
    auto& device = GraphicsDevice::Instance();
    std::string log;
    // Shared exit for the three failures: it marks this generation as failed and logs whatever
    // `log` holds at that moment, so `log` must be filled before the call.
    auto fail = [&](const char* stage) {
        failed_ = true;
        failedGeneration_ = device.generation();
        Log::Error("Shader",
                   Log::Cat("'", name(), "' failed to ", stage, ": ", log, " (its draws are skipped)"));
        return false;
    };
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource_, &log);
    if (!vs) return fail("compile its vertex stage");
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource_, &log);
    if (!fs) {
        glDeleteShader(vs);
        return fail("compile its fragment stage");
    }
    GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    // Attribute locations take effect at link time, so these come before glLinkProgram. They fix
    // position, uv and colour at 0, 1 and 2 for sources that give no layout of their own.
    glBindAttribLocation(program, 0, "a_position");
    glBindAttribLocation(program, 1, "a_uv");
    glBindAttribLocation(program, 2, "a_color");
    glLinkProgram(program);
    // Both stages are still attached, so GL only flags them here and frees them along with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
        std::string info(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(program, length, nullptr, info.data());
        log = info.c_str();
        while (!log.empty() && std::isspace(static_cast<unsigned char>(log.back()))) log.pop_back();
        glDeleteProgram(program);
        return fail("link");
    }
    program_ = program;
    generation_ = device.generation();
    failed_ = false;
    // glUniform1i below writes to the current program, so this one must be current before its
    // samplers are given units.
    State().UseProgram(program_);

    GLint count = 0;
    glGetProgramiv(program_, GL_ACTIVE_UNIFORMS, &count);
    // Unit 0 is reserved for _MainTex and other samplers count up from 1 in the order GL reports
    // them: _SecondTex, _MainTex, _ThirdTex get 1, 0, 2.
    int nextUnit = 1;
    viewProjection_ = clipRect_ = mainTexelSize_ = -1;
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program_, static_cast<GLuint>(i), sizeof buffer, &length, &size, &type, buffer);
        std::string uname(buffer, static_cast<size_t>(length));
        // GL reports an array as "weights[0]"; cutting at the bracket leaves "weights", whose
        // location is that of the first element.
        if (auto bracket = uname.find('['); bracket != std::string::npos) uname.resize(bracket);
        GLint location = glGetUniformLocation(program_, uname.c_str());
        if (uname == "u_viewProjection") {
            viewProjection_ = location;
            continue;
        }
        if (uname == "_ClipRect") {
            clipRect_ = location;
            continue;
        }
        if (uname == "_MainTex_TexelSize") {
            mainTexelSize_ = location;
            continue;
        }
        Uniform u{uname, location, type, -1};
        if (type == GL_SAMPLER_2D) {
            u.unit = uname == "_MainTex" ? 0 : nextUnit++;
            if (u.unit >= RenderInternal::kMaxTextureUnits) {
                Log::Warning("Shader", Log::Cat("'", name(), "' declares more textures than can be bound; '",
                                                uname, "' is left unbound"));
                continue;
            }
            glUniform1i(location, u.unit);
        }
        uniforms_.push_back(std::move(u));
    }
    return RenderInternal::CheckGl("shader build");
}

bool Shader::HasProperty(const std::string& property) {
    if (!isSupported()) return false;
    if (property == "_ClipRect") return clipRect_ >= 0;
    if (property == "_MainTex_TexelSize") return mainTexelSize_ >= 0;
    for (auto& u : uniforms_)
        if (u.name == property) return true;
    return false;
}

const Vector4* Shader::DefaultValue(const std::string& property) const {
    for (auto& d : options_.defaults)
        if (d.name == property) return &d.value;
    return nullptr;
}

bool Shader::Bind(const Material* material, const DrawUniforms& draw) {
    if (!isSupported()) return false;
    // Resolve every texture first: making a GPU image binds it on unit 0.
    GLuint names[RenderInternal::kMaxTextureUnits] = {};
    Texture* mainTexture = nullptr;
    for (auto& u : uniforms_) {
        if (u.unit < 0) continue;
        Texture* t = nullptr;
        for (int k = 0; k < kMaxTextureSlots && !t; ++k)
            if (draw.textures[k] && u.name == TextureSlotName(k)) t = draw.textures[k];
        if (!t && material) {
            if (const auto* v = material->Find(u.name); v && v->isTexture) t = v->texture.get();
        }
        // A missing texture, or one with no GL name to bind, falls back to white. `t` is switched
        // too, so the texel size set further down describes the texture really bound.
        GLuint name = t ? t->BindableName() : 0;
        if (name == 0) {
            t = Texture2D::whiteTexture().get();
            name = t->BindableName();
        }
        names[u.unit] = name;
        if (u.unit == 0) mainTexture = t;
    }
    State().UseProgram(program_);
    for (auto& u : uniforms_)
        if (u.unit >= 0) State().BindTexture(u.unit, names[u.unit]);
    if (viewProjection_ >= 0) glUniformMatrix4fv(viewProjection_, 1, GL_FALSE, draw.viewProjection.Data());
    // Written even for an unclipped draw, because a program keeps its uniform values and would
    // otherwise clip with the rectangle of an earlier draw.
    if (clipRect_ >= 0) {
        if (draw.clip)
            glUniform4f(clipRect_, draw.clipRect.xMin(), draw.clipRect.yMin(), draw.clipRect.xMax(),
                        draw.clipRect.yMax());
        else
            glUniform4f(clipRect_, -1e30f, -1e30f, 1e30f, 1e30f);
    }
    if (mainTexelSize_ >= 0) {
        float w = mainTexture ? static_cast<float>(mainTexture->width()) : 1.0f;
        float h = mainTexture ? static_cast<float>(mainTexture->height()) : 1.0f;
        // A 256 x 128 texture gives (0.00390625, 0.0078125, 256, 128). A zero side gives 0 rather
        // than a division by zero.
        glUniform4f(mainTexelSize_, w > 0 ? 1.0f / w : 0.0f, h > 0 ? 1.0f / h : 0.0f, w, h);
    }
    for (auto& u : uniforms_) {
        if (u.unit >= 0) continue;
        // Starts at zero, then takes the material's number, else the shader's default. A texture
        // stored under a numeric uniform's name is passed over. The result is written on each
        // draw, so no value lingers from another material.
        Vector4 v{};
        const Material::Value* value = material ? material->Find(u.name) : nullptr;
        if (value && !value->isTexture) {
            v = value->number;
        } else if (const Vector4* d = DefaultValue(u.name)) {
            v = *d;
        }
        switch (u.type) {
            case GL_FLOAT:
                glUniform1f(u.location, v.x);
                break;
            case GL_FLOAT_VEC2:
                glUniform2f(u.location, v.x, v.y);
                break;
            case GL_FLOAT_VEC3:
                glUniform3f(u.location, v.x, v.y, v.z);
                break;
            case GL_FLOAT_VEC4:
                glUniform4f(u.location, v.x, v.y, v.z, v.w);
                break;
            case GL_INT:
            case GL_BOOL:
                // Integers and bools travel as floats and are rounded, not cut: 2.6 becomes 3, and
                // 0.4 becomes 0, which is false.
                glUniform1i(u.location, static_cast<GLint>(std::lround(v.x)));
                break;
            case GL_INT_VEC2:
                glUniform2i(u.location, static_cast<GLint>(std::lround(v.x)),
                            static_cast<GLint>(std::lround(v.y)));
                break;
            default:
                break;  // matrices and arrays are not material properties
        }
    }
    return true;
}

}  // namespace Engine
