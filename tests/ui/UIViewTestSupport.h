#pragma once
// Views and components that record what reaches them, for the view and widget tests.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "ui/UIContainer.h"
#include "ui/UITestSupport.h"

namespace drav::test {

// A view that records its notifications.
class RecordingView : public UIView {
public:
    using UIView::UIView;
    void onFocusChanged(UIComponent* c) override { focusChanges.push_back(c); }
    void onValueChanged(UIComponent* c) override { valueChanges.push_back(c); }
    void onItemActivated(const UIItemActivation& a) override { activations.push_back(a); }
    void onSelectionChanged(UIComponent* c) override { selectionChanges.push_back(c); }
    void onDragEvent(const UIDragEvent& e) override { dragEvents.push_back(e); }
    void onClick(const UIClickEvent& c) override { clicks.push_back(c); }

    std::vector<UIComponent*> focusChanges, valueChanges, selectionChanges;
    std::vector<UIItemActivation> activations;
    std::vector<UIDragEvent> dragEvents;
    std::vector<UIClickEvent> clicks;
};

// A container that records hover, focus and drop calls in a shared log, as
// "<name> <event>".
class ProbeComponent : public UIContainer {
public:
    ProbeComponent(UIView& view, std::vector<std::string>& log) : UIContainer(view), log_(log) {}
    void onMouseEnter(std::int32_t x, std::int32_t y) override { note("enter " + pos(x, y)); }
    void onMouseLeave() override { note("leave"); }
    void onMouseMove(std::int32_t x, std::int32_t y) override {
        note("move " + pos(x, y));
        UIContainer::onMouseMove(x, y);
    }
    void onFocusGained() override { note("gained"); }
    void onFocusLost() override { note("lost"); }
    void onDrop(UIComponent* dragged) override { note("drop " + dragged->name); }
    void onDragOver(IntVector2 m) override { note("over " + pos(m.x, m.y)); }
    void resetInputState(std::int32_t) override { note("reset"); }
    // PW and PH as the element's expressions saw them.
    void loadFromJson(const nlohmann::json& e) override {
        UIContainer::loadFromJson(e);
        if (e.contains("SeePW")) seenPW = parseNumber(e["SeePW"]);
    }

    std::int32_t seenPW = -1;

private:
    static std::string pos(int x, int y) { return std::to_string(x) + "," + std::to_string(y); }
    void note(const std::string& what) { log_.push_back((name.empty() ? "?" : name) + " " + what); }
    std::vector<std::string>& log_;
};

// An engine with a "Probe" component type and a helper to load views from text.
struct ViewFixture {
    explicit ViewFixture(std::map<std::string, std::string> files = {}, IntVector2 window = {800, 600},
                         const std::string& strings = "[]")
        : f(std::move(files), window, strings) {
        f.engine->registerComponentType("Probe", [this](UIView& v, const nlohmann::json& e) {
            auto c = std::make_shared<ProbeComponent>(v, log);
            c->loadFromJson(e);
            return std::shared_ptr<UIComponent>(c);
        });
    }
    // A view loaded from the file of that path (which the pack must hold).
    RecordingView& load(const std::string& path) {
        auto v = std::make_unique<RecordingView>(*f.engine);
        v->loadFromJson(path.c_str());
        RecordingView& ref = *v;
        f.engine->pushView(std::move(v));
        return ref;
    }
    UIEngine& engine() { return *f.engine; }
    FakePlatform& platform() { return *f.platform; }

    std::vector<std::string> log;  // outlives the engine
    EngineFixture f;
};

}  // namespace drav::test
