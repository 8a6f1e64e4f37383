// Audio banks and sample playback through SDL's dummy audio driver.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

#include "MixerEnvironment.h"
#include "core/AudioBanks.h"
#include "core/Crc32.h"
#include "core/JsonRead.h"
#include "core/ResourceManager.h"

namespace drav {
namespace {

using test::packOf;
using test::tone;

// Five entries give four distinct ids. "Steps" is named twice, and the later entry replaces the
// earlier one, so that bank ends up with one sample. "Empty" lists nothing, and "Texture" names a
// resource that is not a sample.
const char* kAudio = R"({"audioEntries": [
    {"id": "Clop", "resources": ["Sounds/clop.wav"]},
    {"id": "Steps", "resources": ["Sounds/step1.wav", "Sounds/step2.wav"]},
    {"id": "Empty", "resources": []},
    {"id": "Texture", "resources": ["Art/x.png"]},
    {"id": "Steps", "resources": ["Sounds/step2.wav"]}
]})";

// Each test gets fresh banks over an in-memory pack, installed as the global sound services.
class AudioTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The pack holds the audio config and three generated tones, so no file on disk is read.
        rm = std::make_unique<ResourceManager>(packOf({{"Configs/audio.json", kAudio},
                                                       {"Sounds/clop.wav", tone(1500)},
                                                       {"Sounds/step1.wav", tone(100)},
                                                       {"Sounds/step2.wav", tone(100)}}));
        // Samples are registered under the CRC32 of their path, which is the key a bank's resource
        // names resolve to.
        for (const char* s : {"Sounds/clop.wav", "Sounds/step1.wav", "Sounds/step2.wav"})
            rm->addSample(crc32(s), s, rm->loadSampleEntry());
        // The texture is registered so that the "Texture" bank resolves to a resource of the wrong
        // kind rather than to nothing.
        rm->addTexture(crc32("Art/x.png"), "Art/x.png");
        banks = std::make_unique<AudioBanks>(rm.get());
        banks->loadConfig();
        // This makes playSound reach these members, and TearDown must unset it before the members
        // are destroyed.
        setSoundServices(&player, banks.get());
    }
    void TearDown() override {
        // Halting every channel, with -1 as the wildcard, frees all mixer channels for the next
        // test.
        Mix_HaltChannel(-1);
        setSoundServices(nullptr, nullptr);
    }
    // rm is declared before banks, so banks, which keeps the raw pointer taken at 351, is
    // destroyed first.
    std::unique_ptr<ResourceManager> rm;
    std::unique_ptr<AudioBanks> banks;
    SoundPlayer player;
};

TEST_F(AudioTest, BanksLoadAndPick) {
    // The four banks are Clop, Steps, Empty and Texture.
    EXPECT_EQ(banks->size(), 4u);
    ASSERT_NE(banks->bank(crc32("Steps")), nullptr);
    EXPECT_EQ(banks->bank(crc32("Steps"))->size(), 1u);  // named again: replaced
    // A bank of one sample must hand back that same sample on every pick.
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(banks->pickSample(crc32("Clop")), rm->getSample(crc32("Sounds/clop.wav")));
    EXPECT_THROW(banks->pickSample(crc32("Texture")), std::runtime_error);
}

TEST_F(AudioTest, AMissingOrEmptyBankPlaysNothingAndSaysSoOnce) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(banks->pickSample(crc32("NoSuchBank")), nullptr);
    EXPECT_EQ(banks->pickSample(crc32("NoSuchBank")), nullptr);
    EXPECT_EQ(banks->pickSample(crc32("Empty")), nullptr);
    playSound(crc32("Texture"));  // the wrong kind of resource: reported, not thrown
    playSound(crc32("Texture"));
    const std::string err = ::testing::internal::GetCapturedStderr();
    // This counts every occurrence of what, resuming one character past each match.
    auto count = [&](const std::string& what) {
        int n = 0;
        for (auto p = err.find(what); p != std::string::npos; p = err.find(what, p + 1)) ++n;
        return n;
    };
    char id[16];
    // This formats the bank id the way the report prints it, 0x and eight upper-case hex digits.
    // Two picks of the same missing id must still give one line.
    std::snprintf(id, sizeof id, "0x%08X", unsigned(crc32("NoSuchBank")));
    EXPECT_EQ(count(id), 1) << err;
    EXPECT_EQ(count("has no samples"), 1) << err;
    EXPECT_EQ(count("Requested resource type is wrong."), 1) << err;
}

TEST_F(AudioTest, ASamplePlaysThroughTheMixer) {
    // Half of the mixer's 128 gives the 64 checked below.
    player.volume = 0.5f;
    const int channel = player.play(banks->pickSample(crc32("Clop")));
    ASSERT_GE(channel, 0) << Mix_GetError();
    EXPECT_TRUE(Mix_Playing(channel));
    // Passing -1 as the volume only queries the channel and leaves it unchanged.
    EXPECT_EQ(Mix_Volume(channel, -1), 64);

    // playSound goes through the installed player and banks.
    Mix_HaltChannel(-1);
    playSound(crc32("Clop"));
    // With -1, Mix_Playing returns the number of busy channels, and exactly one must now be busy.
    EXPECT_EQ(Mix_Playing(-1), 1);
}

// Muting stops only playback: the chunk is still decoded, and both a real sample and null give -1.
TEST_F(AudioTest, MutedStartsNothingButStillLoads) {
    player.muted = true;
    Sample* s = banks->pickSample(crc32("Clop"));
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s->chunk(), nullptr);
    EXPECT_EQ(player.play(s), -1);
    EXPECT_EQ(Mix_Playing(-1), 0);
    EXPECT_EQ(player.play(nullptr), -1);
}

TEST_F(AudioTest, TheNinthSoundFindsNoChannel) {
    Sample* s = banks->pickSample(crc32("Clop"));
    // The first eight plays take a channel each, so the ninth finds none and gets -1.
    for (int i = 0; i < 8; ++i) EXPECT_GE(player.play(s), 0) << i;
    EXPECT_EQ(player.play(s), -1);
}

TEST(SoundPlayer, MixerVolume) {
    // The volume is scaled by 128 and truncated, so 0.999 gives 127. Values above 1 clamp to 128,
    // while negatives and NaN give 0.
    const std::pair<float, int> cases[] = {{1.0f, 128}, {0.5f, 64}, {0.0f, 0}, {0.999f, 127},
                                           {2.0f, 128}, {-0.5f, 0}, {std::nanf(""), 0}};
    for (const auto& [v, expected] : cases) EXPECT_EQ(SoundPlayer::mixerVolume(v), expected) << v;
}

// Each bad config throws, and only the message's prefix is compared, so that it names the file and
// the fault.
TEST(AudioBanksConfig, BadFilesNameTheFile) {
    const std::pair<std::string, std::string> cases[] = {
        {"", "Configs/audio.json is missing or not valid JSON"},
        {R"({"audioEntries": {}})", "Configs/audio.json: \"audioEntries\" is not an array."},
        {R"({"audioEntries": [{"resources": []}]})", "Configs/audio.json: an audio entry has no \"id\" name."},
        {R"({"audioEntries": [{"id": "A", "resources": [3]}]})", "Configs/audio.json: a sample of A is not a name."},
    };
    for (const auto& [text, expected] : cases) {
        // load is given the JSON text itself, and these cases run with no resource manager.
        AudioBanks banks(nullptr);
        try {
            banks.load(text);
            ADD_FAILURE() << text;
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(std::string(e.what()).substr(0, expected.size()), expected);
        }
    }
    AudioBanks banks(nullptr);
    // An object without "audioEntries" is read as no banks, unlike an "audioEntries" that is not
    // an array.
    banks.load("{}");
    EXPECT_EQ(banks.size(), 0u);
}

}  // namespace
}  // namespace drav

namespace drav {
namespace {

// The sample world: every bank's samples are listed in the resource table and
// made by the sound generator, and "Clop" (the main menu's sound) exists.
TEST(ContentSounds, EveryBankSampleIsRegisteredAndGenerated) {
    // This reads a file whole, and a file that cannot be opened gives an empty string.
    auto read = [](const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::ostringstream ss;
        ss << in.rdbuf();
        return ss.str();
    };
    const std::string configs = std::string(DRAV_SOURCE_DIR) + "/content/Configs/";
    const auto resources = drav::parseJson(read(configs + "resources.json"));
    std::set<std::string> samples;
    for (const auto& s : resources["Samples"]) samples.insert(s.get<std::string>());
    AudioBanks banks(nullptr);
    banks.load(read(configs + "audio.json"));
    ASSERT_NE(banks.bank(crc32("Clop")), nullptr);
    const auto audio = drav::parseJson(read(configs + "audio.json"));
    for (const auto& bank : audio["audioEntries"])
        for (const auto& s : bank["resources"]) {
            const std::string name = s.get<std::string>();
            EXPECT_TRUE(samples.count(name)) << name << " is not in resources.json";
            // A file the build generated takes precedence over one kept in the content folder.
            std::string file = std::string(DRAV_BINARY_DIR) + "/gen/" + name;
            if (!std::filesystem::exists(file)) file = std::string(DRAV_SOURCE_DIR) + "/content/" + name;
            // Decoding with SDL_mixer proves the file is a usable sound, not merely present.
            Mix_Chunk* chunk = Mix_LoadWAV(file.c_str());
            EXPECT_NE(chunk, nullptr) << name << " is missing or does not decode: " << Mix_GetError();
            if (chunk) Mix_FreeChunk(chunk);
        }
}

}  // namespace
}  // namespace drav
