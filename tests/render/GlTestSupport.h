#pragma once
// A real 960 x 600 window with the game's renderer and shaders, for tests that
// draw and read pixels back. The shaders come from content/ packed in memory.
#include <SDL.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace drav::test {

inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Writes a pack to a temporary file and opens it.
inline std::shared_ptr<Datapack> openPack(const PackWriter& writer, const std::string& fileName) {
    const auto path = std::filesystem::temp_directory_path() / (fileName + "." + std::to_string(::getpid()) + ".dat");
    writer.writeTo(path.string());
    auto pack = std::make_shared<Datapack>(std::vector<std::string>{path.string()});
    std::filesystem::remove(path);  // the open stream keeps it readable
    return pack;
}

// The game's shader table and sources.
inline void addGameShaders(PackWriter& w) {
    w.add("Configs/Shaders.json", readSourceFile("content/Configs/Shaders.json"));
    for (const auto& e : std::filesystem::directory_iterator(std::string(DRAV_SOURCE_DIR) + "/content/Shaders"))
        w.add("Shaders/" + e.path().filename().string(), readSourceFile("content/Shaders/" + e.path().filename().string()));
}

// Starts SDL's video and makes `window` (960 x 600): an empty string when it is ready,
// otherwise why it could not be made (no display, no OpenGL 3.3, GLEW failing), for
// the test to stop with.
inline std::string openTestWindow(Window& window) {
    if (SDL_Init(SDL_INIT_VIDEO) != 0) return std::string("SDL's video did not start: ") + SDL_GetError();
    try {
        window.create(960, 600);
    } catch (const std::exception& e) {
        return e.what();
    }
    return {};
}

// One window and the game's shaders, shared by the tests of a process.
class GlEnvironment {
public:
    // Made at the first call that succeeds; null, with the reason in `why`, while the
    // window cannot be made (a later call tries again).
    static GlEnvironment* open(std::string& why) {
        static std::unique_ptr<GlEnvironment> env;
        if (!env) {
            auto made = std::unique_ptr<GlEnvironment>(new GlEnvironment);
            why = openTestWindow(*made->window_);
            if (!why.empty()) return nullptr;
            PackWriter w;
            addGameShaders(w);
            made->pack_ = openPack(w, "drav_gl_shaders");
            env = std::move(made);
        }
        return env.get();
    }
    // For a test whose set-up has opened it already.
    static GlEnvironment& get() {
        std::string why;
        GlEnvironment* env = open(why);
        if (!env) throw std::runtime_error("The test window cannot be made: " + why);
        return *env;
    }
    Window& window() { return *window_; }
    const std::shared_ptr<Datapack>& pack() { return pack_; }

private:
    GlEnvironment() : window_(std::make_unique<Window>()) {}
    std::unique_ptr<Window> window_;
    std::shared_ptr<Datapack> pack_;
};

// Each test gets a fresh renderer over the one window, cleared to opaque black. When
// the window cannot be made the test stops in SetUp with the reason (a fixture
// that derives from this one returns when HasFatalFailure()).
class GlTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string why;
        env = GlEnvironment::open(why);
        ASSERT_NE(env, nullptr) << "The test window cannot be made: " << why;
        r = &Renderer::create(env->window(), env->pack().get());
        r->bindRenderTarget(RenderTarget::window());
        r->clear(0xFF000000u);
        r->resetStats();
    }
    void TearDown() override {
        if (r)
            while (r->clipActive()) r->popClip();
        r = nullptr;
        Renderer::destroy();
    }
    Color32 at(int x, int y, RenderTarget t = {}) { return r->readPixels(t, Rect(x, y, 1, 1)).at(0); }

    GlEnvironment* env = nullptr;
    Renderer* r = nullptr;
};

// Channels of a colour may differ by one step after blending.
inline ::testing::AssertionResult near(Color32 actual, Color32 expected, int tolerance = 1) {
    for (int s = 0; s < 32; s += 8) {
        const int a = int((actual >> s) & 0xFFu), e = int((expected >> s) & 0xFFu);
        if (std::abs(a - e) > tolerance) {
            char buf[64];
            std::snprintf(buf, sizeof buf, "0x%08X is not 0x%08X", unsigned(actual), unsigned(expected));
            return ::testing::AssertionFailure() << buf;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace drav::test
