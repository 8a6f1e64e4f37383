#pragma once
// A real window with the game's renderer for the drawing benchmarks (run under Xvfb:
// DISPLAY must be set). Its pack holds only the sample world's shaders, so nothing
// else the benchmark draws comes from the content.
#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "render/Renderer.h"
#include "render/Window.h"

namespace benchgl {

inline std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Closes what a drawing benchmark opened, once its work is done (from the destructor
// of the scene the benchmark keeps for the whole run, at the program's exit): the
// renderer, the window with its GL context, then SDL's video, which closes the
// connection to the display. Only that last step makes the software driver (llvmpipe)
// release its screen and end its worker threads; left running, those threads are
// still there when the leak checker stops every thread at exit, and on a busy
// machine that stop can fail in the checker itself.
inline void closeVideo(std::unique_ptr<drav::Window>& window) {
    drav::Renderer::destroy();
    window.reset();
    SDL_Quit();
}

struct GlWindow {
    std::unique_ptr<drav::Window> window;
    std::shared_ptr<drav::Datapack> pack;

    // packName: the shaders' pack in the temporary folder, one per benchmark program,
    // so that two programs run side by side do not write the same file.
    explicit GlWindow(const std::string& packName) {
        if (SDL_Init(SDL_INIT_VIDEO) != 0) throw std::runtime_error(SDL_GetError());
        window = std::make_unique<drav::Window>();
        window->create(960, 600);
        drav::PackWriter w;
        const std::filesystem::path content = std::filesystem::path(DRAV_SOURCE_DIR) / "content";
        w.add("Configs/Shaders.json", readFile(content / "Configs/Shaders.json"));
        for (const auto& e : std::filesystem::directory_iterator(content / "Shaders"))
            w.add("Shaders/" + e.path().filename().string(), readFile(e.path()));
        const auto path = std::filesystem::temp_directory_path() / packName;
        w.writeTo(path.string());
        pack = std::make_shared<drav::Datapack>(std::vector<std::string>{path.string()});
        drav::Renderer::create(*window, pack.get());
    }
    GlWindow(const GlWindow&) = delete;
    GlWindow& operator=(const GlWindow&) = delete;
    ~GlWindow() { closeVideo(window); }
};

}  // namespace benchgl
