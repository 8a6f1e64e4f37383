#pragma once
// The party as item scripts see it, for tests: a seed, quest data in a map and a
// switch for knowing every item kind.
#include <cstdint>
#include <map>

#include "bindings/PartyBindings.h"

namespace drav::test {

class FakeScriptParty : public lua::ScriptParty {
public:
    explicit FakeScriptParty(std::uint32_t seed = 1234) : seed(seed) {}

    std::uint32_t seed;
    std::map<std::int32_t, std::int32_t> quests;
    bool knowsEverything = false;

    std::uint32_t randomSeed() const override { return seed; }
    std::int32_t questData(std::int32_t key) const override {
        auto it = quests.find(key);
        return it == quests.end() ? 0 : it->second;
    }
    void setQuestData(std::int32_t key, std::int32_t value) override { quests[key] = value; }
    bool hasQuestData(std::int32_t key) const override { return quests.count(key) != 0; }
    std::size_t questDataCount() const override { return quests.size(); }
    bool isItemKindKnown(const Item&) const override { return knowsEverything; }
};

}  // namespace drav::test
