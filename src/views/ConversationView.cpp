/*
 * Runs a conversation with a creature group from a talk file, optionally steered by a Lua script.
 * open loads the file and builds the header; when the file names a Script, open starts it and lets
 * its init choose the first node. showNode fills the shown lines and lettered answers, and refresh
 * copies them into the text label and the Selections list. Choosing an answer follows its Goto to
 * another node, a shop, a fight, an artificer or an end code. The result reaches the owner's
 * callback either at once through endWith, or at the next lateUpdate after a script failure or an
 * init of -1; either way the view pops itself once. The file also defines conversation script
 * functions and installs the screen's conversation services.
 */
#include "views/ConversationView.h"

#include <SDL.h>

#include <algorithm>
#include <exception>
#include <iostream>
#include <utility>

#include "bindings/ArenaBindings.h"
#include "bindings/BindingSupport.h"
#include "core/Crc32.h"
#include "core/StringTable.h"
#include "render/Sprite.h"
#include "rpg/Character.h"
#include "rpg/NpcDatabase.h"
#include "rpg/Party.h"
#include "script/LuaFunction.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"
#include "ui/ScreenLog.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "ui/UIText.h"
#include "views/ArtificerView.h"
#include "views/AutomapView.h"
#include "views/CharacterSkillsView.h"
#include "views/GameMainView.h"
#include "views/InventoryView.h"
#include "views/MessageBox.h"
#include "views/widgets/UIMenuHeader.h"
#include "world/ConversationService.h"
#include "world/Level.h"
#include "world/PartyGoods.h"
#include "world/Shops.h"
#include "world/TalkFile.h"
#include "world/WorldEvent.h"

namespace drav {

// All of one conversation's state. open replaces it whole, so an opened conversation starts with
// no script, answers or result from before.
struct ConversationView::Impl {
    bool ended = false;   // a result waits for the next lateUpdate
    bool closed = false;  // the result has been handed over (or the view replaced)
    std::int32_t result = kTalkEndNothing;
    std::string name;
    CreatureGroupRef partner;
    TalkFile talkFile;
    // The number of random line sets for the current conversation, set by loadTalkFile. Zero
    // leaves a random node without lines.
    std::int32_t randomCount = 0;
    // The node whose answers are shown; after onConversation, this is the node the script chose.
    std::int32_t node = 0;
    std::vector<Choice> choices;
    std::vector<std::string> lines;
    std::unique_ptr<lua::ScriptEnvironment> script;
    std::string scriptPath;
    std::function<void(std::int32_t)> onEnd;
    // The view, for the script's functions: a script may keep a function of its host
    // alive past the view, and must then find the view gone instead of freed.
    std::shared_ptr<ConversationView*> self = std::make_shared<ConversationView*>(nullptr);

    // Both read from the section named after the current conversation, so switching files through
    // loadTalkFile also switches the section. number gives -1 for a missing key.
    const std::string& value(const std::string& key) const { return talkFile.get(name, key); }
    std::int32_t number(const std::string& key) const { return talkFile.getInt(name, key, -1); }
};

namespace {

// Redirections by hostility followed in one step before the talk gives up on them.
constexpr std::size_t kMaxHostileRedirections = 16;

std::string keyed(const char* prefix, std::int32_t n) { return prefix + std::to_string(n); }

// Around every call into the talk's script: what it gave, paid or took is told on the
// message line once the call is over, even when the script failed after giving.
struct GoodsReport {
    PartyGoodsWatch watch;
    GoodsReport() = default;
    // Copying is refused so that each watch reports exactly once, when its guard leaves scope.
    GoodsReport(const GoodsReport&) = delete;
    GoodsReport& operator=(const GoodsReport&) = delete;
    ~GoodsReport() { watch.report(); }
};

// A partner that can no longer be found on the level counts as not hostile.
bool partnerHostile(const CreatureGroupRef& ref) {
    const CreatureGroup* g = currentLevelGroup(ref);
    return g && g->hostility == kGroupHunter;
}

}  // namespace

// One set of links shared by every conversation view, held in a function-local static created on
// first use.
ConversationView::Links& ConversationView::links() {
    static Links l;
    return l;
}

ConversationView::ConversationView(UIEngine& engine, const std::string& name, const CreatureGroupRef& partner,
                                   std::int32_t startNode, std::function<void(std::int32_t)> onEnd)
    : UIView(engine) {
    loadFromJson(kLayout);
    open(name, partner, startNode, std::move(onEnd));
}

ConversationView::~ConversationView() {
    // Nulls the cell the script's functions share, so a later loadConversationData call throws
    // "the conversation has ended".
    if (impl) *impl->self = nullptr;
}

std::int32_t ConversationView::currentNode() const { return impl->node; }
const std::vector<ConversationView::Choice>& ConversationView::choices() const { return impl->choices; }
const std::vector<std::string>& ConversationView::lines() const { return impl->lines; }
const std::string& ConversationView::conversationName() const { return impl->name; }
// A result still waiting for lateUpdate counts as closed, so input is ignored from the moment the
// talk ends.
bool ConversationView::closed() const { return impl->closed || impl->ended; }

void ConversationView::open(const std::string& name, const CreatureGroupRef& partner, std::int32_t startNode,
                            std::function<void(std::int32_t)> onEnd) {
    // self must point here before the script runs, since init may already call
    // loadConversationData.
    impl = std::make_unique<Impl>();
    impl->name = name;
    impl->partner = partner;
    impl->node = startNode;
    impl->onEnd = std::move(onEnd);
    *impl->self = this;
    loadTalkFile(name);
    if (!impl->talkFile.found())
        std::cerr << impl->talkFile.fileName() << ": no such talk file; the conversation " << name << " is empty\n";

    const CreatureGroup* group = currentLevelGroup(partner);
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) {
        const std::string& title = impl->value("Title");
        // The file's Title, translated, wins over the group's name; with neither, the title is
        // empty.
        header->setTitle(!title.empty() ? translate(title) : group ? group->name() : std::string());
        // A partner whose entity cannot be read is shown without a portrait.
        if (group) {
            const SpriteDef portrait = group->getPortrait();
            if (portrait.w > 0 && portrait.h > 0) header->setPortrait(portrait);
        }
    }
    if (auto* list = findComponentAs<UIList>("Selections")) setFocus(list);

    std::int32_t node = startNode;
    const std::string& scriptName = impl->value("Script");
    if (!scriptName.empty()) {
        impl->scriptPath = "Configs/Talk/" + scriptName;
        try {
            lua::StatePtr host = lua::newHost();
            lua_State* L = host->get();
            lua::registerConversationBindings(L, partner);
            lua::registerArenaBindings(L);
            // The script keeps only a weak pointer to the view's cell, so it keeps no view alive
            // and finds either the view or null.
            lua::setGlobal(L, "loadConversationData",
                           [self = std::weak_ptr<ConversationView*>(impl->self)](const std::string& other) {
                               const auto view = self.lock();
                               if (!view || !*view)
                                   throw std::runtime_error("loadConversationData: the conversation has ended");
                               (*view)->loadTalkFile(other);
                           });
            impl->script = std::make_unique<lua::ScriptEnvironment>(impl->scriptPath, host);
            if (impl->script->hasFunction("init")) {
                const GoodsReport goods;
                // init gets the conversation name, the requested start node and the partner's id,
                // and returns the node to show instead; -1 ends the talk.
                node = impl->script->call<std::int32_t>("init", impl->name, startNode,
                                                        static_cast<std::int32_t>(partner.id));
            }
        } catch (const std::exception& e) {
            // After a script failure the view shows nothing and ends with kTalkEndNothing at the
            // next lateUpdate.
            scriptFailed(e);
            return;
        }
    }
    // open runs inside the constructor, so the callback waits for lateUpdate instead of running
    // before the view is pushed.
    if (node == -1) {
        impl->ended = true;
        impl->result = kTalkEndNothing;
        return;
    }
    showNode(node);
    refresh();
}

void ConversationView::loadTalkFile(const std::string& name) {
    // The script can swap files mid-conversation. The name follows the file, so value and number
    // read the new file's section, and the random count is taken afresh.
    impl->talkFile = TalkFile::fromPack(name);
    impl->name = name;
    impl->randomCount = impl->talkFile.randomCount(name);
}

std::string ConversationView::translate(const std::string& text) const {
    if (text.empty() || !hasStringTable()) return text;
    // The string table is keyed by the CRC-32 of the untranslated text; text without an entry is
    // shown as written.
    const std::uint32_t id = crc32OfString(text);
    const StringTable& table = getStringTable();
    return table.has(id) ? std::string(table.get(id)) : text;
}

void ConversationView::showNode(std::int32_t node) {
    // Each showing starts a fresh record of nodes left through IfHostile, so the circle check
    // covers only one chain of redirections.
    std::vector<std::int32_t> followed;
    showNodeFrom(node, followed);
}

void ConversationView::showNodeFrom(std::int32_t n, std::vector<std::int32_t>& followed) {
    Impl& m = *impl;
    m.node = n;
    // onConversation runs for every node entered, including each one reached by a hostile
    // redirection, and may return a different node.
    if (m.script && m.script->hasFunction("onConversation")) {
        try {
            const GoodsReport goods;
            n = m.script->call<std::int32_t>("onConversation", n);
        } catch (const std::exception& e) {
            scriptFailed(e);
            return;
        }
        // The answers shown are those of the node the script chose, so their Gotos are too.
        m.node = n;
    }
    m.choices.clear();
    m.lines.assign(kShownLines, std::string());

    // While the partner hunts the party, IfHostile<n> sends node n elsewhere. The chain stops at
    // -1, at n itself, at a node already left, or after kMaxHostileRedirections steps. With
    // IfHostile5 = 9 and IfHostile9 = 5, node 5 passes to 9; at 9 the way back is a circle, so
    // node 9 is shown with a warning.
    if (partnerHostile(m.partner)) {
        const std::int32_t instead = m.number(keyed("IfHostile", n));
        const bool circle = std::find(followed.begin(), followed.end(), instead) != followed.end();
        if (instead != -1 && instead != n && !circle && followed.size() < kMaxHostileRedirections) {
            followed.push_back(n);
            showNodeFrom(instead, followed);
            return;
        }
        if (instead != -1 && instead != n)
            std::cerr << m.talkFile.fileName() << ": IfHostile" << n << " leads round in a circle; showing node " << n
                      << '\n';
    }

    if (n == TalkFile::kRandomNode) {
        if (m.randomCount > 0) {
            // The partner's id picks the line set, so one partner says the same thing each time:
            // id 23 with 5 sets reads Random3Line1 onward.
            const std::uint32_t r = m.partner.id % static_cast<std::uint32_t>(m.randomCount);
            for (std::int32_t k = 1; k <= TalkFile::kRandomLines; ++k)
                m.lines[static_cast<std::size_t>(k - 1)] =
                    translate(m.value("Random" + std::to_string(r) + "Line" + std::to_string(k)));
        }
        std::string answer = translate(m.value("RandomChoice"));
        m.choices.push_back({answer.empty() ? std::string(kLeaveText) : answer, -1, 0});
        return;
    }

    std::int32_t shown = n;
    // UseOtherConv<n> borrows another node's lines but not its answers. With n = 10 and
    // UseOtherConv10 = 40, the lines are Line40, Line41 and so on, while the answers stay
    // AChoice10, BChoice11.
    if (const std::int32_t other = m.number(keyed("UseOtherConv", n)); other != -1) shown = other;
    for (std::int32_t k = 0; k < TalkFile::kNodeLines; ++k) {
        std::string line = m.value(keyed("Line", shown + k));
        // A line the file lacks may come from the script's getTextLine, asked with the same line
        // number.
        if (line.empty() && m.script && m.script->hasFunction("getTextLine")) {
            try {
                const GoodsReport goods;
                line = m.script->call<std::string>("getTextLine", shown + k);
            } catch (const std::exception& e) {
                scriptFailed(e);
                return;
            }
        }
        line = translate(line);
        // Underscores become spaces only after translation, so the CRC lookup uses the file's text
        // as written.
        std::replace(line.begin(), line.end(), '_', ' ');
        m.lines[static_cast<std::size_t>(k)] = std::move(line);
    }
    for (std::int32_t k = 0; k < TalkFile::kChoiceLetters; ++k) {
        // Letter k's key carries node n + k, and so does its Goto key: node 10's B answer is
        // BChoice11 and leads through Goto11.
        const std::string key = std::string(1, static_cast<char>('A' + k)) + "Choice" + std::to_string(n + k);
        const std::string& text = m.value(key);
        // Each answer follows the Goto of its own letter, also when an earlier letter is missing.
        if (!text.empty()) m.choices.push_back({translate(text), n + k, -1});
    }
    // A node without answers would hold the party here for ever.
    if (m.choices.empty()) m.choices.push_back({kLeaveText, -1, kTalkEndNothing});
}

void ConversationView::refresh() {
    if (auto* label = findComponentAs<UILabel>("TalkText")) {
        std::string text;
        // Every shown line ends with a newline, empty ones included, so each line keeps its place
        // in the label.
        for (const std::string& line : impl->lines) text += line + "\n";
        label->setText(text);
    }
    // What the partner says, for a player's bug report and the scripts that play the game.
    for (const std::string& line : impl->lines)
        if (!line.empty()) screenLog("talk", line);
    if (auto* list = findComponentAs<UIList>("Selections")) {
        // The list is emptied and unselected before the new answers go in; the first answer is
        // highlighted when there is one.
        list->clearChildren();
        list->select(-1);
        for (std::size_t i = 0; i < impl->choices.size(); ++i)
            list->addItem(impl->choices[i].text, static_cast<std::int32_t>(i));
        if (list->itemCount() > 0) list->select(0);
    }
}

void ConversationView::selectChoice(std::int32_t index) {
    Impl& m = *impl;
    if (closed()) return;
    if (index < 0 || static_cast<std::size_t>(index) >= m.choices.size()) return;
    // The choice is copied because showNode clears the vector it came from.
    const Choice choice = m.choices[static_cast<std::size_t>(index)];
    // An answer with no Goto key ends the talk with its own leave code.
    if (choice.gotoKey < 0) {
        endWith(choice.onLeave);
        return;
    }
    const std::string& value = m.value(keyed("Goto", choice.gotoKey));
    TalkGoto action;
    if (!parseTalkGoto(value, action)) {
        // Only a missing Goto gets here (the reader refuses bad ones); the talk ends.
        std::cerr << m.talkFile.fileName() << ": Goto" << choice.gotoKey << " is missing\n";
        endWith(kTalkEndNothing);
        return;
    }
    switch (action.kind) {
        case TalkGoto::Shop:
            // A shop ends the talk with the shop's value marked by kTalkShopBit.
            endWith(action.value | kTalkShopBit);
            return;
        case TalkGoto::Fight:
            // The partner turns hunter before the battle event is posted; the last argument is 0
            // by daylight and 1 otherwise. A partner no longer on the level still ends the talk as
            // a fight.
            if (CreatureGroup* g = currentLevelGroup(m.partner)) {
                g->hostility = kGroupHunter;
                postGroupBattleEvent(m.partner.slot, m.partner.id, false, false, isPartyInDaylight() ? 0 : 1);
            }
            endWith(kTalkEndFight);
            return;
        case TalkGoto::Finish: {
            std::int32_t code = action.value;
            // onFinish may replace the Goto's code; if it fails, the talk ends with nothing
            // instead.
            if (m.script && m.script->hasFunction("onFinish")) {
                try {
                    const GoodsReport goods;
                    code = m.script->call<std::int32_t>("onFinish", code);
                } catch (const std::exception& e) {
                    scriptFailed(e);
                    return;
                }
            }
            endWith(code);
            return;
        }
        case TalkGoto::Artificer:
            openArtificer();
            return;
        case TalkGoto::EndWith:
            endWith(action.value);
            return;
        case TalkGoto::Node:
            showNode(action.value);
            // A script failure inside showNode leaves nothing to draw, so refresh is skipped.
            if (!closed()) refresh();
            return;
    }
}

void ConversationView::endWith(std::int32_t code) {
    // At most one result is handed over; clearing ended keeps lateUpdate from handing over a
    // second.
    if (impl->closed) return;
    impl->closed = true;
    impl->ended = false;
    // The owner's callback may open the next screen; this one closes at the end of the frame.
    if (impl->onEnd) impl->onEnd(code);
    engine().pendingPops += 1;
}

void ConversationView::openArtificer() {
    CreatureGroup* artificer = currentLevelGroup(impl->partner);
    if (!artificer) {
        // The artificer has gone (the level changed under the conversation).
        endWith(kTalkEndNothing);
        return;
    }
    // Marked closed without calling onEnd or popping, because the artificer screen takes this
    // one's place.
    impl->closed = true;
    // A hook set in links takes over opening the artificer.
    if (auto& open = links().openArtificer) {
        open(engine(), impl->partner);
        return;
    }
    // The artificer takes this screen's place (a replacement already pending goes);
    // the owner hears nothing.
    engine().state->replacementView = std::make_unique<ArtificerView>(engine(), artificer);
}

void ConversationView::scriptFailed(const std::exception& e) {
    // The failure is reported against the script when there is one, else against the talk file.
    lua::reportScriptFailure(impl->scriptPath.empty() ? impl->talkFile.fileName() : impl->scriptPath, e.what());
    impl->choices.clear();
    impl->lines.assign(kShownLines, std::string());
    impl->ended = true;
    impl->result = kTalkEndNothing;
}

bool ConversationView::lateUpdate(float dt) {
    // Hands over a result set while the callback could not run, then pops once. The method returns
    // false whatever the base update returns.
    if (impl->ended && !impl->closed) {
        impl->ended = false;
        impl->closed = true;
        if (impl->onEnd) impl->onEnd(impl->result);
        engine().pendingPops += 1;
    }
    UIView::lateUpdate(dt);
    return false;
}

void ConversationView::onItemActivated(const UIItemActivation& activation) {
    if (activation.component && activation.component == findComponent("Selections")) selectChoice(activation.index);
}

void ConversationView::onKeyDown(const KeyboardResult& key) {
    if (closed()) return;
    // Escape is handled before the base handler, so the list never sees it.
    if (key.keyCode == SDLK_ESCAPE) {
        endWith(kTalkEndNothing);
        return;
    }
    UIView::onKeyDown(key);
    // Checked again because the base handling of the key may already have ended the talk.
    if (closed()) return;
    if (key.keyCode == SDLK_RETURN || key.keyCode == SDLK_SPACE || key.keyCode == SDLK_KP_ENTER) {
        if (auto* list = findComponentAs<UIList>("Selections")) selectChoice(list->selectedIndex);
    }
}

// --- script functions -------------------------------------------------------------------

namespace lua {

void registerConversationBindings(lua_State* L, const CreatureGroupRef& partner) {
    setGlobal(L, "convShowMap", [](std::int32_t levelId, const IntVector2& cell, const std::string& comment) {
        UIEngine* engine = mainUIEngine();
        if (!engine) throw std::runtime_error("convShowMap: there is no screen to show the map on");
        // Shows a place by level id rather than through a level object, at the given cell with a
        // comment. Without a main UI engine the call throws.
        AutomapParams params;
        params.mode = AutomapView::kModeShowPlace;
        params.level = nullptr;
        params.position = cell;
        params.comment = comment;
        params.levelId = levelId;
        pushAutomapView(*engine, params);
    });
    setGlobal(L, "convGotoShop", [partner](lua_State* S, std::int32_t shopId) {
        // Shop ids must fit in 16 bits. The optional second Lua argument, read as a boolean,
        // becomes option 1 or 0.
        if (shopId < 0 || shopId > 0xFFFF) throw std::runtime_error("convGotoShop: no shop has the id " + std::to_string(shopId));
        CreatureGroup* group = currentLevelGroup(partner);
        if (!group) throw std::runtime_error("convGotoShop: the shopkeeper is no longer here");
        const bool option = lua_toboolean(S, 2) != 0;
        openShopFor(*group, static_cast<std::uint32_t>(shopId), option ? 1 : 0);
    });
}

}  // namespace lua

// --- the screen's services ----------------------------------------------------------------

void installConversationScreenServices() {
    ConversationServices& s = conversationServices();
    s.openConversationScreen = [](const std::string& name, const CreatureGroupRef& partner, std::int32_t startNode,
                                  std::function<void(std::int32_t)> onEnd) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        // Only TalkFileError is caught: a broken talk file becomes a message box, while other
        // failures pass on to the caller.
        try {
            engine->pushView(std::make_unique<ConversationView>(*engine, name, partner, startNode, std::move(onEnd)));
        } catch (const TalkFileError& e) {
            // A broken talk file costs the player this conversation, not the game.
            std::cerr << e.what() << '\n';
            pushMessageBox(*engine, std::string("This conversation cannot be held: ") + e.what());
        }
    };
    s.openInventoryForService = [](Character& member, std::int32_t listKind) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        InventoryViewParams p;
        p.character = &member;
        p.listKind = listKind;
        openInventoryView(*engine, p);
    };
    s.askTrainWhom = [](std::int32_t kind) {
        UIEngine* engine = mainUIEngine();
        if (!engine) return;
        // Choosing whom to train needs the main game view; without it, or without an engine,
        // nothing happens.
        auto* main = dynamic_cast<GameMainView*>(engine->findView(GameMainView::kName));
        if (!main) return;
        main->askChooseMember(
            true, kTrainWhomText,
            // The dead learn nothing.
            [](unsigned slot) { return hasParty() && getParty().member(static_cast<int>(slot)).deadOrAbsent == 0; },
            [kind](bool chosen, unsigned slot) {
                // The answer comes later, so the engine and party are fetched again, and a
                // cancelled choice does nothing.
                UIEngine* e = mainUIEngine();
                if (!chosen || !e || !hasParty()) return;
                openCharacterSkillsView(*e, getParty().member(static_cast<int>(slot)), kind);
            });
    };
    s.showMessage = [](const std::string& text) {
        if (UIEngine* engine = mainUIEngine()) pushMessageBox(*engine, text);
    };
}

}  // namespace drav
