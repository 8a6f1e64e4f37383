/*
 * Builds a GL program from a vertex and a fragment source, either linked from a ShaderCache binary
 * or compiled, linked and then offered back to the cache. Any failure prints the driver logs,
 * deletes every GL object made so far and throws. Once built, uniform locations are looked up
 * lazily and cached: the four renderer uniforms in fixed slots, others by name. Each setter makes
 * the program current only for its call and restores whatever program was current before.
 */
#include "render/Shader.h"

#include <cstdio>
#include <cstring>
#include <stdexcept>

#include "core/Datapack.h"
#include "render/ShaderCache.h"

namespace drav {

namespace {

// The reported length counts the terminating null, so 0 or 1 means an empty log. The resize trims
// that null and anything after it.
std::string shaderLog(GLuint shader) {
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(std::size_t(length), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

std::string programLog(GLuint program) {
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    if (length <= 1) return {};
    std::string log(std::size_t(length), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    log.resize(std::char_traits<char>::length(log.c_str()));
    return log;
}

// Indexed by Shader::Slot, so this order must stay kTint, kModel, kUvTransform, kProjection.
const char* const kSlotNames[] = {"Tint", "M", "UV_transform", "P"};

}  // namespace

Shader::Shader(const ShaderEntry& entry, const Datapack* pack) : name_(entry.name) {
    // Holds the game pack alive while its sources are read. When there is still no pack, both
    // sources are empty and build reports them as empty or missing if they fail to compile.
    std::shared_ptr<Datapack> shared;
    if (!pack) {
        shared = gamePack();
        pack = shared.get();
    }
    const std::string vertexPath = "Shaders/" + entry.vertexFile;
    const std::string fragmentPath = "Shaders/" + entry.fragmentFile;
    const std::string vs = pack ? pack->readText(vertexPath) : std::string();
    const std::string fs = pack ? pack->readText(fragmentPath) : std::string();
    build(vs, fs, "shader \"" + name_ + "\" (" + vertexPath + ", " + fragmentPath + ")");
}

Shader::Shader(const ShaderEntry& entry, const std::string& vertexSource, const std::string& fragmentSource,
               ShaderCache* cache)
    : name_(entry.name) {
    build(vertexSource, fragmentSource,
          "shader \"" + name_ + "\" (Shaders/" + entry.vertexFile + ", Shaders/" + entry.fragmentFile + ")", cache);
}

Shader::Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource)
    : name_(std::move(name)) {
    build(vertexSource, fragmentSource, "shader \"" + name_ + "\"");
}

void Shader::build(const std::string& vs, const std::string& fs, const std::string& where, ShaderCache* cache) {
    program_ = glCreateProgram();
    if (cache) {
        // A hit leaves the program linked from the binary with no shader objects, so vertex_ and
        // fragment_ stay 0.
        if (cache->load(program_, vs, fs)) return;
        // A refused binary may leave state behind in the program: start from a new one.
        glDeleteProgram(program_);
        program_ = glCreateProgram();
        // The retrievable hint has to be set before glLinkProgram for store() to get a binary back
        // afterwards.
        cache->prepare(program_);
    }
    // The logs are printed before destroy(), which deletes the objects that hold them. When the
    // vertex stage fails, fragment_ is still 0, so only the objects that exist are deleted.
    auto fail = [&](const char* what, const std::string& log) {
        printInfoLog();
        std::string msg = std::string(what) + "\n" + where;
        if (!log.empty()) msg += "\n" + log;
        destroy();
        throw std::runtime_error(msg);
    };
    auto compile = [&](GLenum kind, const std::string& source, GLuint& out, const char* error) {
        out = glCreateShader(kind);
        const char* text = source.c_str();
        const GLint length = static_cast<GLint>(source.size());
        glShaderSource(out, 1, &text, &length);
        glCompileShader(out);
        GLint ok = GL_FALSE;
        glGetShaderiv(out, GL_COMPILE_STATUS, &ok);
        if (ok != GL_TRUE) fail(error, source.empty() ? std::string("(the source file is empty or missing)")
                                                       : shaderLog(out));
        glAttachShader(program_, out);
    };
    compile(GL_VERTEX_SHADER, vs, vertex_, "Unable to compile vertex shader.");
    compile(GL_FRAGMENT_SHADER, fs, fragment_, "Unable to compile fragment shader.");
    glLinkProgram(program_);
    GLint linked = GL_FALSE;
    glGetProgramiv(program_, GL_LINK_STATUS, &linked);
    if (linked != GL_TRUE) fail("Unable to link shader shader.", programLog(program_));
    // Only reached after a successful link, so the cache never keeps a failed program.
    if (cache) cache->store(program_, vs, fs);
}

void Shader::destroy() {
    // Without a current context nothing is deleted and the handles keep their values.
    if (!gl::contextCurrent()) return;
    if (vertex_) glDeleteShader(vertex_);
    if (fragment_) glDeleteShader(fragment_);
    if (program_) {
        glDeleteProgram(program_);
        gl::programDeleted(program_);
    }
    vertex_ = fragment_ = program_ = 0;
}

Shader::~Shader() { destroy(); }

void Shader::printInfoLog() const {
    if (program_ && glIsProgram(program_)) {
        const std::string log = programLog(program_);
        if (!log.empty()) std::printf("%s\n", log.c_str());
    }
    for (GLuint s : {vertex_, fragment_}) {
        if (!s || !glIsShader(s)) continue;
        const std::string log = shaderLog(s);
        if (!log.empty()) std::printf("%s\n", log.c_str());
    }
}

GLint Shader::slotLocation(Slot slot) {
    GLint& loc = slots_[slot];
    // GL's -1 for an absent uniform is cached too, so a missing uniform is looked up only once.
    if (loc == -2) loc = glGetUniformLocation(program_, kSlotNames[slot]);
    return loc;
}

GLint Shader::uniformLocation(const char* name) {
    // The renderer's names go through slots_ so that both lookup paths share one cache.
    for (int i = 0; i < 4; ++i)
        if (std::strcmp(name, kSlotNames[i]) == 0) return slotLocation(Slot(i));
    for (const auto& [n, loc] : otherLocations_)
        if (n == name) return loc;
    const GLint loc = glGetUniformLocation(program_, name);
    // Misses (-1) are stored as well, and later calls then find them in this linear list.
    otherLocations_.emplace_back(name, loc);
    return loc;
}

template <class F>
void Shader::withProgram(F&& set) {
    const GLuint previous = gl::currentProgram();
    gl::useProgram(program_);
    set();
    // When the previous program is unknown, this one stays current.
    if (previous != program_ && previous != gl::kUnknown) gl::useProgram(previous);
}

void Shader::setTint(Color32 colour) {
    // tint_ starts at 0, GL's initial value, so setting 0 on a fresh program sends nothing.
    if (colour == tint_) return;
    tint_ = colour;
    const GLint loc = slotLocation(kTint);
    // tint_ is already updated, so a program without "Tint" still reports the colour through
    // tint().
    if (loc < 0) return;
    withProgram([&] {
        // The colour is packed as alpha, red, green, blue from the high byte down. For example,
        // 0xFF8000FF gives (0x80/255, 0, 1, 1).
        glUniform4f(loc, float((colour >> 16) & 0xFFu) / 255.0f, float((colour >> 8) & 0xFFu) / 255.0f,
                    float(colour & 0xFFu) / 255.0f, float(colour >> 24) / 255.0f);
    });
}

void Shader::setUniform(const char* name, float value) {
    const GLint loc = uniformLocation(name);
    // An unknown name is silently skipped, and so are the other setters below.
    if (loc >= 0) withProgram([&] { glUniform1f(loc, value); });
}
void Shader::setUniform(const char* name, float x, float y) {
    const GLint loc = uniformLocation(name);
    if (loc >= 0) withProgram([&] { glUniform2f(loc, x, y); });
}
void Shader::setUniform(const char* name, float x, float y, float z, float w) {
    const GLint loc = uniformLocation(name);
    if (loc >= 0) withProgram([&] { glUniform4f(loc, x, y, z, w); });
}
void Shader::setUniformMatrix(const char* name, const float* m) {
    const GLint loc = uniformLocation(name);
    if (loc >= 0) withProgram([&] { glUniformMatrix4fv(loc, 1, GL_FALSE, m); });
}
void Shader::setUniform(const char* name, int value) {
    const GLint loc = uniformLocation(name);
    if (loc >= 0) withProgram([&] { glUniform1i(loc, value); });
}

}  // namespace drav
