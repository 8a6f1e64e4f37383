#include "world/PartyStep.h"

#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "core/MessageLog.h"
#include "core/Random.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/GameFlags.h"
#include "rpg/Character.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "script/ScriptEnvironment.h"
#include "world/BlockDefinitions.h"
#include "world/Stairs.h"
#include "world/LevelInfos.h"
#include "world/PartyBump.h"
#include "world/World.h"
#include "world/WorldIds.h"

namespace drav {

namespace {

YesNoPrompt& yesNoPrompt() {
    static YesNoPrompt prompt;
    return prompt;
}

const BlockDefinition& blockOf(std::int32_t id) { return getBlockDefinitions().at(id); }

// The level table's entry for the current level; a level the table lacks has the
// default rules (5 to 6 second steps, no exits).
const LevelInfo& currentLevelInfo() {
    static const LevelInfo fallback;
    if (currentLevelId < 0) return fallback;
    const LevelInfo* info = getLevelInfos().find(static_cast<std::uint32_t>(currentLevelId));
    return info ? *info : fallback;
}

// Calls a level-script hook that takes a position and a block's script text, when the
// level has a script defining it. Blocks may carry a script text on any level; a
// level whose script does not answer it simply lets the block be.
void callBlockHook(Level& level, const char* hook, IntVector2 cell, const std::string& text) {
    if (level.script && level.script->hasFunction(hook)) level.script->callVoidWithPositionString(hook, cell, text);
}

bool hasHook(const Level& level, const char* hook) { return level.script && level.script->hasFunction(hook); }

// The built-in landmark texts of the overworld, by block id and the party's new cell;
// null to fall back to the block's own "WalkOverText", "" for nothing.
const char* landmarkText(std::int32_t block, IntVector2 cell, std::int32_t levelId) {
    const auto at = [cell](std::int32_t x, std::int32_t y) { return cell.x == x && cell.y == y; };
    switch (block) {
        case 1:
        case 107:
        case 279:
            if (at(81, 32)) return "Gitala, a small village is located here.";
            if (at(80, 17)) return "An abandoned castle is located here.";
            if (at(14, 26)) return "An abandoned farm is located here.";
            return "";
        case 130:
            return levelId == 32 ? "Jungle." : nullptr;
        case 14:
        case 200:
            return "Water.";
        case 51:
            return at(4, 2) ? "An ancient dwarven temple." : "";
        case 116:
            return levelId == 0 ? "Meadow." : "Beautiful flowers.";
        case 100:
            return "";
        default:
            return nullptr;
    }
}

void showWalkOverText(std::int32_t block, IntVector2 cell) {
    const char* text = landmarkText(block, cell, currentLevelId);
    if (!text) {
        const std::string& own = blockOf(block).walkOverText;
        if (!own.empty()) showMessage(own);
        return;
    }
    if (*text) showMessage(text);
}

// Position tags on the party's new cell: "...+" texts every time, "#..." never, any
// other text once into the message log and then gone.
void showPositionTags(Level& level, IntVector2 cell) {
    for (std::size_t i = 0; i < level.tags.size(); ++i) {
        const PositionTag& tag = level.tags[i];
        if (!(tag.position == cell)) continue;
        const std::string& text = tag.text;
        if (!text.empty() && text.back() == '+') {
            showMessage(text);
            continue;
        }
        if (!text.empty() && text.front() == '#') continue;
        MessageLog::instance().add(text, false, true);
        // The shown text goes, not merely the first tag of the cell: that may be a
        // script mark or a repeating text, and the once-only text would come back.
        level.tags.erase(level.tags.begin() + static_cast<std::ptrdiff_t>(i));
        return;
    }
}

// Announces up to four items lying on the cell by name; five or more by one text.
void announceGroundItems(const Level& level, IntVector2 cell) {
    std::vector<std::string> names;
    for (const GroundItem& g : level.data.groundItems) {
        if (g.item.empty() || !(g.cell == cell)) continue;
        names.push_back(g.item.nameWithColorCoding());
        if (names.size() == 5) break;
    }
    if (names.empty()) return;
    const char* format = getStringTable().get(kItemsHereTexts[names.size() - 1]);
    std::vector<FormatArg> args;
    if (names.size() < 5)
        for (const std::string& n : names) args.emplace_back(n);
    showMessage(formatText(format, std::span<const FormatArg>(args.data(), args.size())));
}

// Overland: a wandering group next to the party may be met (20 % each).
void lookForEncounter(Level& level) {
    CreatureGroup* met = nullptr;
    for (CreatureGroup& g : level.data.groups) {
        if (!g.used() || g.hostility == kGroupFollower || g.hostility == kGroupTalkingFollower) continue;
        const std::int64_t dx = std::int64_t(g.x) - partyCell.x;
        const std::int64_t dy = std::int64_t(g.y) - partyCell.y;
        const std::int64_t d2 = dx * dx + dy * dy;
        if (d2 != 1 && d2 != 2) continue;
        if (randomBelow(100) < 20) {
            met = &g;
            break;
        }
    }
    randomEncounter(met);
}

// The party walks off the level (or onto the void): the level script may handle it,
// else the exit of that direction is taken, after a question unless it needs none.
std::int32_t reachLevelBound(Level& level, IntVector2 target) {
    if (hasHook(level, "onLevelBoundReached") && level.script->callBoolWithPosition("onLevelBoundReached", target))
        return 6;
    const int direction = exitDirectionForStep(partyCell, target, level.width, level.height);
    const LevelExit* exit = currentLevelInfo().exitFor(direction);
    if (!exit) return 0;
    const LevelExit chosen = *exit;
    if (chosen.disableConfirmation) {
        takeLevelExit(chosen);
        return 0;
    }
    std::string question = getStringTable().get(chosen.confirmationText);
    question += " (y/N)";
    askYesNo(question, false, [chosen] { takeLevelExit(chosen); });
    return 0;
}

}  // namespace

void installExplorationRules() {
    World::setGameTurn([] { passGameTurn(); });
    setPartyStopTest([](Level&, IntVector2 cell) { return onPartyBump(cell.x, cell.y, kBumpTest, false) != 0; });
}

void setYesNoPrompt(YesNoPrompt prompt) { yesNoPrompt() = std::move(prompt); }

void askYesNo(const std::string& question, bool defaultYes, std::function<void()> onYes) {
    if (const YesNoPrompt& prompt = yesNoPrompt()) prompt(question, defaultYes, std::move(onYes));
}

int exitDirectionForStep(IntVector2 party, IntVector2 target, std::int32_t width, std::int32_t height) {
    const bool xInside = target.x >= 0 && target.x < width;
    const bool yInside = target.y >= 0 && target.y < height;
    if (yInside && target.x == width) return 6;
    if (yInside && target.x == -1) return 4;
    if (xInside && target.y == -1) return 8;
    if (xInside && target.y == height) return 2;
    // The keypad digit of the offset: 7 8 9 on the row above, 1 2 3 below.
    const auto sign = [](std::int64_t v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
    const int dx = sign(std::int64_t(target.x) - party.x);
    const int dy = sign(std::int64_t(target.y) - party.y);
    return 5 + dx - 3 * dy;
}

std::int32_t stepSeconds(std::int32_t minSeconds, std::int32_t maxSeconds, double timeMultiplier,
                         std::int32_t draw) {
    std::int64_t t = minSeconds;
    if (minSeconds != maxSeconds) {
        // A level whose maximum lies below its minimum takes the minimum: the range
        // would be empty (or negative) and the modulo meaningless.
        const std::int64_t range = std::int64_t(maxSeconds) - minSeconds + 1;
        if (range > 0) t += std::int64_t(draw) % range;
    }
    const double seconds = std::round(double(t) * timeMultiplier);
    if (!std::isfinite(seconds)) return 0;
    if (seconds > 2147483647.0) return 2147483647;
    if (seconds < -2147483648.0) return -2147483647 - 1;
    return static_cast<std::int32_t>(seconds);
}

std::int32_t onPartyStep(std::int32_t x, std::int32_t y) {
    World& world = getWorld();
    Level* level = world.level.get();
    if (!level) return 0;
    PartyData& party = getParty();
    if (x < partyCell.x) party.setFlag(kPartyFacingFlag, 1);
    if (x > partyCell.x) party.setFlag(kPartyFacingFlag, 0);

    const IntVector2 target{x, y};
    if (!level->contains(target) || level->blockAt(target) == kVoidBlock) return reachLevelBound(*level, target);

    if (const std::int32_t stop = onPartyBump(x, y, kBumpWalk, false); stop != 0) return stop;

    party.setPartyPosition(target);
    level->updateFieldOfView(target);

    const std::int32_t block = level->blockAt(target);
    const BlockDefinition& def = blockOf(block);
    if (!def.script.empty()) callBlockHook(*level, "onWalkOverBlock", target, def.script);
    // A hook may have changed the level; go on with the one the party now stands on.
    level = world.level.get();
    if (!level) return 0;

    showWalkOverText(block, target);
    showPositionTags(*level, target);
    if (!def.hasFlag(BlockFlag::CanContain)) announceGroundItems(*level, target);

    if (hasHook(*level, "onPartySteppedTo")) {
        level->script->callVoidWithPosition("onPartySteppedTo", target);
        level = world.level.get();
        if (!level) return 0;
    }

    const LevelInfo& info = currentLevelInfo();
    const std::int32_t draw = info.minStepSeconds != info.maxStepSeconds ? sharedRandom().drawInt24() : 0;
    const std::int32_t seconds =
        stepSeconds(info.minStepSeconds, info.maxStepSeconds, blockOf(level->blockAt(partyCell)).walkOverTimeMul, draw);

    if (info.largeScale) lookForEncounter(*level);
    return seconds;
}

void passGameTurn() {
    World& world = getWorld();
    PartyData& party = getParty();
    const std::uint32_t before = party.time;

    if (Level* level = world.level.get()) {
        // Secret doors and scripted sights within two cells of the party.
        for (std::int32_t y = partyCell.y - 2; y <= partyCell.y + 2; ++y) {
            for (std::int32_t x = partyCell.x - 2; x <= partyCell.x + 2; ++x) {
                const IntVector2 cell{x, y};
                if (!level->contains(cell)) continue;
                const std::size_t index = level->indexOf(cell);
                if (index >= level->data.visible.size() || level->data.visible[index] == 0) continue;
                const BlockDefinition& def = blockOf(level->blockAt(cell));
                if (!def.script.empty()) {
                    callBlockHook(*level, "onDetection", cell, def.script);
                    level = world.level.get();
                    if (!level) return;
                    if (!level->contains(cell)) continue;
                }
                if (blockOf(level->blockAt(cell)).tag != kTagSecretDoor) continue;
                for (int slot = 0; slot < party.membersEnd(); ++slot) {
                    Character& member = party.member(slot);
                    if (member.deadOrAbsent != 0) continue;
                    const std::int64_t score =
                        std::int64_t(sharedRandom().rollOpenEndedPercent(true)) + member.skillValue(kSkillSearching);
                    if (score <= 400) continue;
                    level->setBlock(cell, level->blockAt(cell) + 2);
                    showMessage(formatString("%s detected a secret door!", member.name));
                    break;
                }
            }
        }

        const BlockDefinition& own = blockOf(level->blockAt(partyCell));
        if (!own.script.empty()) callBlockHook(*level, "onStayOverBlock", partyCell, own.script);
        level = world.level.get();

        // City doors far from the party swing shut now and then (once per 300 s).
        if (level && currentLevelInfo().isCity && before / 300 < (std::uint64_t(before) + 6) / 300) {
            for (std::int32_t y = 0; y < level->height; ++y) {
                for (std::int32_t x = 0; x < level->width; ++x) {
                    const IntVector2 cell{x, y};
                    if (blockOf(level->blockAt(cell)).tag != kTagOpenDoor) continue;
                    const std::int64_t dx = std::int64_t(x) - partyCell.x;
                    const std::int64_t dy = std::int64_t(y) - partyCell.y;
                    if (dx * dx + dy * dy <= 225) continue;
                    if (std::rand() % 2 == 0) level->setBlock(cell, level->blockAt(cell) - 1);
                }
            }
        }
    }

    advanceTime(6, true);

    bool anyoneAlive = false;
    for (int slot = 0; slot < party.membersEnd(); ++slot)
        if (party.member(slot).deadOrAbsent == 0) anyoneAlive = true;
    if (!leaveGameRequested && anyoneAlive) tickEnemyGroups();
}

}  // namespace drav
