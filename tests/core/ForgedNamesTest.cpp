// Every readable name the sample world uses for a numeric content id must still
// hash to that id.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <map>

#include "core/Crc32.h"
#include "core/CrcForge.h"

namespace {

TEST(ForgedNames, EveryNameHashesToItsId) {
    const std::string file = std::string(DRAV_SOURCE_DIR) + "/content/ForgedNames.txt";
    std::ifstream in(file, std::ios::binary);
    ASSERT_TRUE(in) << file;
    const std::string text(std::istreambuf_iterator<char>(in), {});
    std::vector<std::string> errors;
    const auto names = drav::parseForgedNames(text, &errors);
    for (const auto& e : errors) ADD_FAILURE() << file << ": " << e;
    std::map<std::uint32_t, std::string> byId;
    for (const auto& n : names) {
        EXPECT_EQ(drav::crc32OfString(n.name), n.id) << file << " line " << n.line << ": " << n.name;
        const auto [it, fresh] = byId.emplace(n.id, n.name);
        EXPECT_TRUE(fresh || it->second == n.name) << file << " line " << n.line << ": a second name for an id";
    }
}

}  // namespace
