#pragma once
// What script functions need of the screens: a yes/no question, the choice of a party
// member and the choice of an item. The rules cannot include a screen, so the
// exploration screen installs these while it lives and removes them when it goes.
// A function that finds its service missing tells the script so with an error.
#include <cstdint>
#include <functional>
#include <string>

namespace drav::lua {

struct LuaItemWrapper;

struct ScriptScreenServices {
    // Asks the question (the default answer is no); `answer` hears true for yes.
    std::function<void(const std::string& question, std::function<void(bool yes)> answer)> askYesNo;
    // Lets the player choose a member that passes `test`; `choice` hears whether one
    // was chosen and its slot.
    std::function<void(bool cancelable, const std::string& prompt, std::function<bool(unsigned slot)> test,
                       std::function<void(bool chosen, unsigned slot)> choice)>
        askChooseMember;
    // Lets the active member choose an item for a script, under the prompt text of
    // that string-table id; `chosen` hears the item's view and answers whether the
    // item is used up.
    std::function<void(std::uint32_t promptTextId, std::function<bool(const LuaItemWrapper& item)> chosen)>
        chooseItem;
};

ScriptScreenServices& scriptScreenServices();

}  // namespace drav::lua
