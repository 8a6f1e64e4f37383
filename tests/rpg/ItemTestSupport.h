#pragma once
// Helpers for the item tests: the sample world's item tables and a fixture that
// installs tables and services for one test and removes them afterwards.
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "core/Crc32.h"
#include "rpg/ItemDatabase.h"
#include "rpg/ItemNames.h"

namespace itemtest {

inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(std::string(DRAV_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline std::string sampleItemsJson() { return readSourceFile("content/Configs/Items.json"); }
inline std::string sampleItemGenJson() { return readSourceFile("content/Configs/ItemGen.json"); }

// Installs item tables and services for one test; everything is removed at the end.
class ItemTablesTest : public ::testing::Test {
protected:
    void SetUp() override { drav::itemServices() = drav::ItemServices{}; }
    void TearDown() override {
        drav::ItemDatabase::discard();
        drav::itemServices() = drav::ItemServices{};
    }

    // Installs the tables made from two texts.
    drav::ItemDatabase& install(const std::string& items, const std::string& itemGen) {
        drav::ItemDatabase::install(std::make_unique<drav::ItemDatabase>(items, itemGen));
        return drav::ItemDatabase::instance();
    }
    drav::ItemDatabase& installSample() { return install(sampleItemsJson(), sampleItemGenJson()); }
};

}  // namespace itemtest
