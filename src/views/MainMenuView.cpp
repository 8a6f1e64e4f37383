#include "views/MainMenuView.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/Version.h"
#include "core/EffectsRandom.h"
#include "core/Random.h"
#include "core/Sound.h"
#include "core/StringTable.h"
#include "fx/ParticleSystem.h"
#include "render/Renderer.h"
#include "render/SpriteIndex.h"
#include "render/Texture.h"
#include "ui/UIEngine.h"
#include "ui/UIImages.h"
#include "ui/UIPlatform.h"
#include "ui/UIText.h"
#include "views/ContinueGameView.h"
#include "views/CreditsView.h"
#include "views/GameOptionsView.h"
#include "views/HelpView.h"
#include "views/MessageBox.h"
#include "views/SavedScreenshots.h"
#include "views/ViewIds.h"
#include "world/SaveGame.h"
#include "world/SavedGames.h"

namespace drav {

namespace {

// Full until 3.75 s, then fading out over the last half second of 4.25.
float emberAlpha(float age) { return std::clamp(1.0f - (age - 3.75f) * 2.0f, 0.0f, 1.0f); }

}  // namespace

MainMenuView::MainMenuView(UIEngine& engine, std::int32_t selectedEntry, SpriteIndex& sprites) : UIView(engine) {
    loadFromJson(kLayout);
    if (auto* version = findComponentAs<UILabel>("VersionLabel")) {
        char text[32];
        std::snprintf(text, sizeof text, "Version %.4f", double(float(kGameVersion)));
        version->setText(text);
    }
    // The shell hands back the last exit code as the entry; one the menu does not
    // have would highlight a row outside the picture.
    selected = (selectedEntry >= 0 && selectedEntry < kEntryCount) ? selectedEntry : 0;

    // The ember points follow the background picture when it is stretched.
    const auto* background = findComponentAs<UIBackgroundImage>("Background");
    for (const IntVector2& p : kEmberPoints) {
        vec2 point{float(p.x), float(p.y)};
        if (background && background->matchHeight && background->params.srcW > 0 && background->params.srcH > 0) {
            const SpriteDrawParams& bp = background->params;
            point.x = float(p.x - bp.srcX) / float(bp.srcW) * float(bp.destW) + float(background->offset.x);
            point.y = float(p.y - bp.srcY) / float(bp.srcH) * float(bp.destH) + float(background->offset.y);
        }
        emberPoints.push_back(point);
    }

    particles = std::make_unique<fx::ParticleSystem>(sprites);
    // Looked up once: a missing ember sheet stops the menu here, not mid-frame.
    const SpriteDef ember = engine.platform().sprite(kEmberSprite);
    random = std::make_unique<Random>(effectsSeed());
    const IntVector2 window = engine.windowSize();
    const float scale = window.y > 0 ? 600.0f / float(window.y) : 1.0f;
    for (const vec2& point : emberPoints) {
        fx::Emitter emitter;
        emitter.velocity = vec2{0.0f, 0.0f};
        emitter.emitRate = 36.0f;
        emitter.lifetime = 100000.0f;
        emitter.fixedEmitCount = 0;
        emitter.position = point;
        Random* r = random.get();
        emitter.generator = [point, r, scale, ember](const fx::Emitter&) { return makeEmber(point, *r, scale, ember); };
        particles->addEmitter(std::move(emitter));
    }
}

MainMenuView::~MainMenuView() {
    random.reset();
    particles.reset();
}

fx::Particle MainMenuView::makeEmber(vec2 point, Random& random, float scale, const SpriteDef& sprite) {
    fx::Particle p;
    if (std::rand() % 10 != 0) {
        p.lifetime = 0.0f;  // removed at once
        return p;
    }
    // A red drop leaves the brazier sideways and falls, slowed by the air.
    p.position = point;
    p.velocity = vec2{float(random.normal()) * 2.0f * scale, 0.0f};
    p.acceleration = vec2{0.0f, 90.0f * scale};
    p.velocityDamp = 0.9f;
    p.color = 0xFFFF0000u;
    p.lifetime = 4.25f;
    p.sprite = sprite;
    p.kind = fx::kParticleSprite;
    p.blendMode = fx::kParticleBlendAlpha;
    p.alphaFunction = &emberAlpha;
    return p;
}

bool MainMenuView::update(float dt) {
    UIView::update(dt);
    particles->update(dt);
    // One decoded screenshot to the driver a frame: the chooser then opens without
    // handing it sixteen at once, and no menu frame grows by more than one.
    if (SavedScreenshots* screenshots = savedScreenshots()) screenshots->uploadSome(1);
    return false;
}

void MainMenuView::draw(UICanvas& target) {
    UIView::draw(target);
    const IntVector2 window = engine().windowSize();
    UIPlatform& platform = engine().platform();
    Texture& menu = platform.textureResource(kMainMenuPicture);
    Texture& lit = platform.textureResource(kMainMenuLitPicture);
    const std::int32_t left = window.x / 2 - kPictureWidth / 2;
    const std::int32_t top = window.y / 2 - 90;

    SpriteDrawParams whole;
    whole.srcW = menu.width();
    whole.srcH = menu.height();
    whole.destX = left;
    whole.destY = top;
    target.drawSprite(menu, whole);

    SpriteDrawParams row;
    row.srcX = 0;
    row.srcY = selected * kRowHeight;
    row.srcW = kPictureWidth;
    row.srcH = kRowHeight;
    row.destX = left;
    row.destY = top + selected * kRowHeight;
    target.drawSprite(lit, row);

    particles->render(target.renderTarget(), vec2{0.0f, 0.0f});

    // The start-up benchmark asks when the first menu frame is on screen: marked
    // after the buffer swap, as the empty window it is compared with marks its own.
    if (!reportedFirstFrame_) {
        reportedFirstFrame_ = true;
        if (std::getenv("DRAV_REPORT_FIRST_FRAME")) {
            engine().afterPresent([] {
                const auto now = std::chrono::system_clock::now().time_since_epoch();
                std::fprintf(stderr, "First menu frame at %lld\n",
                             static_cast<long long>(std::chrono::duration_cast<std::chrono::nanoseconds>(now).count()));
                std::fflush(stderr);
            });
        }
    }
}

void MainMenuView::onKeyDown(const KeyboardResult& key) {
    switch (key.keyCode) {
        case SDLK_RETURN:
        case SDLK_SPACE:
        case SDLK_KP_ENTER:
            activateSelection();
            break;
        case SDLK_DOWN:
        case SDLK_KP_2:
            selected = (selected + 1) % kEntryCount;
            break;
        case SDLK_UP:
        case SDLK_KP_8:
            selected = selected == 0 ? kEntryCount - 1 : selected - 1;
            break;
        default:
            break;
    }
}

std::int32_t MainMenuView::rowAt(std::int32_t y) const {
    return (y - engine().windowSize().y / 2 + 90) / kRowHeight;
}

void MainMenuView::onMousePress(std::int32_t x, std::int32_t y, std::int32_t button) {
    UIView::onMousePress(x, y, button);
    if (std::abs(x - engine().windowSize().x / 2) < 200) selected = std::clamp(rowAt(y), 0, kEntryCount - 1);
}

void MainMenuView::onMouseRelease(std::int32_t x, std::int32_t y, std::int32_t button) {
    UIView::onMouseRelease(x, y, button);
    if (std::abs(x - engine().windowSize().x / 2) < 200 && rowAt(y) == selected) activateSelection();
}

void MainMenuView::endLoop(std::int32_t exitCode) {
    engine().state->quitRequested = true;
    engine().state->exitCode = exitCode;
    engine().state->closeAllOnQuit = true;
}

bool MainMenuView::loadSavedGame(std::int32_t slot) {
    std::string reason;
    try {
        // The exit code carries the slot: only a slot the game has fits it.
        if (SavedGames::isSlot(slot) && loadGame(slot, &reason)) {
            // The shell enters the loaded game.
            endLoop(slot * 256 + 1);
            return true;
        }
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // The chooser stays open under the message; the files are untouched.
    std::string text = getStringTable().get(kLoadGameFailedText);
    if (!reason.empty()) text += "\n" + reason;
    pushMessageBox(engine(), text);
    return false;
}

void MainMenuView::activateSelection() {
    playSound(kMenuClickSound);
    switch (selected) {
        case 3:
            engine().pushView(std::make_unique<CreditsView>(engine()));
            break;
        case 2:
            engine().pushView(std::make_unique<GameOptionsView>(engine()));
            break;
        case 4:
            engine().pushView(std::make_unique<HelpView>(engine(), 0));
            break;
        case 1:  // continue: the saved-game chooser
            engine().pushView(std::make_unique<ContinueGameView>(
                engine(), [this](std::int32_t slot) { return loadSavedGame(slot); }));
            break;
        default:
            // New game (0) and quit (5) end the menu's loop; the shell takes over.
            endLoop(selected);
            break;
    }
}

}  // namespace drav
