#pragma once
// Components that hold other components, and the panel.
#include <memory>
#include <vector>

#include "ui/UIComponent.h"

namespace drav {

// Holds child components and passes drawing, updates and input on to them; children
// are drawn and hit in order. Every view's root is one.
class UIContainer : public UIComponent {
public:
    using UIComponent::UIComponent;
    ~UIContainer() override;

    // Releases every child and empties the list.
    virtual void clearChildren();
    // Appends the child and makes this container its parent.
    void addChild(std::shared_ptr<UIComponent> child);
    const std::vector<std::shared_ptr<UIComponent>>& getChildren() const { return children; }

    void draw(UICanvas& target, IntVector2 origin) override;
    void update(float dt) override;
    void lateUpdate(float dt) override;
    void onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) override;
    void onKeyDown(const KeyboardResult& key) override;
    void onKeyUp(const KeyboardResult& key) override;
    void onMouseWheel(std::int32_t x, std::int32_t y, IntVector2 delta) override;

    std::vector<std::shared_ptr<UIComponent>> children;

protected:
    // Draws the children at the content origin. A child being dragged is left to the
    // view, which draws it above everything at the origin noted here.
    void drawChildren(UICanvas& target, IntVector2 contentOrigin, bool cullToScroll, std::int32_t scrollY);
    // The press passed on to the visible children, with a point in content coordinates.
    void pressChildren(std::int32_t x, std::int32_t y, std::int32_t button);
    void releaseChildren(std::int32_t x, std::int32_t y, std::int32_t button);
};

// A filled rectangle with a border.
class UIPanel : public UIComponent {
public:
    explicit UIPanel(UIView& view);
    // "BackgroundColor", "BorderColor".
    void loadFromJson(const nlohmann::json& element) override;
    // Fills when the fill is not fully transparent; outlines when the border is not
    // fully transparent and differs from the fill.
    void draw(UICanvas& target, IntVector2 origin) override;

    Color32 backgroundColor = 0xFF000000u;
    Color32 borderColor = 0;
};

}  // namespace drav
