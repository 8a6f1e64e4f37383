/*
 * Reads the help from the string table and shows it in a two-pane screen. Topics are found by
 * probing ids made from "HELP_TOPIC_<n>", and pages from "HELP_TEXT_<topic>_<page>", counting up
 * from 0 until the first id the table lacks. The constructor fills TopicList with the titles. Keys
 * change only the list's selection or the scroller's offset. lateUpdate notices a selection that
 * differs from the topic shown and calls showTopic, which lays out the label and the scroller
 * again. Escape queues a single pop of the screen.
 */
#include "views/HelpView.h"

#include <SDL.h>

#include <algorithm>

#include "core/Crc32.h"
#include "core/StringTable.h"
#include "ui/UIEngine.h"
#include "ui/UIList.h"
#include "views/widgets/UIMenuHeader.h"
#include "ui/UIScroller.h"
#include "ui/UIText.h"
#include "views/CreditsView.h"
#include "views/ViewIds.h"

namespace drav {

namespace {

// The id is the crc32 of the key text; for topic 3 that text is "HELP_TOPIC_3".
std::uint32_t topicTitleId(std::int32_t topic) { return crc32OfString("HELP_TOPIC_" + std::to_string(topic)); }

std::uint32_t pageId(std::int32_t topic, std::int32_t page) {
    return crc32OfString("HELP_TEXT_" + std::to_string(topic) + "_" + std::to_string(page));
}

}  // namespace

// Counting stops at the first gap. If topics 0, 1 and 3 exist, the count is 2, and topic 3 is
// never listed.
std::int32_t helpTopicCount(const StringTable& strings) {
    std::int32_t count = 0;
    while (strings.has(topicTitleId(count))) ++count;
    return count;
}

std::string helpTopicTitle(const StringTable& strings, std::int32_t topic) { return strings.get(topicTitleId(topic)); }

std::string helpTopicText(const StringTable& strings, std::int32_t topic) {
    std::string text;
    // Pages are read until the first missing one. For topic 2 these are "HELP_TEXT_2_0",
    // "HELP_TEXT_2_1" and so on.
    for (std::int32_t page = 0; strings.has(pageId(topic, page)); ++page) {
        if (page > 0) text += "\n\n";
        text += strings.get(pageId(topic, page));
    }
    return text;
}

struct HelpView::Impl {
    UIList* topicList = nullptr;
    UILabel* helpText = nullptr;
    UIScroller* scroller = nullptr;
    // Starts at -1, which no list row has, so the first lateUpdate always shows whatever is
    // selected.
    std::int32_t shown = -1;
    // Escape closes once, however often it comes in the frame.
    bool closing = false;
};

HelpView::HelpView(UIEngine& engine, std::int32_t topic) : UIView(engine), impl(std::make_unique<Impl>()) {
    loadFromJson(kLayout);
    const StringTable& strings = getStringTable();
    if (auto* header = findComponentAs<UIMenuHeader>("MenuHeader")) header->setTitle(strings.get(kHelpTitle));
    impl->topicList = findComponentAs<UIList>("TopicList");
    impl->helpText = findComponentAs<UILabel>("HelpText");
    impl->scroller = findComponentAs<UIScroller>("TextScroller");
    if (impl->topicList) {
        const std::int32_t count = helpTopicCount(strings);
        for (std::int32_t t = 0; t < count; ++t) impl->topicList->addItem(helpTopicTitle(strings, t), t);
        // Row 0 is selected first so that an unknown topic still leaves a selection. With 5
        // topics, asking for topic 7 shows topic 0.
        impl->topicList->select(0);
        if (topic > 0 && topic < count) impl->topicList->select(topic);
    }
    if (auto* instructions = findComponentAs<UILabel>("Instructions")) instructions->setText(strings.get(kHelpInstructions));
}

HelpView::~HelpView() = default;

std::int32_t HelpView::topicShown() const { return impl->shown; }

std::int32_t HelpView::topicCount() const { return impl->topicList ? impl->topicList->itemCount() : 0; }

bool HelpView::lateUpdate(float dt) {
    UIView::lateUpdate(dt);
    // A list with nothing selected (index -1) leaves the text as it is.
    if (impl->topicList && impl->topicList->selectedIndex >= 0 && impl->topicList->selectedIndex != impl->shown)
        showTopic(impl->topicList->selectedIndex);
    return false;
}

void HelpView::showTopic(std::int32_t topic) {
    if (impl->helpText) {
        UILabel& label = *impl->helpText;
        label.setText(helpTopicText(getStringTable(), topic));
        label.wrapText();
        const std::int32_t textHeight = label.textHeight();
        // The label is made as tall as its wrapped text, so the scroller's content can be sized
        // from it.
        label.setSize(label.width, textHeight);
        if (impl->scroller) {
            // label.y is added twice, as the margin above and an equal margin below. A text 400
            // pixels tall at y 12 gives content 424 pixels tall.
            impl->scroller->contentSize = {impl->scroller->width, textHeight + 2 * label.y};
            // A new topic always starts scrolled to the top, whatever offset the previous one had.
            impl->scroller->scrollTo(0, 0);
        }
    }
    impl->shown = topic;
}

void HelpView::onClick(const UIClickEvent& click) { closeOnBackButton(*this, click); }

void HelpView::onKeyDown(const KeyboardResult& key) {
    UIList* list = impl->topicList;
    UIScroller* scroller = impl->scroller;
    // One line of the text per key.
    std::int32_t line = 0;
    if (impl->helpText) {
        line = impl->helpText->lineHeight();
        // If the label reports no line height, the height of its font is used as the scroll step.
        if (line <= 0) line = uiFontHeight(impl->helpText->font());
    }
    switch (key.keyCode) {
        case SDLK_RIGHT:
        case SDLK_KP_6:
            // The index is clamped to the list: with 5 topics, Right on topic 4 stays on 4. The
            // text changes on the next lateUpdate, not here.
            if (list && impl->shown >= 0) list->select(std::min(impl->shown + 1, list->itemCount() - 1));
            break;
        case SDLK_LEFT:
        case SDLK_KP_4:
            // Left on topic 0 stays on 0.
            if (list && impl->shown >= 0) list->select(std::max(impl->shown - 1, 0));
            break;
        case SDLK_DOWN:
        case SDLK_KP_2:
            if (scroller) scroller->scrollTo(scroller->scrollPixels().x, scroller->scrollPixels().y + line);
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            if (scroller) scroller->scrollTo(scroller->scrollPixels().x, scroller->scrollPixels().y - line);
            break;
        case SDLK_ESCAPE:
            // The flag makes sure that several Escapes in one frame raise pendingPops only once.
            if (!impl->closing) {
                impl->closing = true;
                ++engine().pendingPops;
            }
            break;
        default:
            break;
    }
}

}  // namespace drav
