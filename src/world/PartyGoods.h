// What the party owns before and after a script acts for someone it talks to: the
// gifts, payments and things taken in a conversation leave a line in the message
// line's record, the way picking something up does, whichever talk file did it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace drav {

class PartyGoodsWatch {
public:
    // Takes stock of the party's gold and every member's items (nothing without a party).
    PartyGoodsWatch();
    // The lines for what changed since the stock was taken, in member order: items
    // received, then items handed over, then the gold.
    std::vector<std::string> changes() const;
    // Shows those lines on the message line.
    void report() const;

private:
    bool hadParty_ = false;
    std::int64_t money_ = 0;
    std::vector<std::map<std::string, std::int32_t>> items_;  // per member slot: name -> count
};

}  // namespace drav
