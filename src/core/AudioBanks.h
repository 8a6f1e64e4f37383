#pragma once
// Audio banks: named groups of interchangeable samples ("Configs/audio.json").
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace drav {

class ResourceManager;
class Sample;

class AudioBanks {
public:
    explicit AudioBanks(ResourceManager* resources) : resources_(resources) {}

    // Fills the banks from the text of "Configs/audio.json":
    // {"audioEntries": [{"id": bank name, "resources": [sample names]}]}. A bank
    // named again replaces the earlier one. Throws std::runtime_error naming
    // `fileName` when the text is not valid JSON or an entry has the wrong shape.
    void load(const std::string& jsonText, const std::string& fileName = "Configs/audio.json");
    // Reads "Configs/audio.json" from the resource manager's pack and loads it (a
    // start-up loader task).
    void loadConfig();

    // A random sample of the bank (the effects' generator picks), fetched from the resource
    // manager like ResourceManager::getSample (loaded on first use; its errors are
    // thrown). A bank that does not exist or is empty gives null and is reported
    // once on standard error.
    Sample* pickSample(std::uint32_t bankId);

    // The sample ids of a bank, or null.
    const std::vector<std::uint32_t>* bank(std::uint32_t bankId) const;
    std::size_t size() const { return banks_.size(); }

    // Reports a problem with a bank once (later reports of the same bank are dropped).
    void reportOnce(std::uint32_t bankId, const std::string& what);

private:
    ResourceManager* resources_;
    std::map<std::uint32_t, std::vector<std::uint32_t>> banks_;
    std::mutex reportedLock_;
    std::set<std::uint32_t> reported_;
};

}  // namespace drav
