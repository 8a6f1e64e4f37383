/*
 * Owns decoded mixer chunks and plays them on a free channel at the player's volume. playSound
 * plays by bank through a player and banks installed globally. encodeWav writes mono 16-bit PCM
 * WAV data.
 */
#include "core/Sound.h"

#include <cstdio>
#include <exception>

#include "core/AudioBanks.h"
#include "core/MixerLibrary.h"

namespace drav {

namespace {
// Set only by setSoundServices and not owned. playSound does nothing while either one is null.
SoundPlayer* gPlayer = nullptr;
AudioBanks* gBanks = nullptr;
}  // namespace

Sample::~Sample() {
    // A Sample built around a null chunk has nothing to free.
    if (!chunk_) return;
    if (const MixerLibrary* mixer = mixerLibrary()) mixer->freeChunk(chunk_);
}

int SoundPlayer::mixerVolume(float v) {
    // A negative value would make Mix_Volume only query the volume, and NaN has no
    // integer: both play silently instead.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return MIX_MAX_VOLUME;
    // The factor is truncated: 0.5 gives 64 and 0.999 gives 127.
    return static_cast<int>(v * 128.0f);
}

int SoundPlayer::play(const Sample* sample) const {
    if (!sample || !sample->chunk() || muted) return -1;
    const MixerLibrary* mixer = mixerLibrary();
    if (!mixer) return -1;
    const int channel = mixer->playChannelTimed(-1, sample->chunk(), 0, -1);
    if (channel < 0) return -1;
    // The volume is applied to the channel after each start, so a later change to volume affects
    // only sounds started afterwards.
    mixer->volume(channel, mixerVolume(volume));
    return channel;
}

void setSoundServices(SoundPlayer* player, AudioBanks* banks) {
    gPlayer = player;
    gBanks = banks;
}

SoundPlayer* soundPlayer() { return gPlayer; }

void playSound(std::uint32_t bankId) {
    if (!gPlayer || !gBanks) return;
    try {
        // Load errors reach here as exceptions and are caught below. A null sample from the bank
        // plays nothing.
        gPlayer->play(gBanks->pickSample(bankId));
    } catch (const std::exception& e) {
        // A broken sample costs the sound, not the game.
        gBanks->reportOnce(bankId, e.what());
    }
}

std::string encodeWav(const std::vector<std::int16_t>& samples, int sampleRate) {
    std::string out;
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFFu));
    };
    auto u16 = [&](std::uint16_t v) {
        out.push_back(char(v & 0xFFu));
        out.push_back(char(v >> 8));
    };
    // Each mono 16-bit sample takes two bytes. For 100 samples dataBytes is 200, the RIFF size
    // field is 236 and the whole output is 244 bytes, 44 of them header.
    const std::uint32_t dataBytes = std::uint32_t(samples.size() * 2);
    out += "RIFF";
    u32(36 + dataBytes);
    out += "WAVEfmt ";
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(std::uint32_t(sampleRate));
    // The byte rate, and the block align after it, follow from one channel of two bytes per
    // sample.
    u32(std::uint32_t(sampleRate) * 2);
    u16(2);
    u16(16);
    out += "data";
    u32(dataBytes);
    // Each sample is written little-endian in two's complement, so -1 becomes the bytes FF FF.
    for (std::int16_t s : samples) u16(std::uint16_t(s));
    return out;
}

}  // namespace drav
