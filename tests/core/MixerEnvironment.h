#pragma once
// Sound tests: the mixer decodes samples into the device format, so it must be
// open; SDL's dummy audio driver stands in for a sound card.
#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/Sound.h"

namespace drav::test {

class MixerEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16LSB, 2, 2048), 0) << Mix_GetError();
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
};
inline ::testing::Environment* const kMixerEnvironment =
    ::testing::AddGlobalTestEnvironment(new MixerEnvironment);

// A sine tone of that length as a WAV file.
inline std::string tone(int milliseconds) {
    std::vector<std::int16_t> s(std::size_t(22050 * milliseconds / 1000));
    for (std::size_t i = 0; i < s.size(); ++i) s[i] = std::int16_t(8000 * std::sin(double(i) * 0.1));
    return encodeWav(s, 22050);
}

inline std::shared_ptr<Datapack> packOf(const std::vector<std::pair<std::string, std::string>>& files) {
    PackWriter w;
    for (const auto& [name, bytes] : files) w.add(name, bytes);
    static int serial = 0;
    const auto path = std::filesystem::temp_directory_path() /
                      ("drav_snd_" + std::to_string(::getpid()) + "_" + std::to_string(++serial) + ".dat");
    w.writeTo(path.string());
    auto pack = std::make_shared<Datapack>(std::vector<std::string>{path.string()});
    std::filesystem::remove(path);
    return pack;
}

}  // namespace drav::test
