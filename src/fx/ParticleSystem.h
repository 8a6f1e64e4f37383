#pragma once
// Layer: engine (core, script, render, fx, ui). Includes only engine folders.
//
// Particle effects: emitters that spawn particles over time, and the particles they
// spawn, advanced once per frame and drawn with instanced sprite draws.
//
// Effects come from two sources. Effect files under "ParticleFX/" (JSON, one emitter
// per object) describe their particles with small Lua expressions run in the
// system's own Lua state. Battle and spell code builds effects in code by filling
// emitter and particle records directly and handing them to addEmitter and
// addParticle.
//
// Each owner (the battle map, the main menu) has its own system; systems share
// nothing but the sprite index, the data packs and the process-wide particle serial
// counter. Main thread only.
#include <cstdint>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "core/Crc32.h"
#include "core/Geometry.h"
#include "core/Random.h"
#include "render/RenderIds.h"
#include "render/Sprite.h"
#include "script/LuaState.h"
#include "script/LuaValue.h"

namespace drav {
struct RenderTarget;
class Renderer;
class SpriteIndex;
}  // namespace drav

namespace drav::fx {

class ParticleUpdater;
class ParticleSystem;

// How a particle is drawn (Particle::kind).
enum ParticleKind : std::int32_t {
    kParticleNoSprite = 0,  // becomes a one-pixel white square at its first update
    kParticleSprite = 1,    // the fixed sprite
    kParticleAnimated = 2,  // a frame of animationFrames, chosen every update
    kParticleNotDrawn = 3,  // updated here, drawn by its owner
};

// Blend modes as the renderer numbers them.
enum ParticleBlend : std::int32_t {
    kParticleBlendAlpha = 1,     // "Blend"
    kParticleBlendAdditive = 2,  // "Add"
};

// The name id of the shader particles are drawn with ("Particles").
inline constexpr std::uint32_t kParticleShaderId = crc32("Particles");
// The name id of the plain white texture that particles without a sprite show.
inline constexpr std::uint32_t kPlainWhiteTextureId = kPlainWhiteTexture;

// One particle. A plain record that moves (the move hands over the updater and leaves
// the source without one) but is never copied.
struct Particle {
    std::uint32_t serial = 0;  // from the process-wide counter, set by addParticle
    vec2 position;             // pixels in the owner's drawing space
    vec2 velocity;             // pixels per second
    vec2 acceleration;         // pixels per second squared
    vec2 scale{1.0f, 1.0f};    // multiplies the sprite's width and height
    float velocityDamp = 0.4f;  // velocity multiplier per second (damp to the power dt)
    Color32 color = 0xFFFFFFFFu;  // tint, ARGB; the alpha byte is rewritten every update
    float lifetime = 0.0f;        // seconds
    float age = 0.0f;             // seconds lived
    float rotation = 0.0f;        // radians
    Rect clipRect;                // kill rectangle in the space of position; width 0: none
    std::int32_t emitterId = 0;   // the emitter that spawned it
    const std::vector<SpriteDef>* animationFrames = nullptr;  // frames of an animated particle
    bool randomFrameOffset = false;  // start at a frame derived from serial
    float framesPerSecond = 0.0f;    // below 0.001: the frames are spread over the lifetime
    SpriteDef sprite;                // current sprite
    std::int32_t blendMode = kParticleBlendAlpha;
    std::int32_t kind = kParticleNoSprite;
    float (*alphaFunction)(float age) = nullptr;  // when set, alpha = value x 255 every update
    // The per-frame hook of every particle of an emitter (an effect file's curves),
    // run before `updater`; shared, so that spawning allocates nothing.
    std::shared_ptr<ParticleUpdater> sharedUpdater;
    std::unique_ptr<ParticleUpdater> updater;  // per-frame hook, owned

    Particle();
    Particle(Particle&&) noexcept;
    Particle& operator=(Particle&&) noexcept;
    Particle(const Particle&) = delete;
    Particle& operator=(const Particle&) = delete;
    ~Particle();
};

// The number of the particle frame under way: every ParticleSystem::update of any
// system takes a new one. Updaters that remember answers within a frame compare it.
std::uint64_t particleFrameSerial();

// A per-frame hook owned by one particle (or shared by the particles of an emitter),
// called after the particle has moved.
class ParticleUpdater {
public:
    virtual ~ParticleUpdater() = default;
    virtual void update(Particle& particle, float dt) = 0;
    // Updaters that answer the same non-null key may be run together: the system
    // hands a run of neighbouring particles whose updaters share the key to
    // updateBatch of the first (one way into a script for many particles).
    virtual const void* batchKey() const { return nullptr; }
    // Updates each particle of the batch (each holds an updater with this one's key),
    // in order.
    virtual void updateBatch(Particle* const* batch, std::size_t count, float dt) {
        for (std::size_t i = 0; i < count; ++i) batch[i]->updater->update(*batch[i], dt);
    }
};

// A random walk of the position: each update adds strength x dt x N(0, 1) to x and,
// with a second draw, to y. The draws come from one generator shared by all
// Brownian updaters.
class BrownianMotionParticleUpdater : public ParticleUpdater {
public:
    explicit BrownianMotionParticleUpdater(float strength_) : strength(strength_) {}
    void update(Particle& particle, float dt) override;
    float strength;
};

// One emitter. A plain record; copying it copies its generator.
struct Emitter {
    std::int32_t id = 0;              // unique within the system
    std::int32_t fixedEmitCount = 0;  // particles it may spawn in all; 0 = no limit
    std::int32_t emittedCount = 0;
    float delay = 0.0f;  // seconds before it starts
    float emitAccumulator = 0.0f;  // fractional particles owed
    float emitRate = 0.0f;         // particles per second
    std::function<Particle(const Emitter&)> generator;  // makes one particle
    vec2 position;  // where particles are spawned (the generator adds its own offset)
    vec2 velocity;  // the emitter moves by this while active
    float lifetime = 0.0f;  // seconds of activity after the delay
    float age = 0.0f;       // seconds active
};

// The emitters of a system. Each emitter lives at a fixed address from addEmitter
// until the update that removes it, so the references that addEmitter, parseEmitter
// and loadEffect return stay valid while more emitters are added (and while others
// are removed). Iterating yields Emitter&.
class EmitterList {
    using Storage = std::vector<std::unique_ptr<Emitter>>;

public:
    template <class Base, class Value>
    class Iter {
    public:
        using value_type = Emitter;
        using difference_type = std::ptrdiff_t;
        Iter() = default;
        explicit Iter(Base it) : it_(it) {}
        Value& operator*() const { return **it_; }
        Value* operator->() const { return it_->get(); }
        Iter& operator++() {
            ++it_;
            return *this;
        }
        Iter operator++(int) {
            Iter before = *this;
            ++it_;
            return before;
        }
        bool operator==(const Iter& o) const { return it_ == o.it_; }
        bool operator!=(const Iter& o) const { return it_ != o.it_; }

    private:
        Base it_{};
    };
    using iterator = Iter<Storage::iterator, Emitter>;
    using const_iterator = Iter<Storage::const_iterator, const Emitter>;

    iterator begin() { return iterator(items_.begin()); }
    iterator end() { return iterator(items_.end()); }
    const_iterator begin() const { return const_iterator(items_.begin()); }
    const_iterator end() const { return const_iterator(items_.end()); }
    std::size_t size() const { return items_.size(); }
    bool empty() const { return items_.empty(); }
    Emitter& operator[](std::size_t i) { return *items_[i]; }
    const Emitter& operator[](std::size_t i) const { return *items_[i]; }
    Emitter& front() { return *items_.front(); }
    Emitter& back() { return *items_.back(); }
    // True while the emitter is in the list (it has not been removed yet).
    bool contains(const Emitter* emitter) const;
    // The first emitter with that id, or null when none is left.
    Emitter* find(std::int32_t id);

private:
    friend class ParticleSystem;
    Storage items_;
};

// What the system draws through: the game's renderer, or a test's recorder.
class ParticleCanvas {
public:
    virtual ~ParticleCanvas() = default;
    // The name id of the current shader (0 when none).
    virtual std::uint32_t currentShader() const = 0;
    // Makes the shader current and applies its projection.
    virtual void useShader(std::uint32_t shaderId) = 0;
    virtual void setBlendMode(std::int32_t mode) = 0;
    // count copies of the sprite (1 to 1024), each placed by 16 floats of
    // column-major matrix and coloured by one ARGB colour.
    virtual void drawSpritesInstanced(const SpriteDef& sprite, int count, const float* matrices,
                                      const Color32* colours) = 0;
    // The size of what is drawn into, in the pixels of the matrices' translation,
    // when the canvas knows it (false: it does not, and nothing is culled).
    virtual bool drawingArea(vec2& size) const {
        (void)size;
        return false;
    }
};

// The state a system keeps for itself: ids, caches, its Lua state, random draws for
// generators and the staging arrays of one instanced draw.
struct ParticleContext {
    static constexpr int kMaxInstances = 1024;

    ParticleContext();
    ~ParticleContext();

    // Incremented before each use: the first emitter gets id 2.
    std::int32_t nextEmitterId = 1;
    // What each over-lifetime text evaluated to, by the CRC-32 of the text (the text
    // is kept to tell two texts of one CRC apart).
    struct CachedExpression {
        std::string text;
        lua::Object value;
    };
    std::map<std::uint32_t, CachedExpression> expressionCache;
    // Parsed effect files by the CRC-32 of their path; kept while the system lives.
    std::map<std::uint32_t, std::shared_ptr<const nlohmann::json>> effectCache;
    // The system's own Lua state, prepared like every script host's, running
    // "ParticleFX/PS.lua" and offering the random-point functions.
    lua::StatePtr lua;
    // Draws for generators: normal(), uniformInt, uniformReal. Seeded from the
    // effects' generator and, like it, never drawn from by the rules.
    Random random;
    // 1024 column-major 4 x 4 matrices (identity where a draw does not write) and
    // 1024 colours.
    std::vector<float> instanceMatrices;
    std::vector<Color32> instanceColors;
};

class ParticleSystem {
public:
    using Particle = fx::Particle;
    using Emitter = fx::Emitter;
    static constexpr int kMaxInstancesPerDraw = ParticleContext::kMaxInstances;
    // An emitter spawns at most this many particles in one update; what it owes
    // beyond that (an absurd rate from a file) is dropped.
    static constexpr int kMaxSpawnsPerUpdate = 65536;

    // The sprite index is not owned and must outlive the system. Creates the Lua
    // state and runs "ParticleFX/PS.lua" of the game's data pack (a Lua error there
    // throws lua::Error naming the file).
    explicit ParticleSystem(SpriteIndex& sprites);
    ~ParticleSystem();
    ParticleSystem(const ParticleSystem&) = delete;
    ParticleSystem& operator=(const ParticleSystem&) = delete;

    // One frame: spawn, move, age and remove.
    void update(float dt);
    // Draws every particle at its position minus the camera into the target, through
    // the process-wide renderer (nothing without one).
    void render(const RenderTarget& target, vec2 camera);
    // The same through any canvas.
    void render(ParticleCanvas& canvas, vec2 camera);

    // Adds the emitters of an effect file of the data packs ("ParticleFX/....json"),
    // placed at the position, and returns them in file order. The file is read and
    // parsed once per system. A file that is not JSON, whose document is neither an
    // emitter object nor an array of them, or whose emitters are malformed throws
    // std::runtime_error "Invalid particle FX json." naming the file; nothing is
    // added then. Errors in its Lua texts throw lua::Error naming the file.
    std::vector<Emitter*> loadEffect(const std::string& path, vec2 position);
    // Adds one emitter built from an emitter object of the effect file format.
    Emitter& parseEmitter(const nlohmann::json& object, vec2 position);
    // Sets the emitter's id from the system's counter, appends it and returns it.
    Emitter& addEmitter(Emitter emitter);
    // Appends the particle with the next process-wide serial.
    void addParticle(Particle particle);

    // Runs "ParticleFX/PS.lua" (empty when the packs lack it) in the global table of
    // the system's state and registers the random-point functions.
    void initLua();
    // The value an over-lifetime text evaluates to (the chunk "return " .. text),
    // evaluated once per system; `source` names the text in error messages.
    lua::Object overLifetimeValue(const std::string& text, const std::string& source);

    ParticleContext& context() { return *context_; }
    SpriteIndex& spriteIndex() { return sprites_; }

    // Open to the owners: battle events wait until an effect's emitters and particles
    // are gone, spell code adjusts emitters it has just added.
    EmitterList emitters;
    std::vector<Particle> particles;

private:
    void updateEmitters(float dt);
    // One particle's frame in two halves around its updater: the move, then the
    // age, the clip and the animation.
    void moveParticle(Particle& p, float dt);
    void finishParticle(Particle& p, float dt);
    // The updaters of particles [first, last), neighbours sharing a batch key together.
    void runUpdaters(std::size_t first, std::size_t last, float dt);
    void removeExpired();
    void afterUpdate();
    Emitter buildEmitter(const nlohmann::json& object, vec2 position, const std::string& source);
    const SpriteDef& whiteSquare();

    SpriteIndex& sprites_;
    std::unique_ptr<ParticleContext> context_;
    bool updatingParticles_ = false;
    std::vector<Particle> pending_;  // added by updaters during the particle walk
    std::vector<Particle*> batch_;   // scratch of runUpdaters
    bool haveWhiteSquare_ = false;
    SpriteDef whiteSquare_;
    // Drawing order: sorted keys, then the particles moved into that order.
    struct SortKey {
        std::int32_t kind;
        SpriteDef sprite;
        std::uint32_t index;
    };
    std::vector<SortKey> sortKeys_;
    std::vector<Particle> sortScratch_;
    // damp to the power dt for the last (damp, dt) seen: most particles share both.
    float lastDamp_ = 0.0f;
    float lastDampDt_ = std::numeric_limits<float>::quiet_NaN();
    float lastDampFactor_ = 1.0f;
};

// The value the next particle added to any system takes as its serial.
std::uint32_t peekParticleSerial();

// The frame an animated particle shows (Particle::kind 2); count must be above 0.
std::size_t animationFrameIndex(const Particle& p, std::size_t count);

}  // namespace drav::fx
