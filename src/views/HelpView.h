#pragma once
// The help screen: the list of help topics and the whole text of the chosen one in a
// scrolling box. Left and Right change the topic, Up and Down scroll the text,
// Escape or the back button close it.
#include <cstdint>
#include <memory>
#include <string>

#include "ui/UIView.h"

namespace drav {

class StringTable;

class HelpView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/Help.json";

    // The screen on the given topic (the first when the help has no such topic).
    HelpView(UIEngine& engine, std::int32_t topic);
    ~HelpView() override;

    // The widgets' late update; then the topic selected in the list is shown when it
    // is not the one shown yet.
    bool lateUpdate(float dt) override;
    void onClick(const UIClickEvent& click) override;
    // The screen's own keys only (the list's and the scroller's are not used).
    void onKeyDown(const KeyboardResult& key) override;

    // Puts the topic's text into the scrolling box, scrolled to the top.
    void showTopic(std::int32_t topic);
    // The topic shown, -1 before the first.
    std::int32_t topicShown() const;
    std::int32_t topicCount() const;

    struct Impl;
    std::unique_ptr<Impl> impl;
};

// The number of help topics: titles "HELP_TOPIC_0", "HELP_TOPIC_1", ... up to the
// first the table does not have.
std::int32_t helpTopicCount(const StringTable& strings);
// The title of a topic.
std::string helpTopicTitle(const StringTable& strings, std::int32_t topic);
// A topic's text: its pages "HELP_TEXT_<topic>_0", "_1", ... up to the first the
// table does not have, with a blank line between pages. Empty without a first page.
std::string helpTopicText(const StringTable& strings, std::int32_t topic);

}  // namespace drav
