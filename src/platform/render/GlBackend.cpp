#include "platform/render/GlBackend.h"

#include "platform/core/Log.h"
#include "platform/render/GlApi.h"
#include "platform/render/GlShaders.h"
#include "platform/render/RenderSettings.h"
#include "platform/render/RenderTarget.h"
#include "platform/render/Window.h"

#include <algorithm>
#include <cstddef>
#include <unordered_map>
#include <vector>

namespace rv {
namespace {

static_assert(sizeof(InstanceData) == 100, "instance attributes assume a packed layout");
static_assert(sizeof(QuadVertex) == 36, "quad attributes assume a packed layout");
static_assert(sizeof(UiVertex) == 32, "interface attributes assume a packed layout");

// GPU copies not drawn for this many frames are freed.
constexpr int64_t kUnusedFrames = 600;

constexpr GLuint kInstanceAttrib = 3;

struct Program {
    GLuint id = 0;
    std::vector<std::pair<std::string, GLint>> uniforms;

    GLint Loc(const char* name) {
        for (const auto& [n, loc] : uniforms) {
            if (n == name) {
                return loc;
            }
        }
        const GLint loc = glGetUniformLocation(id, name);
        uniforms.emplace_back(name, loc);
        return loc;
    }
    void Set(const char* name, float v) { glUniform1f(Loc(name), v); }
    void Set(const char* name, int v) { glUniform1i(Loc(name), v); }
    void Set(const char* name, const Vec2& v) { glUniform2f(Loc(name), v.x, v.y); }
    void Set(const char* name, const Vec3& v) { glUniform3f(Loc(name), v.x, v.y, v.z); }
    void Set(const char* name, const Color& c) { glUniform4f(Loc(name), c.r, c.g, c.b, c.a); }
    void Set(const char* name, const Mat4& m) {
        glUniformMatrix4fv(Loc(name), 1, GL_FALSE, &m[0][0]);
    }
};

Vec3 Rgb(const Color& c) {
    return {c.r, c.g, c.b};
}

struct GpuMesh {
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint64_t version = 0;
    int64_t lastUsed = 0;
};

struct GpuTexture {
    GLuint id = 0;
    uint64_t version = 0;
    const void* data = nullptr;
    int width = 0, height = 0;
    int64_t lastUsed = 0;
};

struct GpuTarget {
    GLuint fbo = 0, color = 0, depth = 0;
    bool ok = false;
    bool drawn = false;
};

// The multisampled buffer the screen's passes draw into, resolved into the
// window at the end of each frame.
struct ScreenBuffer {
    GLuint fbo = 0, color = 0, depth = 0;
    bool texture = false;  // colour in a multisampled texture, else a renderbuffer
    int width = 0, height = 0;
    bool resolvedOnce = false;
};

class GlBackend final : public RenderBackend {
public:
    GlBackend(bool gles, int samples) : gles_(gles), screenSamples_(samples) {}
    ~GlBackend() override;

    bool Init(std::string& error);
    [[nodiscard]] bool hasGpu() const override { return true; }
    [[nodiscard]] std::string name() const override { return name_; }
    void Draw(const FrameData& frame) override;
    bool Read(const RenderTarget* target, int width, int height, PixelImage& out,
              bool withAlpha) override;
    void ReleaseTarget(uint64_t id) override;
    void EndFrame() override;
    void Abandon() override { abandoned_ = true; }
    [[nodiscard]] int maxDrawableSide() const override;

private:
    bool Compile(Program& p, const char* what, const std::string& defines, const char* vs,
                 const char* fs, bool multisampleTextures = false);
    void MakeScreenColor(GLenum format, int width, int height);
    bool MakeShadowMap(int size);
    void FreeShadowMap();
    GLuint TextureOf(const Texture* t);
    void UploadMipLevels(const Texture& t);
    GLuint UiTextureOf(const UiTexture* t);
    GpuMesh* MeshOf(const Mesh& m);
    GpuTarget* TargetOf(RenderTarget* t);
    void PointInstances(uint32_t firstInstance);
    void BeginPassState();
    void DrawShadow(const CameraPass& pass);
    void DrawSurfaces(const FrameData& frame, const CameraPass& pass,
                      const std::vector<DrawBatch>& batches, bool blended);
    void DrawOutlines(const CameraPass& pass);
    void DrawQuads(const FrameData& frame, const CameraPass& pass);
    bool DrawUi(const FrameData& frame, GLuint screen);
    GLuint ScreenFramebuffer(int width, int height);
    void ResolveScreen(int width, int height);
    void FreeScreenBuffer();
    Program* ProgramFor(const Material& m);
    void SetPassUniforms(Program& p, const FrameData& frame, const CameraPass& pass);
    void SetMaterialUniforms(Program& p, const Material& m, const CameraPass& pass);
    void CheckErrors(const char* where);

    bool gles_;
    bool abandoned_ = false;
    std::string name_;
    int64_t frameNo_ = 0;
    int errorReports_ = 0;

    Program lit_, unlit_, water_, shadow_, outline_, quad_, ui_, resolve_;
    bool litOk_ = false, unlitOk_ = false, waterOk_ = false, shadowProgOk_ = false;
    bool outlineOk_ = false, quadOk_ = false, uiOk_ = false, resolveOk_ = false;
    GLuint resolveVao_ = 0;
    bool shadowsOk_ = false;  // depth texture, framebuffer and shader all work
    int shadowSize_ = 0;
    GLuint shadowFbo_ = 0, shadowTex_ = 0;
    GLint maxTextureSize_ = 0, maxRenderbufferSize_ = 0;
    GLint maxViewport_[2] = {0, 0};

    GLuint instanceVbo_ = 0;
    size_t instanceCapacity_ = 0;
    GLuint quadVao_ = 0, quadVbo_ = 0, quadIbo_ = 0;
    size_t quadVboCapacity_ = 0, quadIboCapacity_ = 0;
    GLuint uiVao_ = 0, uiVbo_ = 0, uiIbo_ = 0;
    size_t uiVboCapacity_ = 0, uiIboCapacity_ = 0;
    GLuint white_ = 0;
    int screenSamples_;  // 0: the screen's passes draw straight into the window
    ScreenBuffer screen_;

    std::unordered_map<uint64_t, GpuMesh> meshes_;
    std::unordered_map<uint64_t, GpuTexture> textures_;
    std::unordered_map<const UiTexture*, GpuTexture> uiTextures_;
    std::unordered_map<uint64_t, GpuTarget> targets_;

    // Per-frame and per-pass state while drawing.
    float sunShadowStrength_ = 0;
    Program* bound_ = nullptr;
    const Material* boundMaterial_ = nullptr;
    bool passUniformsSet_[3] = {};
};

// Uploads into a stream buffer, growing it when needed.
void Stream(GLenum target, GLuint buffer, size_t& capacity, const void* data, size_t bytes) {
    glBindBuffer(target, buffer);
    if (bytes > capacity) {
        capacity = std::max(bytes, capacity * 2);
        glBufferData(target, static_cast<GLsizeiptr>(capacity), nullptr, GL_STREAM_DRAW);
    }
    if (bytes > 0) {
        glBufferSubData(target, 0, static_cast<GLsizeiptr>(bytes), data);
    }
}

std::string ShaderLog(GLuint object, bool program) {
    GLint len = 0;
    program ? glGetProgramiv(object, GL_INFO_LOG_LENGTH, &len)
            : glGetShaderiv(object, GL_INFO_LOG_LENGTH, &len);
    std::string log(static_cast<size_t>(std::max(len, 1)), '\0');
    program ? glGetProgramInfoLog(object, len, nullptr, log.data())
            : glGetShaderInfoLog(object, len, nullptr, log.data());
    while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) {
        log.pop_back();
    }
    return log;
}

GLuint CompileStage(GLenum stage, const std::string& source, const char* what) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        LogError("render: the ", what, stage == GL_VERTEX_SHADER ? " vertex" : " fragment",
                 " shader does not compile: ", ShaderLog(s, false));
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

bool GlBackend::Compile(Program& p, const char* what, const std::string& defines, const char* vs,
                        const char* fs, bool multisampleTextures) {
    if (p.id) {
        glDeleteProgram(p.id);
        p = Program{};
    }
    GLuint v = CompileStage(GL_VERTEX_SHADER,
                            glsl::Assemble(gles_, defines, vs, multisampleTextures), what);
    GLuint f = CompileStage(GL_FRAGMENT_SHADER,
                            glsl::Assemble(gles_, defines, fs, multisampleTextures), what);
    if (!v || !f) {
        glDeleteShader(v);
        glDeleteShader(f);
        return false;
    }
    GLuint prog = glCreateProgram();
    glAttachShader(prog, v);
    glAttachShader(prog, f);
    glLinkProgram(prog);
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(prog, GL_LINK_STATUS, &ok);
    if (!ok) {
        LogError("render: the ", what, " shader does not link: ", ShaderLog(prog, true));
        glDeleteProgram(prog);
        return false;
    }
    p.id = prog;
    return true;
}

bool GlBackend::MakeShadowMap(int size) {
    FreeShadowMap();
    size = std::clamp(size, 256, std::max(256, static_cast<int>(maxTextureSize_)));
    glGenTextures(1, &shadowTex_);
    glBindTexture(GL_TEXTURE_2D, shadowTex_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT,
                 GL_UNSIGNED_INT, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    glGenFramebuffers(1, &shadowFbo_);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowTex_, 0);
    const GLenum none = GL_NONE;
    glDrawBuffers(1, &none);
    glReadBuffer(GL_NONE);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glBindTexture(GL_TEXTURE_2D, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("render: shadow map unavailable (depth framebuffer status 0x", Str(status),
                 "); drawing without shadows");
        FreeShadowMap();
        return false;
    }
    shadowSize_ = size;
    return true;
}

void GlBackend::FreeShadowMap() {
    if (shadowFbo_) {
        glDeleteFramebuffers(1, &shadowFbo_);
    }
    if (shadowTex_) {
        glDeleteTextures(1, &shadowTex_);
    }
    shadowFbo_ = shadowTex_ = 0;
    shadowSize_ = 0;
}

bool GlBackend::Init(std::string& error) {
    const int version = gl::ContextVersion();
    const bool esContext = !gl::DesktopContext();
    const char* versionText = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const char* rendererText = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    name_ =
        Str(versionText ? versionText : "unknown GL", " on ", rendererText ? rendererText : "?");
    if ((esContext && version < 30) || (!esContext && version < 33)) {
        error =
            Str("the context offers ", name_, ", the renderer needs OpenGL ES 3.0 or OpenGL 3.3");
        return false;
    }
    gles_ = esContext;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTextureSize_);
    glGetIntegerv(GL_MAX_RENDERBUFFER_SIZE, &maxRenderbufferSize_);
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport_);
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    screenSamples_ = std::clamp(screenSamples_, 0, static_cast<int>(maxSamples));

    shadowsOk_ = MakeShadowMap(RenderSettings::Current().shadowMapSize);
    shadowProgOk_ =
        shadowsOk_ && Compile(shadow_, "shadow", "", glsl::kShadowVertex, glsl::kShadowFragment);
    shadowsOk_ = shadowsOk_ && shadowProgOk_;
    const std::string shadowDefine = shadowsOk_ ? "#define SHADOWS\n" : "";
    litOk_ = Compile(lit_, "lit", "#define LIT\n" + shadowDefine, glsl::kMeshVertex,
                     glsl::kMeshFragment);
    if (!litOk_ && shadowsOk_) {
        LogWarning("render: trying the lit shader without shadows");
        shadowsOk_ = false;
        litOk_ = Compile(lit_, "lit", "#define LIT\n", glsl::kMeshVertex, glsl::kMeshFragment);
    }
    waterOk_ =
        Compile(water_, "water",
                "#define LIT\n#define WATER\n" + std::string(shadowsOk_ ? "#define SHADOWS\n" : ""),
                glsl::kMeshVertex, glsl::kMeshFragment);
    unlitOk_ = Compile(unlit_, "unlit", "", glsl::kMeshVertex, glsl::kMeshFragment);
    outlineOk_ = Compile(outline_, "outline", "", glsl::kOutlineVertex, glsl::kOutlineFragment);
    quadOk_ = Compile(quad_, "sprite", "", glsl::kQuadVertex, glsl::kQuadFragment);
    uiOk_ = Compile(ui_, "interface", "", glsl::kUiVertex, glsl::kUiFragment);
#if !defined(RARAVEDU_GLES3_DIRECT)
    // The screen's samples are averaged by a shader of ours where the context
    // has multisampled textures: a software driver compiles its own resolve
    // blit anew every run (~60 ms of the first frame), ours comes from its
    // shader cache. Elsewhere the blit resolves.
    if (screenSamples_ > 0 && version >= (gles_ ? 31 : 32)) {
        resolveOk_ =
            Compile(resolve_, "resolve", "", glsl::kResolveVertex, glsl::kResolveFragment, true);
        glGenVertexArrays(1, &resolveVao_);
    }
#endif
    if (!litOk_ && !unlitOk_) {
        LogError("render: no surface shader works; the 3D pass is off");
    } else if (!litOk_) {
        LogError("render: lit surfaces fall back to flat colour");
    }
    if (!outlineOk_) {
        LogError("render: outlines are off");
    }
    if (!quadOk_) {
        LogError("render: sprites and particles are off");
    }
    if (!uiOk_) {
        LogError("render: the interface pass is off");
    }

    glGenBuffers(1, &instanceVbo_);
    glGenVertexArrays(1, &quadVao_);
    glGenBuffers(1, &quadVbo_);
    glGenBuffers(1, &quadIbo_);
    glBindVertexArray(quadVao_);
    glBindBuffer(GL_ARRAY_BUFFER, quadVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, quadIbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(QuadVertex),
                          reinterpret_cast<void*>(offsetof(QuadVertex, color)));
    glGenVertexArrays(1, &uiVao_);
    glGenBuffers(1, &uiVbo_);
    glGenBuffers(1, &uiIbo_);
    glBindVertexArray(uiVao_);
    glBindBuffer(GL_ARRAY_BUFFER, uiVbo_);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo_);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, position)));
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, uv)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, sizeof(UiVertex),
                          reinterpret_cast<void*>(offsetof(UiVertex, color)));
    glBindVertexArray(0);

    const uint8_t white[4] = {255, 255, 255, 255};
    glGenTextures(1, &white_);
    glBindTexture(GL_TEXTURE_2D, white_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    CheckErrors("start-up");
    Log("render: ", name_, shadowsOk_ ? ", shadows on" : ", no shadows",
        screenSamples_ > 0 ? Str(", ", screenSamples_, "x MSAA") : "");
    return true;
}

GlBackend::~GlBackend() {
    if (abandoned_) {
        return;
    }
    for (auto& [id, m] : meshes_) {
        glDeleteVertexArrays(1, &m.vao);
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ibo);
    }
    for (auto& [id, t] : textures_) {
        glDeleteTextures(1, &t.id);
    }
    for (auto& [p, t] : uiTextures_) {
        glDeleteTextures(1, &t.id);
    }
    for (auto& [id, t] : targets_) {
        glDeleteFramebuffers(1, &t.fbo);
        glDeleteTextures(1, &t.color);
        glDeleteRenderbuffers(1, &t.depth);
    }
    FreeShadowMap();
    FreeScreenBuffer();
    for (Program* p : {&lit_, &unlit_, &water_, &shadow_, &outline_, &quad_, &ui_, &resolve_}) {
        if (p->id) {
            glDeleteProgram(p->id);
        }
    }
    glDeleteBuffers(1, &instanceVbo_);
    glDeleteVertexArrays(1, &quadVao_);
    glDeleteBuffers(1, &quadVbo_);
    glDeleteBuffers(1, &quadIbo_);
    glDeleteVertexArrays(1, &uiVao_);
    glDeleteBuffers(1, &uiVbo_);
    glDeleteBuffers(1, &uiIbo_);
    glDeleteTextures(1, &white_);
    if (resolveVao_) {
        glDeleteVertexArrays(1, &resolveVao_);
    }
}

void GlBackend::CheckErrors(const char* where) {
    for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError()) {
        if (errorReports_ < 20) {
            ++errorReports_;
            LogWarning("render: GL error 0x", Str(static_cast<unsigned>(e)), " during ", where);
        }
    }
}

GLuint GlBackend::TextureOf(const Texture* t) {
    if (!t) {
        return white_;
    }
    GpuTexture& g = textures_[t->id()];
    g.lastUsed = frameNo_;
    if (g.id && g.version == t->version()) {
        return g.id;
    }
    if (!g.id) {
        glGenTextures(1, &g.id);
    }
    g.version = t->version();
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->pixels().data());
    const GLint wrap = t->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, t->linearFilter ? GL_LINEAR : GL_NEAREST);
    if (t->mipmaps) {
        UploadMipLevels(*t);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        t->linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST);
    } else {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                        t->linearFilter ? GL_LINEAR : GL_NEAREST);
    }
    return g.id;
}

void GlBackend::UploadMipLevels(const Texture& t) {
    // Made here rather than by glGenerateMipmap: a software GPU compiles a
    // blit program on its first call (~85 ms, not in its shader cache).
    RgbaLevel level{t.width(), t.height(), {}};
    const uint8_t* above = t.pixels().data();
    for (GLint n = 1; level.width > 1 || level.height > 1; ++n) {
        level = HalveRgba(above, level.width, level.height);
        glTexImage2D(GL_TEXTURE_2D, n, GL_RGBA8, level.width, level.height, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, level.pixels.data());
        above = level.pixels.data();
    }
}

GLuint GlBackend::UiTextureOf(const UiTexture* t) {
    if (!t || t->width <= 0 || t->height <= 0 ||
        t->rgba.size() < static_cast<size_t>(t->width) * static_cast<size_t>(t->height) * 4) {
        return white_;
    }
    GpuTexture& g = uiTextures_[t];
    g.lastUsed = frameNo_;
    // Pointer and version name the picture; size and storage guard against a
    // new texture reusing a freed one's address.
    if (g.id && g.version == t->version && g.data == t->rgba.data() && g.width == t->width &&
        g.height == t->height) {
        return g.id;
    }
    if (!g.id) {
        glGenTextures(1, &g.id);
    }
    g.version = t->version;
    g.data = t->rgba.data();
    g.width = t->width;
    g.height = t->height;
    glBindTexture(GL_TEXTURE_2D, g.id);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width, t->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 t->rgba.data());
    const GLint filter = t->linearFilter ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return g.id;
}

GpuMesh* GlBackend::MeshOf(const Mesh& m) {
    GpuMesh& g = meshes_[m.id()];
    g.lastUsed = frameNo_;
    if (g.vao && g.version == m.version()) {
        return &g;
    }
    if (!g.vao) {
        glGenVertexArrays(1, &g.vao);
        glGenBuffers(1, &g.vbo);
        glGenBuffers(1, &g.ibo);
    }
    g.version = m.version();
    std::vector<float> interleaved;
    interleaved.reserve(m.positions.size() * 8);
    for (size_t i = 0; i < m.positions.size(); ++i) {
        const Vec3& p = m.positions[i];
        const Vec3& n = m.normals[i];
        const Vec2& uv = m.uvs[i];
        interleaved.insert(interleaved.end(), {p.x, p.y, p.z, n.x, n.y, n.z, uv.x, uv.y});
    }
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(interleaved.size() * sizeof(float)),
                 interleaved.data(), GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER,
                 static_cast<GLsizeiptr>(m.indices.size() * sizeof(uint32_t)), m.indices.data(),
                 GL_STATIC_DRAW);
    const GLsizei stride = 8 * sizeof(float);
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(3 * sizeof(float)));
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, stride,
                          reinterpret_cast<void*>(6 * sizeof(float)));
    for (GLuint a = kInstanceAttrib; a < kInstanceAttrib + 7; ++a) {
        glEnableVertexAttribArray(a);
        glVertexAttribDivisor(a, 1);
    }
    return &g;
}

void GlBackend::PointInstances(uint32_t firstInstance) {
    // The bound VAO reads instance attributes from here on.
    glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
    const size_t base = static_cast<size_t>(firstInstance) * sizeof(InstanceData);
    for (GLuint c = 0; c < 4; ++c) {
        glVertexAttribPointer(
            kInstanceAttrib + c, 4, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
            reinterpret_cast<void*>(base + offsetof(InstanceData, model) + size_t{c} * 16));
    }
    const size_t normals[3] = {offsetof(InstanceData, normal0), offsetof(InstanceData, normal1),
                               offsetof(InstanceData, normal2)};
    for (GLuint c = 0; c < 3; ++c) {
        glVertexAttribPointer(kInstanceAttrib + 4 + c, 3, GL_FLOAT, GL_FALSE, sizeof(InstanceData),
                              reinterpret_cast<void*>(base + normals[c]));
    }
}

int GlBackend::maxDrawableSide() const {
    int side = std::min(maxTextureSize_, maxRenderbufferSize_);
    // A context that gives no viewport limit is held to the other two.
    for (GLint viewport : maxViewport_) {
        if (viewport > 0) {
            side = std::min(side, static_cast<int>(viewport));
        }
    }
    return side;
}

GpuTarget* GlBackend::TargetOf(RenderTarget* t) {
    auto found = targets_.find(t->id());
    if (found != targets_.end()) {
        return found->second.ok ? &found->second : nullptr;
    }
    GpuTarget& g = targets_[t->id()];
    if (t->width() > maxTextureSize_ || t->height() > maxTextureSize_ ||
        t->width() > maxRenderbufferSize_ || t->height() > maxRenderbufferSize_) {
        LogError("render: a ", t->width(), "x", t->height(),
                 " render target exceeds the GPU's limit of ",
                 std::min(maxTextureSize_, maxRenderbufferSize_), " pixels a side");
        return nullptr;
    }
    glGenFramebuffers(1, &g.fbo);
    glGenTextures(1, &g.color);
    glBindTexture(GL_TEXTURE_2D, g.color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->width(), t->height(), 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, g.color, 0);
    if (t->depthBuffer()) {
        glGenRenderbuffers(1, &g.depth);
        glBindRenderbuffer(GL_RENDERBUFFER, g.depth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t->width(), t->height());
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, g.depth);
    }
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogError("render: a ", t->width(), "x", t->height(),
                 " render target is not usable (framebuffer status 0x", Str(status), ")");
        return nullptr;
    }
    g.ok = true;
    return &g;
}

void GlBackend::ReleaseTarget(uint64_t id) {
    auto found = targets_.find(id);
    if (found == targets_.end()) {
        return;
    }
    GpuTarget& g = found->second;
    glDeleteFramebuffers(1, &g.fbo);
    glDeleteTextures(1, &g.color);
    glDeleteRenderbuffers(1, &g.depth);
    targets_.erase(found);
}

Program* GlBackend::ProgramFor(const Material& m) {
    switch (m.kind) {
        case MaterialKind::Unlit:
            return unlitOk_ ? &unlit_ : nullptr;
        case MaterialKind::Water:
            if (waterOk_) {
                return &water_;
            }
            [[fallthrough]];
        case MaterialKind::Lit:
        case MaterialKind::Transparent:
            return litOk_ ? &lit_ : unlitOk_ ? &unlit_ : nullptr;
    }
    return nullptr;
}

void GlBackend::SetPassUniforms(Program& p, const FrameData& frame, const CameraPass& pass) {
    const RenderSettings& s = RenderSettings::Current();
    p.Set("uViewProj", pass.projection * pass.view);
    p.Set("uLightViewProj", pass.shadow.lightViewProj);
    p.Set("uCameraPos", pass.position);
    p.Set("uTime", frame.time);
    const float k = s.ambientIntensity;
    p.Set("uAmbientSky", Rgb(s.ambientSky) * k);
    p.Set("uAmbientGround", Rgb(s.ambientGround) * k);
    p.Set("uSunDir", frame.sun.direction);
    p.Set("uSunColor", frame.sun.present ? Rgb(frame.sun.color) : Vec3(0));
    p.Set("uFogColor", Rgb(s.fogColor));
    p.Set("uFog", Vec3(s.fogStart, s.fogEnd, s.fog ? 1.0f : 0.0f));
    p.Set("uShadowBias", s.shadowBias);
    p.Set("uNormalOffset", s.shadowNormalOffset);
    p.Set("uShadowTexel", Vec2(1.0f / static_cast<float>(std::max(shadowSize_, 1))));
    p.Set("uMainTex", 0);
    p.Set("uShadowMap", 1);
}

void GlBackend::SetMaterialUniforms(Program& p, const Material& m, const CameraPass& pass) {
    p.Set("uColor", m.color);
    p.Set("uTexScale", m.textureScale);
    p.Set("uSpecular", m.specular);
    p.Set("uShininess", std::max(m.shininess, 1.0f));
    p.Set("uEmission", m.emission);
    p.Set("uWaterTint", m.waterTint);
    p.Set("uWaveHeight", m.kind == MaterialKind::Water ? m.waveHeight : 0.0f);
    p.Set("uWaveSpeed", m.waveSpeed);
    const bool shadowed = shadowsOk_ && pass.shadow.enabled && m.receiveShadows;
    p.Set("uShadowStrength", shadowed ? sunShadowStrength_ : 0.0f);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, TextureOf(m.mainTexture.get()));
}

void GlBackend::DrawShadow(const CameraPass& pass) {
    if (!shadowsOk_ || !pass.shadow.enabled) {
        return;
    }
    const int wanted = RenderSettings::Current().shadowMapSize;
    if (wanted != shadowSize_ &&
        std::clamp(wanted, 256, static_cast<int>(maxTextureSize_)) != shadowSize_) {
        if (!MakeShadowMap(wanted)) {
            shadowsOk_ = false;
            return;
        }
    }
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, shadowSize_, shadowSize_);
    glDisable(GL_SCISSOR_TEST);
    glDepthMask(GL_TRUE);
    glClear(GL_DEPTH_BUFFER_BIT);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    glPolygonOffset(1.5f, 3.0f);
    glUseProgram(shadow_.id);
    shadow_.Set("uLightViewProj", pass.shadow.lightViewProj);
    for (const DrawBatch& b : pass.shadow.batches) {
        GpuMesh* g = MeshOf(*b.mesh);
        glBindVertexArray(g->vao);
        PointInstances(b.firstInstance);
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(b.subMesh.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<size_t>(b.subMesh.firstIndex) * 4),
            static_cast<GLsizei>(b.instanceCount));
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void GlBackend::DrawSurfaces(const FrameData& frame, const CameraPass& pass,
                             const std::vector<DrawBatch>& batches, bool blended) {
    if (blended) {
        glEnable(GL_BLEND);
        glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
    } else {
        glDisable(GL_BLEND);
        glDepthMask(GL_TRUE);
    }
    glEnable(GL_CULL_FACE);
    glCullFace(GL_BACK);
    for (const DrawBatch& b : batches) {
        Program* p = ProgramFor(*b.material);
        if (!p) {
            continue;
        }
        if (p != bound_) {
            glUseProgram(p->id);
            bound_ = p;
            boundMaterial_ = nullptr;
            const int slot = p == &lit_ ? 0 : p == &unlit_ ? 1 : 2;
            if (!passUniformsSet_[slot]) {
                SetPassUniforms(*p, frame, pass);
                passUniformsSet_[slot] = true;
            }
        }
        if (b.material != boundMaterial_) {
            SetMaterialUniforms(*p, *b.material, pass);
            boundMaterial_ = b.material;
        }
        GpuMesh* g = MeshOf(*b.mesh);
        glBindVertexArray(g->vao);
        PointInstances(b.firstInstance);
        glDrawElementsInstanced(
            GL_TRIANGLES, static_cast<GLsizei>(b.subMesh.indexCount), GL_UNSIGNED_INT,
            reinterpret_cast<void*>(static_cast<size_t>(b.subMesh.firstIndex) * 4),
            static_cast<GLsizei>(b.instanceCount));
    }
    glDepthMask(GL_TRUE);
}

void GlBackend::DrawOutlines(const CameraPass& pass) {
    if (!outlineOk_ || pass.outlines.empty()) {
        return;
    }
    glUseProgram(outline_.id);
    bound_ = &outline_;
    outline_.Set("uViewProj", pass.projection * pass.view);
    outline_.Set("uViewport",
                 Vec2(std::max(pass.viewport.width, 1.0f), std::max(pass.viewport.height, 1.0f)));
    glDisable(GL_BLEND);
    glEnable(GL_CULL_FACE);
    glCullFace(GL_FRONT);  // the hull's inside faces show around the silhouette
    glDepthFunc(GL_LEQUAL);
    for (const OutlineDraw& o : pass.outlines) {
        outline_.Set("uColor", o.color);
        outline_.Set("uWidth", o.width);
        outline_.Set("uCenter", o.mesh->bounds().center);
        GpuMesh* g = MeshOf(*o.mesh);
        glBindVertexArray(g->vao);
        PointInstances(o.instance);
        glDrawElementsInstanced(GL_TRIANGLES, static_cast<GLsizei>(o.mesh->indices.size()),
                                GL_UNSIGNED_INT, nullptr, 1);
    }
    glCullFace(GL_BACK);
    glDepthFunc(GL_LESS);
}

void GlBackend::DrawQuads(const FrameData& frame, const CameraPass& pass) {
    if (!quadOk_ || pass.quads.empty()) {
        return;
    }
    const RenderSettings& s = RenderSettings::Current();
    glUseProgram(quad_.id);
    bound_ = &quad_;
    quad_.Set("uViewProj", pass.projection * pass.view);
    quad_.Set("uCameraPos", pass.position);
    quad_.Set("uFogColor", Rgb(s.fogColor));
    quad_.Set("uFog", Vec3(s.fogStart, s.fogEnd, s.fog ? 1.0f : 0.0f));
    quad_.Set("uMainTex", 0);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(quadVao_);
    for (const QuadBatch& q : pass.quads) {
        quad_.Set("uSoft", q.softCircle ? 1.0f : 0.0f);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, TextureOf(q.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(q.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(q.firstIndex) * 4));
    }
    glDepthMask(GL_TRUE);
    (void)frame;
}

bool GlBackend::DrawUi(const FrameData& frame, GLuint screen) {
    const UiDrawList* ui = frame.ui;
    if (!uiOk_ || !ui || ui->commands.empty() || ui->vertices.empty()) {
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, screen);
    glViewport(0, 0, frame.screenWidth, frame.screenHeight);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(ui_.id);
    bound_ = &ui_;
    ui_.Set("uScreen",
            Vec2(static_cast<float>(frame.screenWidth), static_cast<float>(frame.screenHeight)));
    ui_.Set("uMainTex", 0);
    glBindVertexArray(uiVao_);
    Stream(GL_ARRAY_BUFFER, uiVbo_, uiVboCapacity_, ui->vertices.data(),
           ui->vertices.size() * sizeof(UiVertex));
    Stream(GL_ELEMENT_ARRAY_BUFFER, uiIbo_, uiIboCapacity_, ui->indices.data(),
           ui->indices.size() * sizeof(uint32_t));
    glActiveTexture(GL_TEXTURE0);
    for (const UiDrawCommand& c : ui->commands) {
        if (c.indexCount == 0 ||
            static_cast<size_t>(c.firstIndex) + c.indexCount > ui->indices.size()) {
            continue;
        }
        if (c.clip.width > 0) {
            glEnable(GL_SCISSOR_TEST);
            glScissor(static_cast<GLint>(c.clip.x), static_cast<GLint>(c.clip.y),
                      static_cast<GLsizei>(std::max(c.clip.width, 0.0f)),
                      static_cast<GLsizei>(std::max(c.clip.height, 0.0f)));
        } else {
            glDisable(GL_SCISSOR_TEST);
        }
        glBindTexture(GL_TEXTURE_2D, UiTextureOf(c.texture));
        glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(c.indexCount), GL_UNSIGNED_INT,
                       reinterpret_cast<void*>(static_cast<size_t>(c.firstIndex) * 4));
    }
    glDisable(GL_SCISSOR_TEST);
    return true;
}

GLuint GlBackend::ScreenFramebuffer(int width, int height) {
    if (screenSamples_ <= 0 || width <= 0 || height <= 0) {
        return 0;
    }
    if (screen_.fbo && screen_.width == width && screen_.height == height) {
        return screen_.fbo;
    }
    FreeScreenBuffer();
    // A multisampled buffer resolves only into the very format of the
    // window's: with alpha or without.
    constexpr GLenum kBackLeft = 0x0402;  // desktop GL's name of the back buffer
    GLint alpha = 0;
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glGetFramebufferAttachmentParameteriv(GL_FRAMEBUFFER, gles_ ? GL_BACK : kBackLeft,
                                          GL_FRAMEBUFFER_ATTACHMENT_ALPHA_SIZE, &alpha);
    const GLenum format = alpha > 0 ? GL_RGBA8 : GL_RGB8;
    MakeScreenColor(format, width, height);
    glGenRenderbuffers(1, &screen_.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, screen_.depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, screenSamples_, GL_DEPTH24_STENCIL8, width,
                                     height);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glGenFramebuffers(1, &screen_.fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, screen_.fbo);
    if (screen_.texture) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE,
                               screen_.color, 0);
    } else {
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                  screen_.color);
    }
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                              screen_.depth);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
        LogWarning("render: no ", screenSamples_, "x MSAA screen buffer (framebuffer status 0x",
                   Str(status), "); drawing without MSAA");
        FreeScreenBuffer();
        screenSamples_ = 0;
        return 0;
    }
    screen_.width = width;
    screen_.height = height;
    return screen_.fbo;
}

void GlBackend::MakeScreenColor(GLenum format, int width, int height) {
#if !defined(RARAVEDU_GLES3_DIRECT)
    if (resolveOk_) {
        glGenTextures(1, &screen_.color);
        screen_.texture = true;
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, screen_.color);
        if (gles_) {
            glTexStorage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, screenSamples_, format, width,
                                      height, GL_TRUE);
        } else {
            glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, screenSamples_, format, width,
                                    height, GL_TRUE);
        }
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        return;
    }
#endif
    glGenRenderbuffers(1, &screen_.color);
    glBindRenderbuffer(GL_RENDERBUFFER, screen_.color);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, screenSamples_, format, width, height);
}

void GlBackend::ResolveScreen(int width, int height) {
    if (!screen_.resolvedOnce) {
        CheckErrors("drawing");  // so that what follows is the resolve's alone
    }
    glDisable(GL_SCISSOR_TEST);
    if (screen_.texture) {
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_BLEND);
        glUseProgram(resolve_.id);
        bound_ = &resolve_;
        resolve_.Set("uScreen", 0);
        resolve_.Set("uSamples", screenSamples_);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, screen_.color);
        glBindVertexArray(resolveVao_);
        glDrawArrays(GL_TRIANGLES, 0, 3);
        glBindVertexArray(0);
        glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_.fbo);
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, screen_.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT,
                          GL_NEAREST);
    }
    if (gles_) {
        // A tiled GPU then need not write the samples back to memory.
        const GLenum parts[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_STENCIL_ATTACHMENT};
        glInvalidateFramebuffer(GL_READ_FRAMEBUFFER, 2, parts);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (screen_.resolvedOnce) {
        return;
    }
    screen_.resolvedOnce = true;
    if (const GLenum e = glGetError(); e != GL_NO_ERROR) {
        // This frame is lost; the next ones draw straight into the window.
        LogWarning("render: the MSAA screen buffer does not resolve into the window (GL error 0x",
                   Str(static_cast<unsigned>(e)), "); drawing without MSAA");
        FreeScreenBuffer();
        screenSamples_ = 0;
    }
}

void GlBackend::FreeScreenBuffer() {
    if (screen_.fbo) {
        glDeleteFramebuffers(1, &screen_.fbo);
    }
    if (screen_.color && screen_.texture) {
        glDeleteTextures(1, &screen_.color);
    } else if (screen_.color) {
        glDeleteRenderbuffers(1, &screen_.color);
    }
    if (screen_.depth) {
        glDeleteRenderbuffers(1, &screen_.depth);
    }
    screen_ = ScreenBuffer{};
}

void GlBackend::BeginPassState() {
    bound_ = nullptr;
    boundMaterial_ = nullptr;
    passUniformsSet_[0] = passUniformsSet_[1] = passUniformsSet_[2] = false;
}

void GlBackend::Draw(const FrameData& frame) {
    ++frameNo_;
    sunShadowStrength_ = frame.sun.present ? frame.sun.shadowStrength : 0.0f;
    glFrontFace(GL_CW);  // our meshes wind clockwise seen from outside
    Stream(GL_ARRAY_BUFFER, instanceVbo_, instanceCapacity_, frame.instances.data(),
           frame.instances.size() * sizeof(InstanceData));
    if (!frame.quadVertices.empty()) {
        glBindVertexArray(0);
        Stream(GL_ARRAY_BUFFER, quadVbo_, quadVboCapacity_, frame.quadVertices.data(),
               frame.quadVertices.size() * sizeof(QuadVertex));
        glBindVertexArray(quadVao_);
        Stream(GL_ELEMENT_ARRAY_BUFFER, quadIbo_, quadIboCapacity_, frame.quadIndices.data(),
               frame.quadIndices.size() * sizeof(uint32_t));
        glBindVertexArray(0);
    }
    const GLuint screen = ScreenFramebuffer(frame.screenWidth, frame.screenHeight);
    bool screenDrawn = false;
    for (size_t i = 0; i < frame.passes.size(); ++i) {
        const CameraPass& pass = frame.passes[i];
        // A camera under a full-screen one (the map's intro view over the
        // player's): half the first frames' GPU time on a software driver.
        if (OverdrawnByLaterPass(frame, i)) {
            continue;
        }
        BeginPassState();
        DrawShadow(pass);
        GLuint fbo = screen;
        if (pass.target) {
            GpuTarget* t = TargetOf(pass.target);
            if (!t) {
                continue;
            }
            t->drawn = true;
            fbo = t->fbo;
        } else {
            screenDrawn = true;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        const ViewportRect& v = pass.viewport;
        const GLint x = static_cast<GLint>(v.x), y = static_cast<GLint>(v.y);
        const GLsizei w = static_cast<GLsizei>(v.width), h = static_cast<GLsizei>(v.height);
        glViewport(x, y, w, h);
        glScissor(x, y, w, h);
        glEnable(GL_SCISSOR_TEST);  // clears stay inside the viewport
        glDepthMask(GL_TRUE);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        if (pass.clear == CameraClear::Color) {
            glClearColor(pass.clearColor.r, pass.clearColor.g, pass.clearColor.b, 1.0f);
            glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        } else if (pass.clear == CameraClear::DepthOnly) {
            glClear(GL_DEPTH_BUFFER_BIT);
        }
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        if (shadowsOk_) {
            glActiveTexture(GL_TEXTURE1);
            glBindTexture(GL_TEXTURE_2D, shadowTex_);
            glActiveTexture(GL_TEXTURE0);
        }
        DrawSurfaces(frame, pass, pass.opaque, false);
        DrawOutlines(pass);
        BeginPassState();
        DrawSurfaces(frame, pass, pass.blended, true);
        DrawQuads(frame, pass);
        glDisable(GL_SCISSOR_TEST);
    }
    glBindVertexArray(0);
    screenDrawn = DrawUi(frame, screen) || screenDrawn;
    glBindVertexArray(0);
    if (screen && screenDrawn) {
        ResolveScreen(frame.screenWidth, frame.screenHeight);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glDisable(GL_BLEND);
    glDisable(GL_SCISSOR_TEST);
    CheckErrors("drawing");
}

bool GlBackend::Read(const RenderTarget* target, int width, int height, PixelImage& out,
                     bool withAlpha) {
    GLuint fbo = 0;
    if (target) {
        auto found = targets_.find(target->id());
        if (found == targets_.end() || !found->second.ok || !found->second.drawn) {
            LogError("render: nothing has been drawn into the ", target->width(), "x",
                     target->height(), " render target");
            return false;
        }
        fbo = found->second.fbo;
    }
    if (width <= 0 || height <= 0) {
        LogError("render: cannot read a ", width, "x", height, " picture");
        return false;
    }
    CheckErrors("the frame before a read-back");
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLenum e = glGetError();
    if (e != GL_NO_ERROR) {
        LogError("render: reading ", width, "x", height, " pixels failed (GL error 0x", Str(e),
                 ")");
        return false;
    }
    // GL rows run bottom to top; pictures top to bottom.
    const int channels = withAlpha ? 4 : 3;
    out.width = width;
    out.height = height;
    out.channels = channels;
    out.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) *
                      static_cast<size_t>(channels));
    for (int y = 0; y < height; ++y) {
        const uint8_t* src =
            rgba.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        uint8_t* dst = out.pixels.data() + static_cast<size_t>(y) * static_cast<size_t>(width) *
                                               static_cast<size_t>(channels);
        for (int x = 0; x < width; ++x) {
            for (int c = 0; c < channels; ++c) {
                dst[x * channels + c] = src[x * 4 + c];
            }
            if (withAlpha && !target) {
                dst[x * channels + 3] = 255;  // the screen has no meaningful alpha
            }
        }
    }
    return true;
}

void GlBackend::EndFrame() {
    if (frameNo_ % 120 != 0) {
        return;
    }
    const int64_t cutoff = frameNo_ - kUnusedFrames;
    for (auto it = meshes_.begin(); it != meshes_.end();) {
        if (it->second.lastUsed < cutoff) {
            glDeleteVertexArrays(1, &it->second.vao);
            glDeleteBuffers(1, &it->second.vbo);
            glDeleteBuffers(1, &it->second.ibo);
            it = meshes_.erase(it);
        } else {
            ++it;
        }
    }
    for (auto* cache : {&textures_}) {
        for (auto it = cache->begin(); it != cache->end();) {
            if (it->second.lastUsed < cutoff) {
                glDeleteTextures(1, &it->second.id);
                it = cache->erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto it = uiTextures_.begin(); it != uiTextures_.end();) {
        if (it->second.lastUsed < cutoff) {
            glDeleteTextures(1, &it->second.id);
            it = uiTextures_.erase(it);
        } else {
            ++it;
        }
    }
}

std::unique_ptr<RenderBackend> CreateGlBackend(Window& window, std::string& error) {
    if (!window.isOpen()) {
        error = "no window to draw into";
        return nullptr;
    }
    window.MakeCurrent();
    auto backend = std::make_unique<GlBackend>(window.gles(), window.msaaSamples());
    if (!backend->Init(error)) {
        return nullptr;
    }
    return backend;
}

}  // namespace rv
