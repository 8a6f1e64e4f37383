// The program's entry point: the game object runs the whole program.
#include <SDL.h>

#include "app/Game.h"

int main(int argc, char* argv[]) {
    (void)argc;
    (void)argv;
    drav::Game game;
    return game.run();
}
