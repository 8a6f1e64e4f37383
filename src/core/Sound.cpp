#include "core/Sound.h"

#include <cstdio>
#include <exception>

#include "core/AudioBanks.h"

namespace drav {

namespace {
SoundPlayer* gPlayer = nullptr;
AudioBanks* gBanks = nullptr;
}  // namespace

Sample::~Sample() {
    if (chunk_) Mix_FreeChunk(chunk_);
}

int SoundPlayer::mixerVolume(float v) {
    // A negative value would make Mix_Volume only query the volume, and NaN has no
    // integer: both play silently instead.
    if (!(v > 0.0f)) return 0;
    if (v >= 1.0f) return MIX_MAX_VOLUME;
    return static_cast<int>(v * 128.0f);
}

int SoundPlayer::play(const Sample* sample) const {
    if (!sample || !sample->chunk() || muted) return -1;
    const int channel = Mix_PlayChannelTimed(-1, sample->chunk(), 0, -1);
    if (channel < 0) return -1;
    Mix_Volume(channel, mixerVolume(volume));
    return channel;
}

void setSoundServices(SoundPlayer* player, AudioBanks* banks) {
    gPlayer = player;
    gBanks = banks;
}

void playSound(std::uint32_t bankId) {
    if (!gPlayer || !gBanks) return;
    try {
        gPlayer->play(gBanks->pickSample(bankId));
    } catch (const std::exception& e) {
        // A broken sample costs the sound, not the game.
        gBanks->reportOnce(bankId, e.what());
    }
}

}  // namespace drav
