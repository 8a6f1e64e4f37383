// The item generator restocking shops: 100,000 items from a shop's definition over
// the sample world's item tables. The time per iteration is the time per item.
//  - smithy: weapons and armour only, so every item goes through the adjective loop
//    (base item, bonus, race, material, pre- and post-attribute, curse, acceptance);
//  - general store: a mix with potions, scrolls, wands, books and ammunition, which
//    have generators of their own.
#include <benchmark/benchmark.h>

#include "BenchRun.h"

#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "core/JsonRead.h"
#include "core/Random.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemGenerator.h"

namespace {

std::string readSource(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void installSampleTables() {
    static bool installed = false;
    if (installed) return;
    drav::ItemDatabase::install(std::make_unique<drav::ItemDatabase>(readSource("content/Configs/Items.json"),
                                                                     readSource("content/Configs/ItemGen.json")));
    installed = true;
}

// Shops write their definitions in this JSON form.
const char* kSmithy = R"({"CanBeCursed": false, "MinGoodness": 2, "MaxGoodness": 12,
    "ItemTypes": [{"ItemType": "Weapon", "Rarity": 6}, {"ItemType": "Armour", "Rarity": 3},
                  {"ItemType": "Shield", "Rarity": 2}, {"ItemType": "Helmet", "Rarity": 2},
                  {"ItemType": "Gauntlets", "Rarity": 1}, {"ItemType": "Boots", "Rarity": 1}],
    "DiscardMaterials": ["Bronze"]})";

const char* kGeneralStore = R"({"CanBeCursed": false, "MinGoodness": 0, "MaxGoodness": 8,
    "ItemTypes": [{"ItemType": "Food", "Rarity": 5}, {"ItemType": "Potion", "Rarity": 4},
                  {"ItemType": "Scroll", "Rarity": 3}, {"ItemType": "Weapon", "Rarity": 2},
                  {"ItemType": "Cloak", "Rarity": 2}, {"ItemType": "Wand", "Rarity": 1},
                  {"ItemType": "Book", "Rarity": 1}, {"ItemType": "Arrows", "Rarity": 2},
                  {"ItemType": "Bolts", "Rarity": 1}, {"ItemType": "Ring", "Rarity": 1}]})";

void generateFromShop(benchmark::State& state, const char* json) {
    installSampleTables();
    drav::GeneratedUniqueItems uniques;
    drav::ItemGenerator generator(uniques);
    drav::Random random(12345);
    auto def = drav::ItemGenerationDef::fromJson(drav::parseJson(json));
    def.rng = &random;
    for (auto _ : state) {
        drav::Item item = generator.generate(def);
        benchmark::DoNotOptimize(item);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_SmithyStock(benchmark::State& state) { generateFromShop(state, kSmithy); }
void BM_GeneralStoreStock(benchmark::State& state) { generateFromShop(state, kGeneralStore); }

BENCHMARK(BM_SmithyStock)->Iterations(benchrun::iterations(100000))->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_GeneralStoreStock)->Iterations(benchrun::iterations(100000))->Unit(benchmark::kMicrosecond);

}  // namespace
