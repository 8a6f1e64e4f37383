#include "core/Random.h"

#include "core/EffectsRandom.h"

#include <atomic>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <stdexcept>

namespace drav {

Random::Random() { engine_.seed(makeRandomSeed()); }

Random::Random(std::uint32_t seedValue) : engine_(seedValue) {}

void Random::seed(std::uint32_t v) { engine_.seed(v); }

double Random::normal() { return normal_(engine_); }

double Random::normal(double mean, double deviation) { return mean + deviation * normal_(engine_); }

std::int32_t Random::drawInt24() { return int24_(engine_); }

double Random::drawUnit() { return unit_(engine_); }

float Random::uniformReal(float a, float b) {
    const double u = unit_(engine_);
    return float(double(a) + (double(b) - double(a)) * u);
}

double Random::uniformRealDouble(double a, double b) { return a + (b - a) * unit_(engine_); }

std::int32_t Random::uniformInt(std::int32_t a, std::int32_t b) {
    if (b <= a) return a;
    // The width in 64 bits: the full int range must not overflow to 0.
    const std::int64_t width = std::int64_t(b) - std::int64_t(a) + 1;
    const std::int64_t k = int24_(engine_);
    return std::int32_t(std::int64_t(a) + k % width);
}

std::int32_t Random::weightedIndex(const std::vector<double>& weights) {
    if (weights.empty()) throw std::invalid_argument("Random::weightedIndex: no weights to choose from");
    std::vector<double> clean(weights.size());
    double sum = 0.0;
    for (std::size_t i = 0; i < weights.size(); ++i) {
        const double w = weights[i];
        clean[i] = std::isfinite(w) && w > 0.0 ? w : 0.0;
        sum += clean[i];
    }
    if (!(sum > 0.0) || !std::isfinite(sum)) {
        // No usable weight (or weights whose sum overflows): pick evenly.
        std::uniform_int_distribution<std::int32_t> pick(0, std::int32_t(weights.size() - 1));
        return pick(engine_);
    }
    std::discrete_distribution<std::int32_t> pick(clean.begin(), clean.end());
    return pick(engine_);
}

std::int32_t Random::poisson(double mean) {
    if (!(mean > 0.0) || !std::isfinite(mean)) return 0;
    std::poisson_distribution<std::int32_t> dist(mean);
    return dist(engine_);
}

std::int32_t Random::rollOpenEndedPercent(bool allowRerolls) {
    return rollOpenEndedPercentWith(allowRerolls, [this] { return int24_(engine_); });
}

vec2 Random::pointInCircle(float radius, float centreX, float centreY) {
    const float angle = float(unit_(engine_)) * 6.28318f;
    const float d = float(unit_(engine_)) * radius;
    return {centreX + std::cos(angle) * d, centreY + std::sin(angle) * d};
}

namespace {
std::atomic<Random*>& installedShared() {
    static std::atomic<Random*> installed{nullptr};
    return installed;
}
}  // namespace

Random& sharedRandom() {
    if (Random* r = installedShared().load(std::memory_order_acquire)) return *r;
    static Random builtIn;
    return builtIn;
}

void setSharedRandom(Random* random) { installedShared().store(random, std::memory_order_release); }

Random& fighterRendererRandom() {
    // Re-seeded before each use, so its first seed is a constant: it takes none from
    // makeRandomSeed(), whose sequence the rules replay.
    static Random random(0u);
    return random;
}

namespace {
struct FixedSeeds {
    std::mutex mutex;
    std::optional<std::mt19937> source;
};
FixedSeeds& fixedSeeds() {
    static FixedSeeds seeds;
    return seeds;
}
}  // namespace

namespace {
// What the effects' generator starts from in a replayed game: apart from the seed
// itself, which the rules' generator takes.
constexpr std::uint32_t kEffectsSeedMix = 0x5EED0FFEu;

std::uint32_t deviceSeed() {
    std::random_device device;
    std::mt19937 local(device());
    return std::uint32_t(local());
}
}  // namespace

void fixRandomSeeds(std::optional<std::uint32_t> seed) {
    {
        FixedSeeds& f = fixedSeeds();
        std::lock_guard<std::mutex> lock(f.mutex);
        if (seed) f.source.emplace(*seed);
        else f.source.reset();
    }
    // A replayed game draws the same pictures too (reference pictures compare them).
    if (seed) effectsRandom().seed(*seed ^ kEffectsSeedMix);
}

Random& effectsRandom() {
    // Seeded from the device directly: taking a seed from makeRandomSeed() would move
    // every seed the rules take after it, by when the first effect was drawn.
    static Random own(deviceSeed());
    return own;
}

std::uint32_t effectsSeed() { return std::uint32_t(effectsRandom().engine()()); }

std::optional<std::uint32_t> fixedSeedFromEnvironment() {
    const char* text = std::getenv("DRAV_SEED");
    if (!text || *text < '0' || *text > '9') return std::nullopt;
    errno = 0;
    char* end = nullptr;
    const unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0' || v > 0xFFFFFFFFull) return std::nullopt;
    return static_cast<std::uint32_t>(v);
}

std::uint32_t makeRandomSeed() {
    {
        FixedSeeds& f = fixedSeeds();
        std::lock_guard<std::mutex> lock(f.mutex);
        if (f.source) return std::uint32_t((*f.source)());
    }
    return deviceSeed();
}

std::int32_t randomBelow(std::int32_t n) {
    if (n == 0) return 0;
    // rand() is never negative, so only the divisor's magnitude matters; the int
    // minimum has no positive counterpart but a remainder by it is still defined.
    return std::rand() % n;
}

}  // namespace drav
