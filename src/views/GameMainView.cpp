/*
 * Builds the exploration screen in code: frame panels, the map view, party and hired panels, a
 * statistics box, a status box, a clock box, the message label and a logo. All of them are placed
 * by computeMainViewLayout from the window size. Each update shows or hides the hired panels and
 * shows either the selected member's statistics or a coloured status list, depending on
 * statusToggle. It then refreshes the clock, logs the party state and runs the turn or rest step
 * for the current mode. Free functions find or push the single view by name, drain the message log
 * and build the status text.
 */
#include "views/GameMainView.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <stdexcept>
#include <vector>

#include "battle/Battle.h"
#include "battle/Fighter.h"
#include "core/Crc32.h"
#include "core/MessageLog.h"
#include "core/StringTable.h"
#include "core/TextUtil.h"
#include "core/Vocabulary.h"
#include "rpg/Character.h"
#include "rpg/CharacterUpkeep.h"
#include "rpg/DerivedStats.h"
#include "rpg/Party.h"
#include "rpg/Race.h"
#include "rpg/RpgIds.h"
#include "spells/SpellDatabase.h"
#include "views/widgets/StatusColours.h"
#include "ui/ScreenLog.h"
#include "ui/UIContainer.h"
#include "ui/UIEngine.h"
#include "views/widgets/UIGameView.h"
#include "ui/UIImages.h"
#include "views/widgets/UIPartyWidgets.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/ViewIds.h"
#include "world/World.h"

namespace drav {

namespace {


// The smallest multiple of 32 above v.
std::int32_t nextWholeCells(std::int32_t v) {
    // below is floor(v / kMapCellSize) for either sign. For v = -5, the negative branch gives -1,
    // where plain integer division would give 0.
    const std::int32_t below = v >= 0 ? v / kMapCellSize : -((-v + kMapCellSize - 1) / kMapCellSize);
    // One past the floor gives the next multiple strictly above v, so a v already on a multiple
    // still grows by one cell. The max keeps the result at one cell or more for zero or negative
    // v.
    return std::max(below + 1, 1) * kMapCellSize;
}

std::shared_ptr<UIPanel> framePanelFor(UIView& view) {
    auto panel = std::make_shared<UIPanel>(view);
    panel->backgroundColor = 0;
    panel->borderColor = view.theme().componentBorderColor;
    return panel;
}

std::shared_ptr<UILabel> labelFor(UIView& view) {
    auto label = std::make_shared<UILabel>(view);
    label->setFont("MainFont");
    label->setText("");
    return label;
}

IntVector2 topLeft(const Rect& r) { return {r.x, r.y}; }

// With the screen log on, the party's state as the exploration screen shows it: its
// level, cell and gold, and each member's hit points, a line each, written again when
// any of it changes. The end-to-end scripts read it to check what a step, a trade or
// a heal did, instead of guessing from pixels.
std::string lastLoggedPartyState;

void logPartyState() {
    // Without a screen-log stream nothing is built or compared, and lastLoggedPartyState keeps its
    // old text.
    if (!screenLogStream()) return;
    const PartyData& party = getParty();
    std::string state = "level " + std::to_string(currentLevelId) + " cell " + std::to_string(partyCell.x) + " " +
                        std::to_string(partyCell.y) + " gold " + std::to_string(party.money);
    std::vector<std::string> members;
    for (int slot = 0; slot < party.membersEnd(); ++slot) {
        const Character& c = party.member(slot);
        // Empty slots are skipped, but each line keeps its real slot number, such as "3 hp 12 20
        // <name>".
        if (c.name == kEmptySlotName) continue;
        members.push_back(std::to_string(slot) + " hp " + std::to_string(c.hitPoints()) + " " +
                          std::to_string(c.maxHitPoints()) + " " + c.name);
    }
    std::string all = state;
    for (const std::string& m : members) all += "\n" + m;
    // The party line and all member lines are compared as one joined text, so a change in any one
    // member logs the whole set again.
    if (all == lastLoggedPartyState) return;
    lastLoggedPartyState = all;
    screenLog("party", state);
    for (const std::string& m : members) screenLog("member", m);
}

const char* text(std::uint32_t id) { return getStringTable().get(id); }

// Current hit points or mana from the stored fraction of the maximum.
std::int32_t currentOf(std::int32_t maximum, std::uint16_t fraction) {
    // A fraction of 0 returns 0 directly. Otherwise the fraction is out of 65535: a maximum of 40
    // with a fraction of 32768 gives lround(20.0003) = 20, and 65535 gives the full maximum.
    if (fraction == 0) return 0;
    return std::int32_t(std::lround(double(maximum) * fraction / 65535.0));
}

}  // namespace

// b is a party panel's width: a tenth of the window width, but at least 92. d is its height,
// 125/600 of the window height. A is the width left of the four panel columns. For a window of 800
// by 600, b = 92, d = 125 and A = 432, so the party panels start at x 427 and are 368 wide and 250
// tall.
MainViewLayout computeMainViewLayout(IntVector2 window) {
    const std::int32_t W = window.x, H = window.y;
    MainViewLayout l;
    const std::int32_t b = std::max(92, W * 80 / 800);
    const std::int32_t d = H * 125 / 600;
    const std::int32_t A = W - 4 * b;
    const std::int32_t mw = nextWholeCells(A - 48);
    const std::int32_t mh = nextWholeCells(H - 215);
    // c is half of what remains of A after the map width and 5 pixels, so the map frame has about
    // equal gaps on its left and on its right before the panels at A - 5.
    const std::int32_t c = (A - mw - 5) / 2;
    l.panelWidth = b;
    l.panelHeight = d;
    l.mapLeft = c;
    l.frame = Rect(0, 0, W, H);
    l.mapFrame = Rect(c, 5, mw + 2, mh + 2);
    l.map = Rect(c + 1, 6, mw, mh);
    l.partyPanels = Rect(A - 5, 5, 4 * b, 2 * d);
    // The label starts 15 pixels below the map and spans the window less the map's side margins.
    // Its height is fixed at 400.
    l.messageLabel = Rect(c + 3, mh + 15, W - 2 * c - 6, 400);
    const std::int32_t e = H * 133 / 600;
    // t is chosen so that the boxes' bottom, t + e = mh + 7, lines up with the bottom edge of the
    // map frame, 5 + mh + 2.
    const std::int32_t t = mh - e + 7;
    // Each box is two panels wide plus one pixel, so the two boxes share a one-pixel border at x A
    // - 5 + 2b.
    l.leftBox = Rect(A - 5, t, 2 * b + 1, e);
    l.rightBox = Rect(A - 5 + 2 * b, t, 2 * b + 1, e);
    l.statistics = {l.leftBox.x + 7, t + 7};
    l.clock = {l.leftBox.x + 2 * b + 7, t + 7};
    // The logo is centred vertically between the party panels' bottom (5 + 2d) and the boxes' top
    // t, then raised 10 pixels.
    l.logo = {A, (2 * d + t + 5) / 2 - 10};
    // As tall as the party's panels where the gap above the boxes allows.
    l.hiredPanels = Rect(A - 5, 5 + 2 * d, 4 * b, std::clamp(t - (5 + 2 * d) - 2, 0, d));
    return l;
}

ClockTexts clockTexts(std::uint32_t s, std::int32_t money) {
    ClockTexts out;
    char time[32];
    // Hours wrap at 24. The day is s / 86400 modulo 365, and the year is s / 31536000, which is
    // 365 days. For example, s = 90061 shows 01:01:01 on day 1 of year 0.
    std::snprintf(time, sizeof time, "%02d:%02d:%02d", int(s / 3600 % 24), int(s / 60 % 60), int(s % 60));
    out.time = time;
    out.day = formatText(text(kMainDayText), {std::int64_t(s / 86400 % 365)});
    out.year = formatText(text(kMainYearText), {std::int64_t(s / 31536000)});
    out.money = formatText(text(kMainMoneyText), {money});
    return out;
}

// --- the screen ----------------------------------------------------------------------

GameMainView::GameMainView(UIEngine& engine) : UIView(engine), modeState(std::make_unique<ModeState>()) {
    name = kName;
    // Positions and sizes are left unset here; layout() at the end of the constructor assigns them
    // all.
    root = std::make_shared<UIContainer>(*this);

    framePanel = framePanelFor(*this);
    mapFramePanel = framePanelFor(*this);
    leftBoxPanel = framePanelFor(*this);
    rightBoxPanel = framePanelFor(*this);
    messageLabel = labelFor(*this);
    messageLabel->setVerticalAlignment(0);
    messageLabel->setWrap(true);
    messageLabel->setLineHeight(kLineHeight);
    for (auto* label : {&nameLabel, &raceLabel, &classLabel, &levelLabel, &hitPointsLabel, &manaLabel, &timeLabel,
                        &dayLabel, &yearLabel, &goldLabel})
        *label = labelFor(*this);

    mapView = std::make_shared<UIGameView>(*this);
    partyPanelContainer = std::make_shared<UIContainer>(*this);
    partyPanelContainer->name = "PC PANEL CONTAINER";
    for (std::int32_t i = 0; i < kPartyPanelCount; ++i) {
        partyPanels[i] = std::make_shared<UIPCPanel>(*this);
        partyPanels[i]->name = "PCPANEL" + std::to_string(i);
        partyPanels[i]->memberIndex = i;
        partyPanelContainer->addChild(partyPanels[i]);
    }
    for (std::int32_t i = 0; i < kHiredPanelCount; ++i) {
        hiredPanels[i] = std::make_shared<UIPCPanel>(*this);
        hiredPanels[i]->name = "HIREDPANEL" + std::to_string(i);
        // Hired panels show the members after the kPartySlotCount party slots. They start hidden,
        // and showHiredPanels reveals as many as there are hired characters.
        hiredPanels[i]->memberIndex = kPartySlotCount + i;
        hiredPanels[i]->visible = false;
        partyPanelContainer->addChild(hiredPanels[i]);
    }

    statisticsContainer = std::make_shared<UIContainer>(*this);
    statusContainer = std::make_shared<UIContainer>(*this);
    clockContainer = std::make_shared<UIContainer>(*this);
    logo = std::make_shared<UILegacyImage>(*this);

    root->addChild(framePanel);
    root->addChild(mapFramePanel);
    root->addChild(mapView);
    root->addChild(partyPanelContainer);
    root->addChild(leftBoxPanel);
    root->addChild(rightBoxPanel);
    root->addChild(messageLabel);
    root->addChild(statisticsContainer);
    root->addChild(statusContainer);
    root->addChild(clockContainer);
    root->addChild(logo);
    for (const auto& label : {nameLabel, raceLabel, classLabel, levelLabel, hitPointsLabel, manaLabel})
        statisticsContainer->addChild(label);
    statusLabel = labelFor(*this);
    statusContainer->addChild(statusLabel);
    for (const auto& label : {timeLabel, dayLabel, yearLabel, goldLabel}) clockContainer->addChild(label);

    // The logo shows its whole picture; the picture stays with the resources.
    Texture& picture = engine.platform().textureResource(crc32OfString(kMainLogoName));
    logo->setTexture(std::shared_ptr<Texture>(&picture, [](Texture*) {}));

    // A party of one shows one panel.
    const bool single = getParty().member(1).name == kEmptySlotName;
    // Only slot 1 is checked, and only once, at construction. If it is empty, panels 1 onward stay
    // hidden.
    for (std::int32_t i = 1; i < kPartyPanelCount; ++i) partyPanels[i]->visible = !single;

    layout();
    installWorldHooks();
}

// Undoes the installWorldHooks call made by the constructor.
GameMainView::~GameMainView() { removeWorldHooks(this); }

void GameMainView::layout() {
    const IntVector2 window = engine().windowSize();
    const MainViewLayout l = computeMainViewLayout(window);
    root->setPosition({0, 0});
    root->setSize(window.x, window.y);
    framePanel->setPosition({0, 0});
    framePanel->setSize(window.x, window.y);
    mapFramePanel->setPosition(topLeft(l.mapFrame));
    mapFramePanel->setSize(l.mapFrame.w, l.mapFrame.h);
    mapView->setPosition(topLeft(l.map));
    mapView->setSize(l.map.w, l.map.h);
    partyPanelContainer->setPosition(topLeft(l.partyPanels));
    partyPanelContainer->setSize(l.partyPanels.w, l.partyPanels.h);
    for (std::int32_t i = 0; i < kPartyPanelCount; ++i) {
        // Party panels fill a grid four columns wide: panel i sits in column i % 4, row i / 4, so
        // panel 5 is at (b, d).
        partyPanels[i]->setPosition({l.panelWidth * (i % 4), l.panelHeight * (i / 4)});
        partyPanels[i]->setSize(l.panelWidth, l.panelHeight);
    }
    for (std::int32_t i = 0; i < kHiredPanelCount; ++i) {
        // Hired panels form a single row in the party container's coordinates, offset 2d down to
        // the hired area. Their height is the clamped hired height, which can be 0.
        hiredPanels[i]->setPosition({l.panelWidth * i, l.hiredPanels.y - l.partyPanels.y});
        hiredPanels[i]->setSize(l.panelWidth, l.hiredPanels.h);
    }
    messageLabel->setPosition(topLeft(l.messageLabel));
    messageLabel->setSize(l.messageLabel.w, l.messageLabel.h);
    messageLabel->setWrap(true);
    messageLabel->setLineHeight(kLineHeight);
    leftBoxPanel->setPosition(topLeft(l.leftBox));
    leftBoxPanel->setSize(l.leftBox.w, l.leftBox.h);
    rightBoxPanel->setPosition(topLeft(l.rightBox));
    rightBoxPanel->setSize(l.rightBox.w, l.rightBox.h);

    // The boxes' insides: 7 pixels from the frame on each side.
    const std::int32_t innerW = std::max(0, l.leftBox.w - 14);
    const std::int32_t innerH = std::max(0, l.leftBox.h - 14);
    statisticsContainer->setPosition(l.statistics);
    statisticsContainer->setSize(innerW, innerH);
    // The statistics and status boxes occupy the same place; update shows one and hides the other.
    statusContainer->setPosition(l.statistics);
    statusContainer->setSize(innerW, innerH);
    clockContainer->setPosition(l.clock);
    clockContainer->setSize(innerW, innerH);
    std::int32_t row = 0;
    for (const auto& label : {nameLabel, raceLabel, classLabel, levelLabel, hitPointsLabel, manaLabel}) {
        label->setPosition({0, kLineHeight * row++});
        label->setSize(innerW, kLineHeight);
    }
    statusLabel->setPosition({0, 0});
    statusLabel->setSize(innerW, innerH);
    statusLabel->setVerticalAlignment(0);
    row = 0;
    for (const auto& label : {timeLabel, dayLabel, yearLabel, goldLabel}) {
        label->setPosition({0, kLineHeight * row++});
        label->setSize(innerW, kLineHeight);
    }
    logo->setPosition(l.logo);
    // The logo takes its texture's own size rather than a layout size; without a texture it keeps
    // its previous size.
    if (logo->directTexture) logo->setSize(logo->directTexture->width(), logo->directTexture->height());
}

bool GameMainView::update(float dt) {
    UIView::update(dt);
    // The hired panels are checked every frame, and the logo is shown only while no one is hired.
    showHiredPanels();
    // With no selected member, both boxes keep their last visibility and text.
    if (Character* member = selectedCharacter()) {
        // statusToggle 1 shows the status list; any other value shows the statistics.
        if (statusToggle == 1) {
            statisticsContainer->visible = false;
            statusContainer->visible = true;
            statusLabel->setLineHeight(kLineHeight);
            statusLabel->setWrap(true);
            // An empty panel looks like a fault: say that nothing ails the member.
            const std::string status = describeCharacterStatus(*member);
            statusLabel->setText(status.empty() ? "No conditions. (v shows the statistics again.)" : status);
        } else {
            statisticsContainer->visible = true;
            statusContainer->visible = false;
            updateStatistics(*member);
        }
    }
    updateClock();
    // The party state is logged before the turn or rest step, so it records the state from before
    // this frame's processing.
    logPartyState();
    // Only RunTurn and the two rest modes do work here; every other mode does nothing per frame.
    switch (modeState->mode) {
        case Mode::RunTurn:
            processTurn();
            break;
        case Mode::RestUntilTime:
        case Mode::RestUntilHealed:
            restStep();
            break;
        default:
            break;
    }
    return true;
}

void GameMainView::updateStatistics(const Character& member) {
    // Only the name is compared before setting; the other labels are set again every frame.
    if (nameLabel->getText() != member.name) nameLabel->setText(member.name);
    raceLabel->setText(RaceDatabase::instance().race(member.race).name);
    classLabel->setText(classNameByValue(member.characterClass));
    levelLabel->setText(formatText(text(kMainLevelText), {member.level}));
    const std::int32_t maxHp = member.maxHitPoints();
    const std::int32_t maxMana = member.maxMana();
    hitPointsLabel->setText(
        formatText(text(kMainHitPointsText), {currentOf(maxHp, member.hitPointFraction), maxHp}));
    manaLabel->setText(formatText(text(kMainManaText), {currentOf(maxMana, member.manaFraction), maxMana}));
}

void GameMainView::updateClock() {
    const PartyData& party = getParty();
    // The clock labels are rebuilt only when the party's seconds or gold differ from the values
    // last shown.
    if (party.time == modeState->lastClockSecond && party.money == modeState->lastClockMoney) return;
    modeState->lastClockSecond = party.time;
    modeState->lastClockMoney = party.money;
    const ClockTexts texts = clockTexts(party.time, party.money);
    timeLabel->setText(texts.time);
    dayLabel->setText(texts.day);
    yearLabel->setText(texts.year);
    goldLabel->setText(texts.money);
}

void GameMainView::activate() {
    UIView::activate();
    // A game shown for the first time (new or loaded) opens on the party.
    mapView->centerOnParty();
    // The map cursor starts on the party's cell.
    mapView->state.cursorCell = partyCell;
    lastLoggedPartyState.clear();  // a new or loaded game states its party afresh
}

void GameMainView::showHiredPanels() {
    const std::size_t hired = getParty().hiredCharacters().size();
    // Panels beyond kHiredPanelCount do not exist, so extra hired characters get no panel.
    for (std::int32_t i = 0; i < kHiredPanelCount; ++i) hiredPanels[i]->visible = std::size_t(i) < hired;
    logo->visible = hired == 0;
}

void GameMainView::setMessageLine(const char* line) {
    messageLabel->setText(line ? line : "");
    // A null line clears the label. Only a non-empty line goes to the screen log.
    if (line && *line) screenLog("message", line);
}

// --- free functions --------------------------------------------------------------------

GameMainView& getGameMainView(UIEngine& engine) {
    // The view is looked up by kName. If it is absent, a new one is made and pushed, and the
    // engine then owns it, so the returned reference points into the engine's view.
    if (auto* view = dynamic_cast<GameMainView*>(engine.findView(GameMainView::kName))) return *view;
    auto view = std::make_unique<GameMainView>(engine);
    GameMainView& made = *view;
    engine.pushView(std::move(view), true);
    return made;
}

GameMainView& getGameMainView() {
    UIEngine* engine = mainUIEngine();
    // Without a main interface engine this throws instead of returning a reference.
    if (!engine) throw std::runtime_error("The exploration screen needs the game's interface, and there is none.");
    return getGameMainView(*engine);
}

bool flushMessageQueue() {
    MessageLog& log = MessageLog::instance();
    bool waits = false;
    // Every queued message is shown in order. If any of them asks for a key, one "(space)" prompt
    // follows the whole batch.
    while (!log.empty()) {
        const MessageLog::Message m = log.popFront();
        showMessage(m.text);
        waits = waits || m.waitForKey;
    }
    if (waits) showMessage("(space)");
    return waits;
}

void appendColoredLine(std::string& out, const std::string& line, Color32 colour) {
    char tag[32];
    // The colour becomes eight hex digits, top byte first, so 0xFF8000C0 gives <color="ff8000c0">.
    std::snprintf(tag, sizeof tag, "<color=\"%02x%02x%02x%02x\">", unsigned(colour >> 24 & 0xFFu),
                  unsigned(colour >> 16 & 0xFFu), unsigned(colour >> 8 & 0xFFu), unsigned(colour & 0xFFu));
    out += tag;
    out += line;
    out += "</color>\n";
}

std::string describeCharacterStatus(const Character& character) {
    std::string out;
    // A dead or absent member shows only "Dead", plus the bleeding line if its fighter is
    // bleeding.
    if (character.deadOrAbsent != 0) {
        appendColoredLine(out, "Dead", kStatusDeadGrey);
    } else {
        // Golems get no hunger line. Between 0.1 and 0.45 shows "Hungry", and from 0.45 up to 0.9
        // nothing is shown.
        if (character.race != kRaceGolem) {
            const double f = character.foodFraction();
            if (f >= 0.9) appendColoredLine(out, "Satiated", kStatusSatedGrey);
            else if (f < 0.1) appendColoredLine(out, "Starving", kStatusWarningRed);
            else if (f < 0.45) appendColoredLine(out, "Hungry", kStatusWarningRed);
        }
        // A letter and colour shown once, whether from a spell or a condition.
        std::set<std::uint32_t> keys;
        const SpellDatabase& spells = SpellDatabase::instance();
        for (const std::uint32_t id : character.activeEffectIds()) {
            if (spells.contains(id)) {
                const Spell& spell = spells.find(id);
                // The letter is sign-extended from a signed byte and XORed with the colour, so
                // entries with the same letter and colour match.
                const std::uint32_t key = std::uint32_t(std::int32_t(std::int8_t(spell.statusLetter))) ^ spell.statusColor;
                // A spell is listed only when the top byte of its colour is non-zero.
                if ((spell.statusColor >> 24) != 0 && keys.insert(key).second) {
                    appendColoredLine(out, getStringTable().translate(spell.effectName), spell.statusColor);
                }
            }
            // An id can match both a spell and a condition. The condition is checked separately
            // and is added only if its key is new.
            if (const ConditionDisplay* c = conditionDisplay(id)) {
                const std::uint32_t key = std::uint32_t(std::int32_t(std::int8_t(c->letter))) ^ c->color;
                if (keys.insert(key).second) appendColoredLine(out, c->text, c->color);
            }
        }
        // These four flag lines are not deduplicated against the keys above.
        if (character.isHallucinating()) appendColoredLine(out, "Hallucination", kStatusHallucinationTeal);
        if (character.hasEffect(kEnfeebledEffect)) appendColoredLine(out, "Enfeebled", kStatusEnfeebledGrey);
        if (character.flags & kCharacterBurdened) appendColoredLine(out, "Burdened", kStatusBurdenGrey);
        if (character.flags & kCharacterOverloaded) appendColoredLine(out, "Burdened!", kStatusBurdenGrey);
    }
    // The bleeding line appears only when fighterOf returns a fighter whose bleeding is above 0.
    if (const Fighter* fighter = fighterOf(character); fighter && fighter->bleeding > 0)
        appendColoredLine(out, formatText(text(kMainBleedingText), {fighter->bleeding}), kStatusWarningRed);
    return out;
}

Character* selectedCharacter() {
    PartyData& party = getParty();
    // Any active slot outside 0 to kPartySlotCount - 1, including -1, gives nullptr, so this never
    // returns a hired member.
    const std::int32_t slot = party.members->activeMember;
    if (slot < 0 || slot >= kPartySlotCount) return nullptr;
    return &party.member(slot);
}

}  // namespace drav
