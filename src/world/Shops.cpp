#include "world/Shops.h"

#include <cstdio>

namespace drav {

// Until trading exists a shop says so instead of opening.
void openShop(CreatureGroup& /*group*/, std::uint32_t shopId, std::int32_t /*flag*/) {
    std::fprintf(stderr, "Shop %08x: trading is not in this build\n", unsigned(shopId));
}

}  // namespace drav
