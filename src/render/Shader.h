#pragma once
// Compiled GL programs whose sources come from the data pack.
//
// Every shader sees the same vertex attributes (set up by the renderer):
//   0 position (vec3; for line drawing vec2), 1 texture coordinate (vec2),
//   2 vertex colour (vec4), and for instanced drawing 3..6 the columns of a
//   per-instance model matrix, 10 a per-instance colour, 11 a per-instance
//   texture rectangle (offset xy, size zw).
// Uniforms the renderer sets: "P" (projection), "M" (model), "UV_transform"
// (texture rectangle), "Tint" (colour). Other code sets its own uniforms by name
// (setUniform), e.g. "FrameBufferSize" or "Progress" for battle effects.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "core/Geometry.h"
#include "render/Gl.h"

namespace drav {

class Datapack;
class ShaderCache;

// One entry of "Configs/Shaders.json".
struct ShaderEntry {
    std::string name;
    std::string vertexFile;    // read from the pack as "Shaders/<file>"
    std::string fragmentFile;
};

class Shader {
public:
    // Reads both sources from the pack ("Shaders/<file>"; an absent file is an empty
    // source) and builds the program. A source that does not compile or a program
    // that does not link throws std::runtime_error whose first line is
    // "Unable to compile vertex shader.", "Unable to compile fragment shader." or
    // "Unable to link shader shader.", followed by the shader's name, its files and
    // the driver's log. The logs also go to standard output.
    Shader(const ShaderEntry& entry, const Datapack* pack = nullptr);
    // Builds the entry's program from sources read already (the messages name its
    // files as the constructor above does). With a cache, a binary of the same
    // sources from an earlier run is linked instead when the driver takes it, and a
    // program compiled here is added to it.
    Shader(const ShaderEntry& entry, const std::string& vertexSource, const std::string& fragmentSource,
           ShaderCache* cache = nullptr);
    // Builds from sources directly (tools and tests).
    Shader(std::string name, const std::string& vertexSource, const std::string& fragmentSource);
    Shader(const Shader&) = delete;
    Shader& operator=(const Shader&) = delete;
    ~Shader();

    const std::string& name() const { return name_; }
    GLuint program() const { return program_; }

    // Sets "Tint" to the colour's channels / 255; skipped when it is the cached one.
    void setTint(Color32 colour);
    Color32 tint() const { return tint_; }

    // The location of a uniform (-1 when the program has none); cached.
    GLint uniformLocation(const char* name);
    // Set a uniform of this program (made current for the call when it is not).
    void setUniform(const char* name, float value);
    void setUniform(const char* name, float x, float y);
    void setUniform(const char* name, float x, float y, float z, float w);
    void setUniformMatrix(const char* name, const float* columnMajor16);
    void setUniform(const char* name, int value);

    // Prints the program's and its shaders' non-empty info logs on standard output.
    void printInfoLog() const;

    // Fixed cache slots of the uniforms the renderer sets on every draw.
    enum Slot { kTint = 0, kModel = 1, kUvTransform = 2, kProjection = 3 };
    GLint slotLocation(Slot slot);

private:
    void build(const std::string& vertexSource, const std::string& fragmentSource, const std::string& where,
               ShaderCache* cache = nullptr);
    void destroy();
    template <class F>
    void withProgram(F&& set);

    std::string name_;
    GLuint program_ = 0;
    GLuint vertex_ = 0;
    GLuint fragment_ = 0;
    Color32 tint_ = 0;  // GL's initial value of the uniform
    GLint slots_[4] = {-2, -2, -2, -2};  // -2: not looked up yet
    std::vector<std::pair<std::string, GLint>> otherLocations_;
};

}  // namespace drav
