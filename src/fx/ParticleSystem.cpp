#include "fx/ParticleSystem.h"

#include "core/EffectsRandom.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>

#include "render/SpriteIndex.h"

namespace drav::fx {

namespace {

// One counter for the whole program: every particle added to any system takes the
// next value.
std::atomic<std::uint32_t> particleSerialCounter{0};

// Particle frames of every system, counted (main thread only).
std::uint64_t particleFrames = 0;


// value x 255 truncated, kept inside a byte (curves may overshoot 0..1).
std::uint32_t alphaByte(float value) {
    const float a = value * 255.0f;
    if (!(a > 0.0f)) return 0;  // also NaN
    if (a >= 255.0f) return 255;
    return std::uint32_t(a);
}

bool spriteLess(const SpriteDef& a, const SpriteDef& b) {
    if (a.textureIndex != b.textureIndex) return a.textureIndex < b.textureIndex;
    if (a.x != b.x) return a.x < b.x;
    if (a.y != b.y) return a.y < b.y;
    if (a.w != b.w) return a.w < b.w;
    return a.h < b.h;
}

std::uint32_t xorshift32(std::uint32_t x) {
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    return x;
}

}  // namespace

// ---------------------------------------------------------------------------------
// Records

Particle::Particle() = default;
Particle::Particle(Particle&&) noexcept = default;
Particle& Particle::operator=(Particle&&) noexcept = default;
Particle::~Particle() = default;

void BrownianMotionParticleUpdater::update(Particle& particle, float dt) {
    Random& random = effectsRandom();
    particle.position.x += strength * dt * float(random.normal());
    particle.position.y += strength * dt * float(random.normal());
}

bool EmitterList::contains(const Emitter* emitter) const {
    return std::any_of(items_.begin(), items_.end(), [&](const auto& e) { return e.get() == emitter; });
}

Emitter* EmitterList::find(std::int32_t id) {
    for (auto& e : items_)
        if (e->id == id) return e.get();
    return nullptr;
}

// The system's generator starts from the effects' one: a default-made generator would
// take one of the seeds the rules replay, at whatever moment a screen made its system.
ParticleContext::ParticleContext()
    : random(effectsSeed()), instanceMatrices(std::size_t(kMaxInstances) * 16, 0.0f), instanceColors(kMaxInstances, 0) {
    for (int i = 0; i < kMaxInstances; ++i) {
        float* m = &instanceMatrices[std::size_t(i) * 16];
        m[0] = m[5] = m[10] = m[15] = 1.0f;
    }
}

ParticleContext::~ParticleContext() {
    expressionCache.clear();  // its values live in the Lua state, which goes next
}

std::uint32_t peekParticleSerial() { return particleSerialCounter.load(); }

std::uint64_t particleFrameSerial() { return particleFrames; }

std::size_t animationFrameIndex(const Particle& p, std::size_t count) {
    if (p.framesPerSecond < 0.001f) {
        // Spread over the lifetime; a particle without a lifetime shows its last frame.
        const float f = p.lifetime > 0.0f ? std::clamp(p.age / p.lifetime, 0.0f, 1.0f) : 1.0f;
        const auto frame = std::size_t(std::round(float(count) * f));  // halves away from zero
        return std::min(count - 1, frame);
    }
    const float t = p.age * p.framesPerSecond;
    // A particle killed by its rectangle has the largest float as its age: any frame
    // will do for the last update, but the conversion must stay defined.
    const std::uint32_t base = (t >= 0.0f && t < 4294967296.0f) ? std::uint32_t(t) : 0u;
    const std::uint32_t offset = p.randomFrameOffset ? xorshift32(p.serial) : 0u;
    return std::uint32_t(base + offset) % std::uint32_t(count);
}

// ---------------------------------------------------------------------------------
// The system

ParticleSystem::ParticleSystem(SpriteIndex& sprites) : sprites_(sprites), context_(std::make_unique<ParticleContext>()) {
    initLua();
}

ParticleSystem::~ParticleSystem() {
    // Particles (with their updaters) and emitters hold references into the Lua
    // state: let them go while it is still open.
    particles.clear();
    pending_.clear();
    sortScratch_.clear();
    emitters.items_.clear();
    context_.reset();
}

ParticleSystem::Emitter& ParticleSystem::addEmitter(Emitter emitter) {
    emitter.id = ++context_->nextEmitterId;
    emitters.items_.push_back(std::make_unique<Emitter>(std::move(emitter)));
    return *emitters.items_.back();
}

void ParticleSystem::addParticle(Particle particle) {
    particle.serial = particleSerialCounter.fetch_add(1);
    // An updater that adds particles while the list is walked must not move the
    // particle it is working on: those wait until the walk is over.
    if (updatingParticles_) {
        pending_.push_back(std::move(particle));
    } else {
        particles.push_back(std::move(particle));
    }
}

void ParticleSystem::update(float dt) {
    if (emitters.empty() && particles.empty()) return;
    ++particleFrames;

    updateEmitters(dt);

    struct WalkFlag {
        ParticleSystem& s;
        explicit WalkFlag(ParticleSystem& sys) : s(sys) { s.updatingParticles_ = true; }
        ~WalkFlag() {
            s.updatingParticles_ = false;
            for (auto& p : s.pending_) s.particles.push_back(std::move(p));
            s.pending_.clear();
        }
    };
    {
        WalkFlag flag(*this);
        // In slices, so a slice stays in the cache across its three passes; updaters
        // touch only their own particle, so moving a whole slice before its updaters
        // run changes nothing they see.
        constexpr std::size_t kSlice = 256;
        const std::size_t count = particles.size();
        for (std::size_t first = 0; first < count; first += kSlice) {
            const std::size_t last = std::min(count, first + kSlice);
            for (std::size_t i = first; i < last; ++i) moveParticle(particles[i], dt);
            runUpdaters(first, last, dt);
            for (std::size_t i = first; i < last; ++i) finishParticle(particles[i], dt);
        }
    }

    removeExpired();
    afterUpdate();
}

void ParticleSystem::updateEmitters(float dt) {
    // By index: a generator may add emitters (each keeps its own address).
    for (std::size_t i = 0; i < emitters.items_.size(); ++i) {
        Emitter& e = *emitters.items_[i];
        e.delay -= dt;
        if (e.delay > 0.0f) continue;
        const float step = std::max(0.0f, std::min(dt, e.lifetime - e.age));
        e.emitAccumulator += e.emitRate * step;
        int spawned = 0;
        while (e.emitAccumulator >= 1.0f) {
            if (e.fixedEmitCount != 0 && e.emittedCount >= e.fixedEmitCount) break;
            if (!e.generator) break;
            if (spawned == kMaxSpawnsPerUpdate) {
                // A rate no effect needs: drop the debt rather than loop for ever
                // (subtracting 1 from a huge float changes nothing).
                e.emitAccumulator = std::isfinite(e.emitAccumulator) ? std::fmod(e.emitAccumulator, 1.0f) : 0.0f;
                break;
            }
            Particle p = e.generator(e);
            p.emitterId = e.id;
            addParticle(std::move(p));
            ++e.emittedCount;
            e.emitAccumulator -= 1.0f;
            ++spawned;
        }
        e.position = e.position + e.velocity * step;
        e.age += dt;
    }
}

void ParticleSystem::runUpdaters(std::size_t first, std::size_t last, float dt) {
    // Shared updaters first (a particle's own updater may build on what they did),
    // each over its run of neighbouring particles in one call.
    for (std::size_t i = first; i < last;) {
        ParticleUpdater* shared = particles[i].sharedUpdater.get();
        if (!shared) {
            ++i;
            continue;
        }
        batch_.clear();
        std::size_t j = i;
        while (j < last && particles[j].sharedUpdater.get() == shared) batch_.push_back(&particles[j++]);
        if (shared->batchKey()) {
            shared->updateBatch(batch_.data(), batch_.size(), dt);
        } else {
            for (Particle* p : batch_) shared->update(*p, dt);
        }
        i = j;
    }
    for (std::size_t i = first; i < last;) {
        Particle& p = particles[i];
        const void* key = p.updater ? p.updater->batchKey() : nullptr;
        if (!key) {
            if (p.updater) p.updater->update(p, dt);
            ++i;
            continue;
        }
        batch_.clear();
        std::size_t j = i;
        while (j < last && particles[j].updater && particles[j].updater->batchKey() == key) batch_.push_back(&particles[j++]);
        p.updater->updateBatch(batch_.data(), batch_.size(), dt);
        i = j;
    }
}

void ParticleSystem::moveParticle(Particle& p, float dt) {
    const std::uint32_t alpha = p.alphaFunction ? alphaByte(p.alphaFunction(p.age)) : 255u;
    p.color = (p.color & 0x00FFFFFFu) | (alpha << 24);

    p.position = p.position + p.velocity * dt;
    p.velocity = p.velocity + p.acceleration * dt;
    if (p.velocityDamp != lastDamp_ || dt != lastDampDt_) {
        lastDamp_ = p.velocityDamp;
        lastDampDt_ = dt;
        lastDampFactor_ = std::pow(p.velocityDamp, dt);
    }
    p.velocity = p.velocity * lastDampFactor_;
}

void ParticleSystem::finishParticle(Particle& p, float dt) {
    p.age += dt;

    const Rect& r = p.clipRect;
    if (r.w != 0) {
        const float left = float(r.x), top = float(r.y);
        const float right = float(std::int64_t(r.x) + r.w), bottom = float(std::int64_t(r.y) + r.h);
        // The edges count as inside.
        if (p.position.x < left || p.position.x > right || p.position.y < top || p.position.y > bottom) {
            p.age = FLT_MAX;
        }
    }

    if (p.kind == kParticleAnimated) {
        // An animation the sprite index did not know has no frames: keep the sprite.
        if (p.animationFrames && !p.animationFrames->empty()) {
            p.sprite = (*p.animationFrames)[animationFrameIndex(p, p.animationFrames->size())];
        }
    } else if (p.kind == kParticleNoSprite) {
        p.sprite = whiteSquare();
        p.scale = {0.125f, 0.125f};
        p.kind = kParticleSprite;
    }
}

void ParticleSystem::removeExpired() {
    std::erase_if(emitters.items_, [](const std::unique_ptr<Emitter>& e) { return e->age >= e->lifetime; });
    std::erase_if(particles, [](const Particle& p) { return p.age >= p.lifetime; });
}

const SpriteDef& ParticleSystem::whiteSquare() {
    if (!haveWhiteSquare_) {
        whiteSquare_ = SpriteDef{};
        whiteSquare_.textureIndex = sprites_.textureId(kPlainWhiteTextureId);
        whiteSquare_.w = 8;
        whiteSquare_.h = 8;
        haveWhiteSquare_ = true;
    }
    return whiteSquare_;
}

// ---------------------------------------------------------------------------------
// Drawing

void ParticleSystem::render(ParticleCanvas& canvas, vec2 camera) {
    if (particles.empty()) return;

    struct ShaderRestore {
        ParticleCanvas& c;
        std::uint32_t remembered;
        ~ShaderRestore() {
            if (remembered != 0 && c.currentShader() != remembered) c.useShader(remembered);
        }
    } restore{canvas, canvas.currentShader()};
    canvas.useShader(kParticleShaderId);

    // Equal sprites next to each other make long runs. The small keys are sorted and
    // each particle is then moved once, rather than swapping whole particles about.
    sortKeys_.resize(particles.size());
    for (std::size_t k = 0; k < particles.size(); ++k) {
        sortKeys_[k] = SortKey{particles[k].kind, particles[k].sprite, std::uint32_t(k)};
    }
    auto keyLess = [](const SortKey& a, const SortKey& b) {
        if (a.kind != b.kind) return a.kind < b.kind;
        if (a.kind == kParticleNotDrawn) return false;
        return spriteLess(a.sprite, b.sprite);
    };
    // Last frame's order survives removal, and new particles come at the end: sort
    // the unsorted tail and merge it in.
    const auto sortedEnd = std::is_sorted_until(sortKeys_.begin(), sortKeys_.end(), keyLess);
    if (sortedEnd != sortKeys_.end()) {
        std::sort(sortedEnd, sortKeys_.end(), keyLess);
        std::inplace_merge(sortKeys_.begin(), sortedEnd, sortKeys_.end(), keyLess);
        sortScratch_.clear();
        sortScratch_.reserve(particles.size());
        for (const SortKey& key : sortKeys_) sortScratch_.push_back(std::move(particles[key.index]));
        particles.swap(sortScratch_);
        sortScratch_.clear();
    }

    float* matrices = context_->instanceMatrices.data();
    Color32* colours = context_->instanceColors.data();
    // Particles wholly outside the target cannot show: they are left out of the
    // draws (a canvas that does not know its size gets every particle).
    vec2 area;
    const bool cull = canvas.drawingArea(area);
    auto drawable = [](const Particle& p) {
        return (p.kind == kParticleSprite || p.kind == kParticleAnimated) && (p.color >> 24) != 0 && p.age != 0.0f;
    };
    const std::size_t n = particles.size();
    std::size_t i = 0;
    while (i < n) {
        const Particle& first = particles[i];
        if (!drawable(first)) {
            ++i;
            continue;
        }
        // One run: neighbours of the same sprite and blend mode, up to a draw's worth
        // of those that show; fully transparent ones in it are skipped.
        const float w = float(first.sprite.w), h = float(first.sprite.h);
        std::size_t end = i, slot = 0;
        while (end < n && slot < std::size_t(kMaxInstancesPerDraw) && particles[end].sprite == first.sprite &&
               particles[end].blendMode == first.blendMode && particles[end].kind != kParticleNotDrawn) {
            const Particle& p = particles[end++];
            if (!drawable(p)) continue;
            float* m = matrices + slot * 16;
            const float a = p.scale.x * w, b = p.scale.y * h;
            if (p.rotation == 0.0f) {
                m[0] = a;
                m[1] = 0.0f;
                m[4] = 0.0f;
                m[5] = b;
            } else {
                // Scale, then rotate: a rectangle keeps its sides under rotation.
                const float c = std::cos(p.rotation), s = std::sin(p.rotation);
                m[0] = c * a;
                m[1] = s * a;
                m[4] = -s * b;
                m[5] = c * b;
            }
            const float x = p.position.x - camera.x, y = p.position.y - camera.y;
            if (cull) {
                // Half the extent of the placed unit quad along each axis.
                const float ex = 0.5f * (std::fabs(m[0]) + std::fabs(m[4]));
                const float ey = 0.5f * (std::fabs(m[1]) + std::fabs(m[5]));
                if (x + ex < 0.0f || y + ey < 0.0f || x - ex > area.x || y - ey > area.y) continue;
            }
            m[12] = x;
            m[13] = y;
            colours[slot] = p.color;
            ++slot;
        }
        if (slot != 0) {
            canvas.setBlendMode(first.blendMode);
            canvas.drawSpritesInstanced(first.sprite, int(slot), matrices, colours);
        }
        i = end;
    }
}

}  // namespace drav::fx
