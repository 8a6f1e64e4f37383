#pragma once
// The quest list: the quests the party has open or has finished but not yet been
// rewarded for, each a title and a text. The list is made from the game's state
// every time the screen opens: the quests the game itself knows (from the party's
// quest data, its items and the current level's groups), then the party's quest
// scripts, each of which answers its own title and status.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "ui/UIView.h"

namespace drav {

class Level;
class PartyData;

inline constexpr std::uint32_t kQuestsTitle = 0x55C56B54u;

struct QuestEntry {
    std::string title;
    std::string body;
};

// The list in the order the screen shows it. `level` is the world's current level,
// or null. A quest script that fails is left out and reported on standard error and
// in the message log; the other quests still show.
std::vector<QuestEntry> activeQuests(const PartyData& party, const Level* level);

class ViewQuestsView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ActiveQuests.json";

    ViewQuestsView(UIEngine& engine, const PartyData& party);

    void onKeyDown(const KeyboardResult& key) override;
    void onClick(const UIClickEvent& click) override;

    std::vector<QuestEntry> quests;
};

}  // namespace drav
