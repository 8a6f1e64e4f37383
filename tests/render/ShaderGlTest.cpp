// Shaders from the shader table: building, failures, lookups and uniforms.
#include "GlTestSupport.h"

namespace drav {
namespace {

using test::GlEnvironment;
using test::openPack;

const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
uniform mat4 P;
uniform mat4 M;
void main() { gl_Position = P * M * vec4(position, 1.0); }
)";
// Tint * 0.0 uses Tint without changing the colour, so the output is pure red whatever Tint holds.
const char* kRedFragment = R"(#version 330 core
out vec4 c;
uniform vec4 Tint;
void main() { c = vec4(1.0, 0.0, 0.0, 1.0) + Tint * 0.0; }
)";
// The green channel is Amount, so Amount 0.5 gives the 0x80 green checked below.
const char* kGreenFragment = R"(#version 330 core
out vec4 c;
uniform vec4 Tint;
uniform float Amount;
void main() { c = vec4(0.0, Amount, 0.0, 1.0) + Tint * 0.0; }
)";

// A pack with the game's shaders except that the table is ours.
std::shared_ptr<Datapack> packWith(const std::string& table, const std::vector<std::pair<std::string, std::string>>& files) {
    // The game's shader files go in first and the given table and files are added after them, with
    // the extra files placed under Shaders/.
    PackWriter w;
    test::addGameShaders(w);
    w.add("Configs/Shaders.json", table);
    for (const auto& [name, text] : files) w.add("Shaders/" + name, text);
    return openPack(w, "drav_shader_test");
}

// The error of making a renderer from the pack and drawing with its shader
// "Broken": shaders other than "Default" are compiled when first used. A renderer
// that failed is gone afterwards.
std::string failureOf(const std::shared_ptr<Datapack>& pack) {
    // Either step may throw; only the error path destroys the renderer, and on success it stays
    // for TearDown to destroy.
    try {
        Renderer& r = Renderer::create(GlEnvironment::get().window(), pack.get());
        r.useShader(crc32OfString("Broken"));
    } catch (const std::runtime_error& e) {
        Renderer::destroy();
        return e.what();
    }
    return "(no error)";
}

class ShaderTest : public ::testing::Test {
protected:
    // Each test opens the shared window, and TearDown destroys whatever renderer the test left so
    // the next test can create its own.
    void SetUp() override {
        std::string why;
        ASSERT_NE(GlEnvironment::open(why), nullptr) << "The test window cannot be made: " << why;
    }
    void TearDown() override { Renderer::destroy(); }
};

TEST_F(ShaderTest, FailuresNameTheShaderAndCarryTheDriverLog) {
    // Every table below keeps Default and Lines, since a table without Lines is an error of its
    // own, so only the added "Broken" entry can fail.
    const std::string base = R"({"Name": "Default", "VertexShader": "Default.vert", "FragmentShader": "Default.frag"},
                                {"Name": "Lines", "VertexShader": "Lines.vert", "FragmentShader": "Lines.frag"})";
    struct Case {
        std::string entry;
        std::vector<std::pair<std::string, std::string>> files;
        std::string firstLine;
    };
    // A fragment file absent from the pack is reported as a fragment compile failure, not as a
    // missing file.
    const Case cases[] = {
        {R"({"Name": "Broken", "VertexShader": "bad.vert", "FragmentShader": "Default.frag"})",
         {{"bad.vert", "#version 330 core\nvoid main() { gl_Position = undefinedThing; }\n"}},
         "Unable to compile vertex shader."},
        {R"({"Name": "Broken", "VertexShader": "Default.vert", "FragmentShader": "bad.frag"})",
         {{"bad.frag", "#version 330 core\nout vec4 c; void main() { c = 1.0 +; }\n"}},
         "Unable to compile fragment shader."},
        {R"({"Name": "Broken", "VertexShader": "Default.vert", "FragmentShader": "missing.frag"})",
         {},
         "Unable to compile fragment shader."},
        // Compiles, but calls a function that is declared and never defined.
        {R"({"Name": "Broken", "VertexShader": "Lines.vert", "FragmentShader": "needs.frag"})",
         {{"needs.frag", "#version 330 core\nvec4 undefinedColour(); out vec4 c; void main() { c = undefinedColour(); }\n"}},
         "Unable to link shader shader."},
    };
    for (const auto& c : cases) {
        const std::string msg = failureOf(packWith(R"({"Shaders": [)" + base + "," + c.entry + "]}", c.files));
        // Only the first line is fixed; the rest must name the shader in quotes and carry more
        // than 30 further characters, taken as the driver's log.
        EXPECT_EQ(msg.substr(0, msg.find('\n')), c.firstLine) << msg;
        EXPECT_NE(msg.find("\"Broken\""), std::string::npos) << msg;
        EXPECT_GT(msg.size(), c.firstLine.size() + 30) << "no log: " << msg;
    }
    // Every case ended in an error and failureOf destroyed the renderer each time, so none is
    // left.
    EXPECT_EQ(Renderer::instance(), nullptr);
}

TEST_F(ShaderTest, OnlyDefaultIsBuiltBeforeTheFirstUseOfAnother) {
    // A broken shader that nothing draws with does not stop the renderer; the first
    // use fails with its reason, and so does the next (nothing half-built is kept).
    const std::string table = R"({"Shaders": [
        {"Name": "Default", "VertexShader": "Default.vert", "FragmentShader": "Default.frag"},
        {"Name": "Lines", "VertexShader": "Lines.vert", "FragmentShader": "Lines.frag"},
        {"Name": "Broken", "VertexShader": "Default.vert", "FragmentShader": "bad.frag"}]})";
    auto pack = packWith(table, {{"bad.frag", "#version 330 core\nout vec4 c; void main() { c = 1.0 +; }\n"}});
    // Creation succeeds although Broken's fragment shader cannot compile.
    Renderer& r = Renderer::create(GlEnvironment::get().window(), pack.get());
    EXPECT_EQ(r.currentShaderId(), kShaderDefault);
    // Two attempts: the second must fail with the same compile error, not pick up anything left
    // from the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            r.useShader(crc32OfString("Broken"));
            ADD_FAILURE() << "the broken shader was used";
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Unable to compile fragment shader.", 0), 0u) << e.what();
        }
    }
    EXPECT_EQ(r.currentShaderId(), kShaderDefault);
    // The failures leave Lines usable: it gives a program with a nonzero name.
    ASSERT_NE(r.shader(kShaderLines), nullptr);
    EXPECT_NE(r.shader(kShaderLines)->program(), 0u);
}

TEST_F(ShaderTest, TableProblemsAreClearErrors) {
    // Each expected text is compared as a prefix of the error, so further details may follow it.
    const std::pair<std::string, std::string> cases[] = {
        {"not json", "Configs/Shaders.json is missing or not valid JSON"},
        {R"({"Shaders": {}})", "Configs/Shaders.json has no \"Shaders\" array."},
        {R"({"Shaders": [{"Name": "Default", "VertexShader": "Default.vert", "FragmentShader": "Default.frag"}]})",
         "Configs/Shaders.json has no shader \"Lines\"."},
    };
    for (const auto& [table, expected] : cases) {
        const std::string msg = failureOf(packWith(table, {}));
        EXPECT_EQ(msg.substr(0, expected.size()), expected) << msg;
    }
    // A pack with no Configs/Shaders.json at all fails with the same message as a table that is
    // not JSON.
    PackWriter empty;
    empty.add("Other.txt", "x");
    EXPECT_NE(failureOf(openPack(empty, "drav_empty")).find("missing or not valid JSON"), std::string::npos);
}

TEST_F(ShaderTest, LaterEntryOfTheSameNameWinsAndUniformsAreSetByName) {
    const std::string table = R"({"Shaders": [
        {"Name": "Default", "VertexShader": "Default.vert", "FragmentShader": "Default.frag"},
        {"Name": "Lines", "VertexShader": "Lines.vert", "FragmentShader": "Lines.frag"},
        {"Name": "Solid", "VertexShader": "solid.vert", "FragmentShader": "red.frag"},
        {"Name": "Solid", "VertexShader": "solid.vert", "FragmentShader": "green.frag"}]})";
    // Both Solid entries share solid.vert and differ only in the fragment file, so the colour
    // drawn shows which entry was kept.
    auto pack = packWith(table, {{"solid.vert", kVertex}, {"red.frag", kRedFragment}, {"green.frag", kGreenFragment}});
    Renderer& r = Renderer::create(GlEnvironment::get().window(), pack.get());
    r.bindRenderTarget({});
    r.clear(0xFF000000u);
    r.useShader(crc32("Solid"));
    EXPECT_EQ(r.currentShader()->name(), "Solid");
    r.currentShader()->setUniform("Amount", 0.5f);
    r.currentShader()->setUniform("NoSuchUniform", 1.0f);  // ignored
    Texture t(1, 1);
    SpriteDrawParams p;
    p.srcW = p.srcH = 1;
    p.destX = 3;
    p.destY = 4;
    // Without blending the shader's output replaces the black clear exactly; the texture's
    // contents do not matter because the green shader samples nothing.
    p.blendMode = kBlendNone;
    r.drawSprite(t, {}, p);
    EXPECT_EQ(r.readPixels({}, Rect(3, 4, 1, 1)).at(0), 0xFF008000u);  // the second "Solid"

    // Setting a uniform of a shader that is not current leaves the current one.
    r.useShader(kShaderDefault);
    // Setting a uniform on Solid while Default is current must leave the bound GL program
    // unchanged.
    r.shader(crc32("Solid"))->setUniform("Amount", 1.0f);
    EXPECT_EQ(gl::currentProgram(), r.currentShader()->program());

    // An unknown id throws and leaves Default current.
    EXPECT_THROW(r.useShader(crc32("Nonexistent")), std::runtime_error);
    EXPECT_EQ(r.currentShaderId(), kShaderDefault);
}

TEST_F(ShaderTest, GameShaderTableBuildsEveryShader) {
    Renderer& r = Renderer::create(GlEnvironment::get().window(), GlEnvironment::get().pack().get());
    for (std::uint32_t id : {kShaderDefault, kShaderLines, kShaderParticles, kShaderSpriteBatch, kShaderParticlePoints})
        EXPECT_NE(r.shader(id), nullptr) << std::hex << id;
    // The Particles id is pinned to a fixed value, so a change to it fails here.
    EXPECT_EQ(kShaderParticles, 0x4EA4BBD9u);
    EXPECT_EQ(r.currentShaderId(), kShaderDefault);
}

}  // namespace
}  // namespace drav
