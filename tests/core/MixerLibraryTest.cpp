// The mixer the game opens by name is the one the rest of the process uses: the
// device opened through it is the device its chunks are played on.
#include <gtest/gtest.h>

#include "MixerEnvironment.h"
#include "core/MixerLibrary.h"

namespace drav {
namespace {

TEST(MixerLibraryTest, OpensTheSameMixerAsTheLinkedOne) {
    const MixerLibrary* mixer = mixerLibrary();
    ASSERT_NE(mixer, nullptr) << SDL_GetError();
    EXPECT_EQ(mixer->openAudio, &Mix_OpenAudio);
    EXPECT_EQ(mixer->closeAudio, &Mix_CloseAudio);
    EXPECT_EQ(mixer->loadWavRw, &Mix_LoadWAV_RW);
    EXPECT_EQ(mixer->freeChunk, &Mix_FreeChunk);
    EXPECT_EQ(mixer->playChannelTimed, &Mix_PlayChannelTimed);
    EXPECT_EQ(mixer->volume, &Mix_Volume);
    EXPECT_EQ(mixerLibrary(), mixer);
}

TEST(MixerLibraryTest, DecodesAndPlaysOnTheDeviceOpenedByTheProcess) {
    // The environment opened the device through the linked library.
    const MixerLibrary* mixer = mixerLibrary();
    ASSERT_NE(mixer, nullptr);
    const std::string wav = test::tone(50);
    Mix_Chunk* chunk = mixer->loadWavRw(SDL_RWFromConstMem(wav.data(), int(wav.size())), 1);
    ASSERT_NE(chunk, nullptr) << SDL_GetError();
    const int channel = mixer->playChannelTimed(-1, chunk, 0, -1);
    EXPECT_GE(channel, 0) << SDL_GetError();
    if (channel >= 0) Mix_HaltChannel(channel);
    mixer->freeChunk(chunk);
}

}  // namespace
}  // namespace drav
