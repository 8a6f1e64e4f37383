/*
 * Opens the SDL_mixer shared object once, under std::call_once, and binds the six functions the
 * game uses into a MixerLibrary. The table is published through loaded only when every binding
 * succeeds. On any failure the warning is printed once, and each call then sets an SDL error and
 * answers null.
 */
#include "core/MixerLibrary.h"

#include <SDL.h>

#include <cstdio>
#include <mutex>
#include <string>

namespace drav {

namespace {

template <class F>
bool bind(void* object, const char* name, F& out) {
    // SDL_LoadFunction answers null for a missing symbol, which bind reports as false.
    out = reinterpret_cast<F>(SDL_LoadFunction(object, name));
    return out != nullptr;
}

}  // namespace

const MixerLibrary* mixerLibrary() {
    static MixerLibrary library;
    static const MixerLibrary* loaded = nullptr;
    static std::once_flag once;
    std::call_once(once, [] {
        // Never closed: chunks may be freed until the very end of the process.
        void* object = SDL_LoadObject("libSDL2_mixer-2.0.so.0");
        if (!object) {
            std::printf("WARNING: The sound library could not be opened: %s\n", SDL_GetError());
            return;
        }
        // Bound into a local first, so a partial binding never reaches the shared library table.
        MixerLibrary l;
        if (!bind(object, "Mix_OpenAudio", l.openAudio) || !bind(object, "Mix_CloseAudio", l.closeAudio) ||
            !bind(object, "Mix_LoadWAV_RW", l.loadWavRw) || !bind(object, "Mix_FreeChunk", l.freeChunk) ||
            !bind(object, "Mix_PlayChannelTimed", l.playChannelTimed) || !bind(object, "Mix_Volume", l.volume)) {
            std::printf("WARNING: The sound library is not the one the game needs: %s\n", SDL_GetError());
            return;
        }
        library = l;
        loaded = &library;
    });
    if (!loaded) SDL_SetError("The sound library could not be opened.");
    return loaded;
}

}  // namespace drav
