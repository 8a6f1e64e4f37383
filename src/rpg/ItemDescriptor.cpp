/*
 * Writes every field of an item descriptor into one line, held in a 256-byte buffer, with ids as
 * eight hex digits and the small fields as decimal numbers.
 */
#include "rpg/ItemDescriptor.h"

#include <cstdio>

namespace drav {

std::string describeDescriptor(const ItemDescriptor& d) {
    char buf[256];
    std::snprintf(buf, sizeof buf,
                  "{base %08X bonus %d material %08X pre %08X post %08X race %08X content %08X count %d type %d "
                  "appearance %08X cursed %d}",
                  d.baseId, int(d.bonus), d.material, d.preAttribute, d.postAttribute, d.race, d.content, int(d.count),
                  int(d.type), d.appearance, int(d.cursed));
    return buf;
}

}  // namespace drav
