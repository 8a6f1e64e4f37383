#pragma once
// SDL_mixer, opened when the game first needs it instead of being linked: the
// library and the codec libraries behind it (MIDI, module, Opus, Vorbis) are then
// not loaded and relocated before the first frame of the game.
#include <SDL_mixer.h>

namespace drav {

struct MixerLibrary {
    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*closeAudio)() = nullptr;
    Mix_Chunk* (*loadWavRw)(SDL_RWops* source, int freeSource) = nullptr;
    void (*freeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    int (*volume)(int channel, int volume) = nullptr;
};

// The mixer's functions, the library opened at the first call (safe from any
// thread); null when it cannot be opened, with the reason in SDL_GetError() and
// printed once: the game then plays no sound.
const MixerLibrary* mixerLibrary();

}  // namespace drav
