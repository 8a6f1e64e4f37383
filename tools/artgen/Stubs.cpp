/*
 * Empty definitions for three drawing entry points, which add nothing to the Output.
 */
#include "Art.h"
namespace art {
void drawInterface(Output&) {}
void drawParticles(Output&) {}
void drawFixedTextures(Output&) {}
}
