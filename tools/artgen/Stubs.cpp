#include "Art.h"
namespace art {
void drawFurniture(Output&) {}
void drawFigures(Output&) {}
void drawCreatures(Output&) {}
void drawPortraits(Output&) {}
void drawItems(Output&) {}
void drawSpellIcons(Output&) {}
void drawInterface(Output&) {}
void drawParticles(Output&) {}
void drawFixedTextures(Output&) {}
}
