#pragma once
// Sound samples and their playback through SDL_mixer.
//
// Game code plays sounds by audio bank (playSound, see AudioBanks.h); a bank picks
// one of its samples at random. The mixer device is opened by start-up; without a
// device nothing plays and nothing fails.
#include <SDL_mixer.h>

#include <cstdint>
#include <string>
#include <vector>

namespace drav {

// One decoded sample: owns its mixer chunk.
class Sample {
public:
    explicit Sample(Mix_Chunk* chunk) : chunk_(chunk) {}
    Sample(const Sample&) = delete;
    Sample& operator=(const Sample&) = delete;
    ~Sample();
    Mix_Chunk* chunk() const { return chunk_; }

private:
    Mix_Chunk* chunk_ = nullptr;
};

class SoundPlayer {
public:
    // Set from the settings: Audio.Enabled false mutes, Audio.Volume scales
    // (start-up and the options screen keep both up to date).
    bool muted = false;
    float volume = 1.0f;

    // Starts the sample once on the first free mixer channel and sets that
    // channel's volume to volume x 128 (limited to 0..128). Nothing plays when the
    // sample or its chunk is null, when muted, or when no channel is free (or
    // there is no audio device). Returns the channel, or -1 when nothing started.
    int play(const Sample* sample) const;

    // The mixer volume for a volume factor: x 128 truncated, limited to 0..128.
    static int mixerVolume(float volume);
};

class AudioBanks;

// The sound player and banks that playSound uses (the game's; not owned).
void setSoundServices(SoundPlayer* player, AudioBanks* banks);
// The game's sound player, or null when none is installed (the options screen
// mutes and unmutes it).
SoundPlayer* soundPlayer();

// Plays a random sample of the audio bank with that id (the CRC-32 of the bank's
// name) on the game's player. This is the call the rest of the game uses. A bank
// that does not exist, is empty, or whose sample cannot be loaded plays nothing;
// the problem is reported once per bank on standard error.
void playSound(std::uint32_t bankId);

// A mono 16-bit PCM WAV file of the samples at the rate (the sound tool and tests).
std::string encodeWav(const std::vector<std::int16_t>& samples, int sampleRate);

}  // namespace drav
