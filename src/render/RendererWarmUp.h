#pragma once
// A software driver (Mesa's llvmpipe) compiles machine code for each combination of
// program, blend mode, texture kind and target at its first draw: tens of
// milliseconds each, paid by whichever screen first draws that way. The warm-up draws
// once with each kind of draw the screens use, so that the menu's, the chooser's and
// the battle screen's first frames do not. It comes in small pieces, so that the shell
// can draw before the menu only those the menu needs and those that fit while start-up
// would wait anyway, and the rest a few at a time between the menu's frames.
#include <cstddef>
#include <cstdint>
#include <memory>

namespace drav {

class Renderer;
class RenderTexture;
class Texture;

class RendererWarmUp {
public:
    // Nothing is drawn or made yet (the renderer's GL context must be current at every
    // step and when the warm-up is destroyed).
    explicit RendererWarmUp(Renderer& renderer);
    RendererWarmUp(const RendererWarmUp&) = delete;
    RendererWarmUp& operator=(const RendererWarmUp&) = delete;
    ~RendererWarmUp();

    // Draws the next piece: one kind of draw (sprites, the sprite batch, particles as
    // quads, instances and points, or lines and points) under one blend mode into one
    // target (the window's back buffer, at its top-left corner, or a small render
    // texture), then clears that target to opaque black. The main menu's pieces come
    // first (see menuPieceCount), then the window's, then the render texture's. The
    // pictures and the render texture are made at the first piece. The programs a piece uses
    // are built (from the binary cache when it has them); a program that fails to
    // build is left to fail where it is used, and its pieces draw nothing. Leaves the
    // window bound, "Default" current and alpha blending on. Answers false, drawing
    // nothing, once every piece has been drawn.
    bool step();
    bool done() const { return next_ >= pieceCount(); }
    std::size_t piecesLeft() const { return done() ? 0 : pieceCount() - next_; }
    static std::size_t pieceCount();
    // The first pieces, those the main menu needs: its first frame (the pictures) and
    // the first with embers would otherwise wait for the driver's code.
    static std::size_t menuPieceCount();
    bool menuDrawn() const { return next_ >= menuPieceCount(); }

private:
    struct Pictures;
    Renderer& renderer_;
    std::unique_ptr<Pictures> pictures_;
    std::unique_ptr<RenderTexture> canvas_;
    std::size_t next_ = 0;
};

// Every piece at once (see RendererWarmUp::step): leaves both targets cleared to
// opaque black, the window bound, "Default" current and alpha blending on.
void warmUpRenderer(Renderer& renderer);

}  // namespace drav
