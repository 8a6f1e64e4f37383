#pragma once
// A letter (or another readable item) being read: its text under a header. Any key
// closes it.
#include "ui/UIView.h"

namespace drav {

class Item;

class ReadLetterView : public UIView {
public:
    static constexpr const char* kLayout = "UI/Views/ReadLetter.json";

    ReadLetterView(UIEngine& engine, const Item& item);

    void onKeyDown(const KeyboardResult& key) override;
};

}  // namespace drav
