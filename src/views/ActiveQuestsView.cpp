/*
 * Builds the list of the party's open and unrewarded quests and shows it as pairs of labels, a
 * title above an indented, wrapped body. activeQuests reads the party's quest data, its backpacks
 * and items, the current level's creature groups and the party's quest scripts, and appends
 * entries in a fixed order: the hard-coded checks, then the scripts, then the keyed table, then
 * the Idol of Ra. ViewQuestsView builds the list once, in its constructor, and stacks the labels
 * top to bottom in the layout's content area. A key press or the back button hands control to the
 * shared closing helpers.
 */
#include "views/ActiveQuestsView.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iostream>
#include <memory>

#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "rpg/Character.h"
#include "rpg/Item.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "ui/UIContainer.h"
#include "ui/ScreenLog.h"
#include "ui/UIEngine.h"
#include "ui/UIText.h"
#include "views/CreditsView.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/Level.h"
#include "world/World.h"

namespace drav {

namespace {

// Creature type of Charlene, the girl rescued from the orcs.
constexpr std::int32_t kCharleneType = 194;

// Item identifiers passed to PartyData::anyMemberHasItem; holding one switches that quest's body
// to its "return for reward" wording.
constexpr std::uint32_t kYellowDagger = 0x3E051909u;
constexpr std::uint32_t kAlisasRing = 0x9AB53493u;
constexpr std::uint32_t kOrbOfElvenGods = 0x149AEA16u;
constexpr std::uint32_t kIdolOfRa = 0x4D8165BFu;

// A quest text that is either a literal or a string table id; get() uses the literal whenever it
// is non-null, so the id is looked up only for entries made with id().
struct Text {
    const char* literal = nullptr;  // shown as it stands, else
    std::uint32_t id = 0;           // a text of the string table
    std::string get() const { return literal ? std::string(literal) : std::string(getStringTable().get(id)); }
};

// A quest whose title and body depend only on one questData entry; each body is paired with the
// exact value at which it shows.
struct KeyedQuest {
    std::int32_t key;
    Text title;
    std::vector<std::pair<std::int32_t, Text>> bodies;  // by value, ascending
};

// Helpers that keep the table below short: id() makes a string table text, lit() a literal one.
Text id(std::uint32_t v) { return Text{nullptr, v}; }
Text lit(const char* s) { return Text{s, 0}; }

// Function-local static: built on the first call and kept for the rest of the program. Every
// quest's values are distinct, so each quest adds at most one entry. Several values may share a
// body, as key 5 does at 2 and 3 and again at 4 and 5.
const std::vector<KeyedQuest>& keyedQuests() {
    static const std::vector<KeyedQuest> table = {
        {5, id(0x863E8A89u), {{2, id(0xCB0A27EEu)}, {3, id(0xCB0A27EEu)}, {4, id(0xA6E5CA8Au)}, {5, id(0xA6E5CA8Au)}}},
        {11, id(0x50CC0DE4u), {{1, id(0xEF2EA24Eu)}, {2, id(0xC2E91C8Fu)}}},
        {16, lit("Kill the orcish chief"),
         {{1, lit("The orcs raid the village of Buglurji from their camp nearby. Find their chief and kill him.")},
          {2, lit("Done! Return to Buglurji for reward.")}}},
        {17, id(0x664C29DEu), {{1, id(0x6C406EE4u)}, {2, id(0x6C406EE4u)}}},
        {26, id(0x1D7CF576u), {{1, id(0xEDB7682Eu)}, {2, id(0x82DF845Du)}}},
        {30, id(0x03AE5540u), {{1, id(0x3EE536BCu)}, {2, id(0xC7E6E4BEu)}}},
        {31, id(0x78812465u), {{1, id(0xA0BFBD76u)}, {2, id(0xD0F2290Cu)}}},
        {34, id(0xB57A2536u), {{1, id(0x8CB87D83u)}, {2, id(0x1A15650Cu)}}},
        {41, id(0xB062834Eu), {{1, id(0x94491644u)}, {2, id(0x9B1AA07Bu)}}},
        {43, lit("Take Remu's gift to the mayor of Dukhada"),
         {{1, lit("Remu the painter asked you to bring his painting to the mayor of Dukhada.")},
          {2, lit("Done! Return to Remu for reward.")}}},
        {44, lit("Destroy the icemen"),
         {{1, lit("Icemen have come out of a cave on Ralos island. Go there and destroy them.")},
          {2, lit("Done! Return to Dukhada for reward.")}}},
        {45, id(0x01D4EC1Du), {{1, id(0x29CF617Fu)}, {2, id(0x0FD0060Eu)}}},
        {58, id(0x65DE66F8u), {{1, id(0xE96D7929u)}, {2, id(0x3C281D55u)}}},
        {0x47F96342, id(0x78411E96u), {{1, id(0x60854E76u)}}},
    };
    return table;
}

// A key the party has never set reads as 0; no check in this file tests for 0, so quests not yet
// begun never show.
std::int32_t valueOf(const PartyData& party, std::int32_t key) {
    const auto& data = party.questData;
    const auto it = data.find(key);
    return it == data.end() ? 0 : it->second;
}

// Only the last used group of Charlene's type decides; earlier groups of that type are ignored. A
// null level gives false.
bool charleneFollows(const Level* level) {
    if (!level) return false;
    const CreatureGroup* last = nullptr;
    for (const CreatureGroup& g : level->data.groups)
        if (g.used() && g.representativeType == kCharleneType) last = &g;
    return last && last->hostility == kGroupFollower;
}

// Item records (not items: a stack counts once) named "Lotus flower" in all eight backpacks.
std::int32_t lotusRecords(const PartyData& party) {
    std::int32_t n = 0;
    for (const Character& c : party.members->characters)
        for (const Item& item : c.inventory.backpack)
            if (!item.empty() && std::string(item.name()) == "Lotus flower") ++n;
    return n;
}

}  // namespace

// The checks are independent ifs, so a key tested at two values, such as 61 at 6 and 7, still adds
// at most one entry.
std::vector<QuestEntry> activeQuests(const PartyData& party, const Level* level) {
    std::vector<QuestEntry> out;
    const auto v = [&](std::int32_t key) { return valueOf(party, key); };
    const auto add = [&](std::string title, std::string body) { out.push_back({std::move(title), std::move(body)}); };

    if (charleneFollows(level))
        add("Take Charlene to her brother",
            "You rescued Charlene from the orcs. Take her safely to her brother in Buglurji.");
    if (v(61) == 6)
        add("Slay Samebi.", "Samebi, the demon of the astral plane, must die. Find the way there and slay him.");
    if (v(61) == 7) add("Slay Samebi", "Done! Return to Odrewold to get your reward!");
    if (v(25) == 2)
        add("Kill the mayor of Cadar.", "Frederik wants the mayor of Cadar dead, and will pay well for it.");
    if (v(25) == 3)
        add("Kill the mayor of Cadar.", "Done! Frederik is waiting for you in Buglurji. Go to him for reward.");
    if (v(13) == 1)
        add("Find the Yellow Dagger.", party.anyMemberHasItem(kYellowDagger)
                                           ? "Done! Return the dagger to Ckarbol and he will reward you."
                                           : "Ckarbol lost his yellow dagger. Find it and bring it back to him.");
    if (v(18) == 1)
        add("Find 5 lotus flowers for Loran.", lotusRecords(party) >= 5
                                                   ? "You've got them! Go to Loran for reward."
                                                   : "Loran the healer needs five lotus flowers for her remedies.");
    if (v(54) == 1) {
        // Key 55 holds the seconds still to spend in the cellar; hours are rounded.
        const long long hours = std::lround(v(55) / 3600.0);
        add("Find out if there really is a phantom in the royal wine cellar.",
            formatText("The royal counsellor asked you to spend 24 hours in the royal wine cellar to make sure that "
                       "the phantom doesn't exist. (Hours left: %d)",
                       {hours}));
    }
    if (v(54) == 2)
        add("Find out if there really is a phantom in the royal wine cellar.",
            "Done! Return to the royal counsellor for reward.");
    if (v(29) == 1)
        add("Find Alisa's lost ring", party.anyMemberHasItem(kAlisasRing)
                                          ? "You found it! Return to Alisa to get your reward!"
                                          : "Alisa lost her ring somewhere outside the town. Find it for her.");
    if (v(37) == 1)
        add("Find the orb of elven gods for Venla.",
            party.anyMemberHasItem(kOrbOfElvenGods) ? "You found it! Return to Venla for your reward!"
                                                     : "Venla seeks the orb of the elven gods, lost long ago.");

    // The party's quest scripts, each asked in a host of its own for this list.
    if (!party.members->questNames.empty()) {
        // One host serves every script, and each script gets its own ScriptEnvironment on it. If
        // making the host throws, host stays empty and the loop stops at the first name: no script
        // quest shows, and the error is reported on standard error only.
        lua::StatePtr host;
        try {
            host = lua::newHost();
        } catch (const std::exception& e) {
            std::cerr << "Quest scripts: " << e.what() << '\n';
        }
        for (const std::string& name : party.members->questNames) {
            if (!host) break;
            try {
                lua::ScriptEnvironment script(name, host);
                // Both functions must return a string; an exception from either call skips the
                // whole entry, so no half-built quest is added.
                std::string title = script.call<std::string>("getQuestTitle");
                std::string body = script.call<std::string>("getQuestStatus");
                add(std::move(title), std::move(body));
            } catch (const std::exception& e) {
                // A broken quest script must not keep the player from the rest of the list.
                std::cerr << "Quest script " << name << ": " << e.what() << '\n';
                // One message log line per failed script; the other scripts still run.
                MessageLog::instance().add("The quest script " + name + " failed; see the error output.", false,
                                           false);
            }
        }
    }

    // The keyed quests follow the scripts, in table order.
    for (const KeyedQuest& q : keyedQuests())
        for (const auto& [value, body] : q.bodies)
            if (v(q.key) == value) add(q.title.get(), body.get());

    // Added last, so it always ends the list.
    if (v(46) == 1)
        add("Find The Idol of Ra", party.anyMemberHasItem(kIdolOfRa)
                                       ? "Return to Calma the elder for reward."
                                       : "Calma the elder says the Idol of Ra lies hidden in one of the two "
                                         "pyramids in the north.");
    return out;
}

// The list is stored in quests before the content area is checked, so quests is filled even when
// the layout has no ContentArea.
ViewQuestsView::ViewQuestsView(UIEngine& engine, const PartyData& party) : UIView(engine) {
    loadFromJson(kLayout);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader"))
        header->setTitle(getStringTable().get(kQuestsTitle));
    auto* area = findComponentAs<UIContainer>("ContentArea");
    quests = activeQuests(party, hasWorld() ? getWorld().level.get() : nullptr);
    if (!area) return;
    // The theme's reserved value sets the line height when positive; otherwise it is 20 pixels.
    const std::int32_t lineHeight = theme().reserved > 0 ? theme().reserved : 20;
    std::int32_t y = 0;
    for (const QuestEntry& q : quests) {
        auto title = std::make_shared<UILabel>(*this);
        title->setFont("MainFont");
        title->setTextColor(0xFFE8C878u);
        title->setPosition({0, y});
        // The title spans the area's full width; the body below starts 20 pixels in and is 40
        // narrower, leaving a 20-pixel margin on each side.
        title->setSize(area->width, lineHeight);
        title->setText(q.title);
        area->addChild(title);
        y += lineHeight;
        auto body = std::make_shared<UILabel>(*this);
        body->setFont("MainFont");
        body->setWrap(true);
        body->setPosition({20, y});
        body->setSize(area->width - 40, lineHeight);
        body->setText(q.body);
        screenLog("quest", q.title + ": " + q.body);  // what the list shows, for the screen log
        // Read only after wrapping, width and text are all set, because the wrapped height depends
        // on the body's width.
        const std::int32_t h = body->textHeight();
        body->setSize(area->width - 40, std::max(lineHeight, h));
        area->addChild(body);
        // The next title goes below the body with one line of space. Example: a line height of 20
        // and a body 45 pixels high put the next title 20 + 45 + 20 = 85 pixels below this one.
        y += h + lineHeight;
    }
}

void ViewQuestsView::onKeyDown(const KeyboardResult& key) {
    // The key that opened the screen may still be repeating.
    if (key.repeat) return;
    // Every key that is not a repeat is handed to closeTopView.
    closeTopView(*this, key);
}

// Clicks go to closeOnBackButton, which gets the clicked component.
void ViewQuestsView::onClick(const UIClickEvent& click) { closeOnBackButton(*this, click); }

}  // namespace drav
