#include "Art.h"
namespace art {
void drawItems(Output&) {}
void drawSpellIcons(Output&) {}
void drawInterface(Output&) {}
void drawParticles(Output&) {}
void drawFixedTextures(Output&) {}
}
