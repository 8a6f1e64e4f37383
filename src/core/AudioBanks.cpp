/*
 * Turns the audio JSON into a map from each bank's CRC-32 name to the CRC-32 ids of its samples,
 * and plays a bank by drawing one of those ids and fetching it through the resource manager. load,
 * or loadConfig, fills banks_ before pickSample is useful; until then every bank is reported as
 * missing. reportOnce keeps a mutex-guarded set of bank ids, so each bad bank prints one line
 * however often it is asked for.
 */
#include "core/AudioBanks.h"

#include <cstdio>
#include <cstdlib>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "core/Crc32.h"
#include "core/Datapack.h"
#include "core/EffectsRandom.h"
#include "core/JsonRead.h"
#include "core/Random.h"
#include "core/ResourceManager.h"

namespace drav {

// Banks are stored as each entry is read, so an entry that throws leaves the banks of the earlier
// entries of this call in place.
void AudioBanks::load(const std::string& jsonText, const std::string& fileName) {
    nlohmann::json root;
    try {
        root = drav::parseJson(jsonText);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error(fileName + " is missing or not valid JSON: " + e.what());
    }
    if (!root.is_object()) throw std::runtime_error(fileName + ": the top level is not an object.");
    auto entries = root.find("audioEntries");
    // An absent or null "audioEntries" loads nothing and keeps any banks already there.
    if (entries == root.end() || entries->is_null()) return;
    if (!entries->is_array()) throw std::runtime_error(fileName + ": \"audioEntries\" is not an array.");
    for (const auto& e : *entries) {
        auto id = e.is_object() ? e.find("id") : e.end();
        if (!e.is_object() || id == e.end() || !id->is_string())
            throw std::runtime_error(fileName + ": an audio entry has no \"id\" name.");
        const std::string bankName = id->get<std::string>();
        std::vector<std::uint32_t> samples;
        // An entry without "resources", or with null, becomes an empty bank, which pickSample
        // later reports and never plays.
        if (auto r = e.find("resources"); r != e.end() && !r->is_null()) {
            if (!r->is_array()) throw std::runtime_error(fileName + ": \"resources\" of " + bankName + " is not an array.");
            for (const auto& s : *r) {
                if (!s.is_string())
                    throw std::runtime_error(fileName + ": a sample of " + bankName + " is not a name.");
                samples.push_back(crc32OfString(s.get<std::string>()));
            }
        }
        // A repeated bank name replaces the earlier bank's samples and does not merge with them.
        banks_[crc32OfString(bankName)] = std::move(samples);
    }
}

void AudioBanks::loadConfig() {
    const std::string fileName = "Configs/audio.json";
    const auto& pack = resources_ ? resources_->datapack() : nullptr;
    if (!pack || !pack->contains(fileName)) throw std::runtime_error(fileName + " is missing from the data packs.");
    load(pack->readText(fileName), fileName);
}

const std::vector<std::uint32_t>* AudioBanks::bank(std::uint32_t bankId) const {
    auto it = banks_.find(bankId);
    return it == banks_.end() ? nullptr : &it->second;
}

void AudioBanks::reportOnce(std::uint32_t bankId, const std::string& what) {
    std::lock_guard<std::mutex> guard(reportedLock_);
    // A false second from insert means this bank was already reported, so nothing is printed.
    if (!reported_.insert(bankId).second) return;
    std::fprintf(stderr, "Audio bank 0x%08X: %s\n", unsigned(bankId), what.c_str());
}

Sample* AudioBanks::pickSample(std::uint32_t bankId) {
    const auto* samples = bank(bankId);
    if (!samples) {
        reportOnce(bankId, "no such bank; nothing plays.");
        return nullptr;
    }
    if (samples->empty()) {
        reportOnce(bankId, "the bank has no samples; nothing plays.");
        return nullptr;
    }
    // Without a resource manager the result is null, with no report.
    if (!resources_) return nullptr;
    // Which sample of a bank plays is no rule: drawn apart from the rules' generators.
    const std::uint32_t sampleId = (*samples)[std::size_t(effectsRandom().drawInt24()) % samples->size()];
    return resources_->getSample(sampleId);
}

}  // namespace drav
