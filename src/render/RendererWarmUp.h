#pragma once
// A software driver (Mesa's llvmpipe) compiles machine code for each combination of
// program, blend mode, texture kind and target at its first draw: tens of
// milliseconds each, paid by whichever screen first draws that way. warmUpRenderer
// draws once with each kind of draw the screens use, while start-up would only wait,
// so that the menu's, the chooser's and the battle screen's first frames do not.
namespace drav {

class Renderer;

// Draws, into the window's back buffer and into a small render texture, sprites of a
// nearest and a linear texture of a power-of-two and of another size, the sprite
// batch, particles (quads, instances and points), and lines and points, under each
// blend mode; then clears both to opaque black. The programs these use are built
// (from the binary cache when it has them). A program that fails to build is left to
// fail where it is used. Leaves the window bound, "Default" current and alpha
// blending on.
void warmUpRenderer(Renderer& renderer);

}  // namespace drav
