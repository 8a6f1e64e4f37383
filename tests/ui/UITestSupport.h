/*
 * Lets interface tests run an engine without a window. FakePlatform owns a RecordingCanvas and
 * FakeFonts and answers the engine's queries from public fields that tests set directly; the event
 * builders append SDL events that pollEvent later hands out in order. PackScope installs a
 * temporary game pack and string table for its lifetime. EngineFixture combines the two: it first
 * builds the pack with the theme setup script, then gives a FakePlatform to a new UIEngine and
 * keeps a raw pointer to it for tests. Tests read what was drawn from the canvas's ops, filtered
 * with of or texts.
 */
#pragma once
// A platform for interface tests without a window: a clock that moves only when told
// (or when the engine sleeps), a queue of input events, a settable mouse and keyboard,
// a canvas that records what is drawn, and fonts with fixed advances.
#include <SDL.h>
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "core/StringTable.h"
#include "render/Font.h"
#include "render/Renderer.h"
#include "render/Sprite.h"
#include "render/Texture.h"
#include "support/TempDir.h"
#include "ui/UIEngine.h"
#include "ui/UIPlatform.h"
#include "ui/UIView.h"

namespace drav::test {

using Files = std::map<std::string, std::string>;

// One recorded draw.
struct DrawOp {
    // Clear is recorded by clear, Fill by fillRect, Outline by drawRect, and Lines, Sprite and
    // Text by the matching draw calls.
    enum Kind { Clear, Fill, Outline, Lines, Sprite, Text };
    DrawOp(Kind k, Rect r = {}, Color32 c = 0, std::string t = {}) : kind(k), rect(r), colour(c), text(std::move(t)) {}
    Kind kind;
    Rect rect;                   // Fill, Outline; Sprite: destination (x, y, w, h)
    Color32 colour = 0;          // tint for sprites
    std::string text;            // Text
    std::vector<float> points;   // Lines
    // Holds the innermost clip in force when the draw was recorded; clipped tells whether there
    // was one.
    Rect clip;                   // the clip in force (empty when none)
    bool clipped = false;
    Rect source;                 // Sprite
    const Texture* texture = nullptr;
    std::int32_t lineHeight = 0; // Text
};

// Records every draw as a DrawOp instead of drawing it, stamped with the clip in force at that
// moment. Clips form a stack in which each pushed rect is narrowed to the one below it, and
// clipDepth lets tests check that every push was popped.
class RecordingCanvas : public UICanvas {
public:
    explicit RecordingCanvas(IntVector2 size) : size_(size) {}
    RenderTarget renderTarget() const override { return RenderTarget::window(); }
    IntVector2 size() const override { return size_; }
    void clear(Color32 c) override { push(DrawOp(DrawOp::Clear, {}, c)); }
    void fillRect(const Rect& r, Color32 c) override { push(DrawOp(DrawOp::Fill, r, c)); }
    void drawRect(const Rect& r, Color32 c) override { push(DrawOp(DrawOp::Outline, r, c)); }
    // count is the number of points, so 2 * count floats (x, y pairs) are copied; the two flags
    // are not recorded.
    void drawLines(bool, bool, const float* points, int count, Color32 c) override {
        DrawOp op(DrawOp::Lines, {}, c);
        op.points.assign(points, points + 2 * count);
        push(op);
    }
    // The destination takes the source size unless useDestSize is set.
    void drawSprite(Texture& t, const SpriteDrawParams& p) override {
        DrawOp op(DrawOp::Sprite,
                  Rect(p.destX, p.destY, p.useDestSize ? p.destW : p.srcW, p.useDestSize ? p.destH : p.srcH), p.tint);
        op.source = Rect(p.srcX, p.srcY, p.srcW, p.srcH);
        op.texture = &t;
        push(op);
    }
    // Returns the width, as measured by font.textWidth, of the part after the last newline.
    std::int32_t drawText(BitmapFont& font, const char* text, std::int32_t x, std::int32_t y, Color32 c,
                          std::int32_t lineHeight) override {
        DrawOp op(DrawOp::Text, Rect(x, y, 0, 0), c, text);
        op.lineHeight = lineHeight;
        push(op);
        // The width of the last line.
        std::string s(text);
        const auto nl = s.rfind('\n');
        return font.textWidth(nl == std::string::npos ? s.c_str() : s.c_str() + nl + 1);
    }
    // Intersecting with the enclosing clip is what narrows nested clips, as in the test of one
    // scroller inside another.
    void pushClip(const Rect& r) override {
        Rect applied = r;
        if (!clips_.empty()) applied = clips_.back().intersect(r);
        clips_.push_back(applied);
    }
    // On an empty stack, ASSERT_FALSE records a test failure and returns from popClip before the
    // pop.
    void popClip() override {
        ASSERT_FALSE(clips_.empty()) << "popClip without pushClip";
        clips_.pop_back();
    }

    std::vector<DrawOp> ops;
    std::size_t clipDepth() const { return clips_.size(); }
    // Returns copies of the ops of one kind, in the order they were recorded.
    std::vector<DrawOp> of(DrawOp::Kind kind) const {
        std::vector<DrawOp> out;
        for (const auto& op : ops) if (op.kind == kind) out.push_back(op);
        return out;
    }
    // The text draws whose text is exactly this.
    std::vector<DrawOp> texts(const std::string& text) const {
        std::vector<DrawOp> out;
        for (const auto& op : ops) if (op.kind == DrawOp::Text && op.text == text) out.push_back(op);
        return out;
    }

private:
    // Ops drawn with no clip keep an empty clip and clipped left false.
    void push(DrawOp op) {
        if (!clips_.empty()) {
            op.clip = clips_.back();
            op.clipped = true;
        }
        ops.push_back(std::move(op));
    }
    IntVector2 size_;
    std::vector<Rect> clips_;
};

// A font in which every printable character is `advance` pixels wide and `height` high.
class FakeFont : public BitmapFont {
public:
    // Only printable ASCII, codes 32 to 126, gets the advance; any other code, newline included,
    // is 0 wide.
    FakeFont(std::int32_t advance, std::int32_t height) : advance_(advance), height_(height) {}
    int advance(std::uint32_t code) const override { return code >= 32 && code <= 126 ? advance_ : 0; }
    Glyph glyph(std::uint32_t code) const override { return Glyph{nullptr, Rect(0, 0, advance(code), height_)}; }
    int height() const override { return height_; }

private:
    std::int32_t advance_;
    std::int32_t height_;
};

// Answers every engine query from public fields, so a test can set the clock, the mouse, held
// keys, sprites and textures directly.
class FakePlatform : public UIPlatform {
public:
    // Only these two fonts exist; font throws for any other name.
    explicit FakePlatform(IntVector2 window = {800, 600}) : window(window), recording(window) {
        fonts["SmallFont"] = std::make_unique<FakeFont>(6, 10);
        fonts["MainFont"] = std::make_unique<FakeFont>(8, 12);
    }

    std::int64_t nowMicroseconds() override { return now; }
    // Records each requested sleep and advances the clock by the request plus oversleep.
    void sleepMicroseconds(std::int64_t us) override {
        sleeps.push_back(us);
        now += us + oversleep;
    }
    // Hands out queued events first in, first out, and returns false once the queue is empty.
    bool pollEvent(SDL_Event& e) override {
        if (events.empty()) return false;
        e = events.front();
        events.pop_front();
        return true;
    }
    IntVector2 mousePosition() override { return mouse; }
    bool isKeyHeld(SDL_Scancode sc) override { return heldKeys.count(sc) != 0; }
    // Counts each start and stop and keeps the current state, so tests can check both how often
    // and whether text input is on.
    void startTextInput() override { ++textInputStarts; textInputOn = true; }
    void stopTextInput() override { ++textInputStops; textInputOn = false; }
    IntVector2 windowSize() override { return window; }
    UICanvas& canvas() override { return recording; }
    void present() override { ++presents; }
    BitmapFont& font(const std::string& name) override {
        auto it = fonts.find(name);
        if (it == fonts.end()) throw std::runtime_error("no font " + name);
        return *it->second;
    }
    // Creates a 64 x 64 texture the first time an index is asked for and returns the same one
    // afterwards.
    Texture& spriteTexture(std::uint32_t index) override {
        auto& t = spriteTextures[index];
        if (!t) t = std::make_unique<Texture>(64, 64);
        return *t;
    }
    SpriteDef sprite(const std::string& name) override {
        auto it = sprites.find(name);
        if (it == sprites.end()) throw std::runtime_error("no sprite " + name);
        return it->second;
    }
    // Ids listed in textureLoadErrors throw their message before the texture map is searched, so
    // an id in both maps throws.
    Texture& textureResource(std::uint32_t id) override {
        if (auto failing = textureLoadErrors.find(id); failing != textureLoadErrors.end())
            throw std::runtime_error(failing->second);
        auto it = textures.find(id);
        if (it == textures.end()) throw std::runtime_error("Requested resource type is wrong.");
        return *it->second;
    }

    // Event builders.
    void key(Uint32 type, SDL_Keycode sym, bool repeat = false) {
        // Value-initialising the event zeroes every field the builder does not set.
        SDL_Event e{};
        e.type = type;
        e.key.keysym.sym = sym;
        e.key.repeat = repeat ? 1 : 0;
        events.push_back(e);
    }
    void keyDown(SDL_Keycode sym, bool repeat = false) { key(SDL_KEYDOWN, sym, repeat); }
    void keyUp(SDL_Keycode sym) { key(SDL_KEYUP, sym); }
    void text(const std::string& s) {
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        // snprintf cuts the text to fit the event's fixed text buffer and always ends it with a
        // null.
        std::snprintf(e.text.text, sizeof e.text.text, "%s", s.c_str());
        events.push_back(e);
    }
    void motion(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.x = x;
        e.motion.y = y;
        events.push_back(e);
    }
    void button(Uint32 type, Uint8 b, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.button = b;
        e.button.x = x;
        e.button.y = y;
        events.push_back(e);
    }
    void wheel(int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        e.wheel.x = x;
        e.wheel.y = y;
        events.push_back(e);
    }

    // The clock starts at 1,000,000 microseconds and moves only when a test changes now or the
    // engine sleeps.
    std::int64_t now = 1000000;
    std::vector<std::int64_t> sleeps;
    std::int64_t oversleep = 0;  // every sleep lasts this much longer than asked
    std::deque<SDL_Event> events;
    IntVector2 mouse;
    std::set<SDL_Scancode> heldKeys;
    int textInputStarts = 0;
    int textInputStops = 0;
    bool textInputOn = false;
    IntVector2 window;
    RecordingCanvas recording;
    int presents = 0;
    std::map<std::string, std::unique_ptr<FakeFont>> fonts;
    std::map<std::uint32_t, std::unique_ptr<Texture>> spriteTextures;
    std::map<std::string, SpriteDef> sprites;
    std::map<std::uint32_t, std::unique_ptr<Texture>> textures;
    // Ids whose picture is registered but fails to load, with the loader's message.
    std::map<std::uint32_t, std::string> textureLoadErrors;
};

// The theme script most tests use.
inline const char* kTestEngineSetup = R"(
theme = {
    TEXT_COLOR = "0xC0C0C0",
    DIM_TEXT_COLOR = "0x808080",
    COMPONENT_BORDER_COLOR = "0x0000FF",
    SELECTION_BAR_COLOR = "0x800000",
    DEFAULT_BUTTON_HEIGHT = 26,
    DEFAULT_COMPONENT_SPACING = 6,
    DEFAULT_MARGIN = 10,
}
_G.theme = theme
)";

// Installs a game pack built from files (path -> text) for the length of a test, and
// an English string table.
class PackScope {
public:
    // Remembers the installed pack, writes the files into a pack in a temporary directory and
    // installs it, then replaces the string table with the given JSON.
    explicit PackScope(const std::map<std::string, std::string>& files,
                       const std::string& strings = "[]") {
        previous_ = gamePack();
        PackWriter w;
        for (const auto& [name, text] : files) w.add(name, text);
        const std::string path = dir_.file("ui.dat");
        w.writeTo(path);
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path}));
        setStringTable(std::make_unique<StringTable>(strings, "test strings"));
    }
    ~PackScope() { setGamePack(previous_); }
    // A copy would share the temporary directory and restore the previous pack a second time when
    // destroyed.
    PackScope(const PackScope&) = delete;
    PackScope& operator=(const PackScope&) = delete;

private:
    TempDir dir_;
    std::shared_ptr<Datapack> previous_;
};

// An engine on a fake platform over a pack with the test theme plus the given files.
struct EngineFixture {
    // pack is declared before engine, so the pack is installed before the engine is created and is
    // removed only after the engine is destroyed. platform keeps a raw pointer to the platform
    // whose ownership goes to the engine.
    explicit EngineFixture(std::map<std::string, std::string> files = {}, IntVector2 window = {800, 600},
                           const std::string& strings = "[]")
        : pack(withSetup(std::move(files)), strings) {
        auto p = std::make_unique<FakePlatform>(window);
        platform = p.get();
        engine = std::make_unique<UIEngine>(std::move(p));
    }
    // emplace does not replace an existing entry, so a test that supplies its own
    // UI/EngineSetup.lua keeps it.
    static std::map<std::string, std::string> withSetup(std::map<std::string, std::string> files) {
        files.emplace("UI/EngineSetup.lua", kTestEngineSetup);
        return files;
    }
    PackScope pack;
    FakePlatform* platform = nullptr;
    std::unique_ptr<UIEngine> engine;
};

}  // namespace drav::test
