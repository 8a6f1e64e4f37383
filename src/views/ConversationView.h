#pragma once
// Talking with someone: a header with the partner's name and portrait, the lines
// the partner says and up to six answers. What is said comes from the partner's
// talk file (world/TalkFile.h), a small graph of numbered nodes; a Lua script beside
// it may choose the start node, redirect nodes, supply lines and change the result.
// The conversation ends with a result code handed to the owner's callback (a shop,
// a service, training, a fight, or nothing); "ARTIFICER" hands over to the artificer.
//
// Everything a talk file or its script can get wrong ends the conversation with a
// message naming the file or the script, never the game: a node without answers
// offers "(Leave)", Escape leaves, hostile redirections that run in a circle stop,
// random chatter without lines still has its answer.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ui/UIView.h"

struct lua_State;

namespace drav {

struct CreatureGroupRef;

class ConversationView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Conversation.json";
    static constexpr std::int32_t kShownLines = 14;
    // The answer offered where a node has none of its own.
    static constexpr const char* kLeaveText = "(Leave)";

    // Another screen to hand over to instead of the usual one (tests install their own).
    struct Links {
        // Replaces this screen by the artificer's for the partner; empty: ArtificerView.
        std::function<void(UIEngine&, const CreatureGroupRef& partner)> openArtificer;
    };
    static Links& links();

    // One answer as shown: its text and the number of its Goto key (-1: it ends the
    // conversation with onLeave).
    struct Choice {
        std::string text;
        std::int32_t gotoKey = -1;
        std::int32_t onLeave = -1;
    };

    // Reads the talk file (TalkFileError for a bad one) and opens the conversation at
    // the start node. The creator pushes the view.
    ConversationView(UIEngine& engine, const std::string& name, const CreatureGroupRef& partner,
                     std::int32_t startNode, std::function<void(std::int32_t)> onEnd);
    ~ConversationView() override;

    // Delivers a pending result (a script that ended the talk at once, or failed)
    // and closes the view.
    bool lateUpdate(float dt) override;
    void onItemActivated(const UIItemActivation& activation) override;
    // Enter, Space or keypad Enter chooses the highlighted answer; Escape leaves.
    void onKeyDown(const KeyboardResult& key) override;

    // Reads "Configs/Talk/<name in lower case>.tlk"; the name becomes the section.
    void loadTalkFile(const std::string& name);
    void showNode(std::int32_t node);
    void refresh();
    void selectChoice(std::int32_t index);
    // Hands the code to the owner at once and closes the view.
    void endWith(std::int32_t code);

    std::int32_t currentNode() const;
    const std::vector<Choice>& choices() const;
    const std::vector<std::string>& lines() const;
    const std::string& conversationName() const;
    // The conversation is over: its result is delivered or pending.
    bool closed() const;

    struct Impl;

private:
    void open(const std::string& name, const CreatureGroupRef& partner, std::int32_t startNode,
              std::function<void(std::int32_t)> onEnd);
    void showNodeFrom(std::int32_t node, std::vector<std::int32_t>& followed);
    void openArtificer();
    // Ends the conversation after a script failed (reported with the script's name).
    void scriptFailed(const std::exception& e);
    std::string translate(const std::string& text) const;

    std::unique_ptr<Impl> impl;
};

// The screen's side of the conversation services (world/ConversationService.h): the
// conversation, service inventories and the training question. Called at start-up.
void installConversationScreenServices();

namespace lua {
// The script functions of a conversation's own host: convShowMap and convGotoShop
// for the partner group.
void registerConversationBindings(lua_State* L, const CreatureGroupRef& partner);
}  // namespace lua

}  // namespace drav
