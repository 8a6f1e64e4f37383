#include "Art.h"
namespace art {
void drawSpellIcons(Output&) {}
void drawInterface(Output&) {}
void drawParticles(Output&) {}
void drawFixedTextures(Output&) {}
}
