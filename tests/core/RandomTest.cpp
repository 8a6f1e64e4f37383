#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <functional>
#include <limits>
#include <vector>

#include <unistd.h>

#include "core/EffectsRandom.h"
#include "core/PerlinNoise.h"
#include "core/Random.h"

namespace {

using drav::Random;

// One kind of draw, written into a list of doubles so two runs can be compared.
struct DrawKind {
    const char* name;
    std::function<double(Random&)> draw;
};

const std::vector<DrawKind>& drawKinds() {
    static const std::vector<DrawKind> kinds = {
        {"uniformReal", [](Random& r) { return double(r.uniformReal(-2.0f, 3.0f)); }},
        {"uniformRealDouble", [](Random& r) { return r.uniformRealDouble(10.0, 20.0); }},
        {"uniformInt", [](Random& r) { return double(r.uniformInt(-5, 1000)); }},
        {"weightedIndex", [](Random& r) { return double(r.weightedIndex({1.0, 0.0, 3.0, 0.5})); }},
        {"poisson", [](Random& r) { return double(r.poisson(4.5)); }},
        {"rollOpenEndedPercent", [](Random& r) { return double(r.rollOpenEndedPercent(true)); }},
        {"pointInCircle", [](Random& r) { auto p = r.pointInCircle(5.0f, 1.0f, 2.0f); return double(p.x) * 1000 + p.y; }},
        {"normal", [](Random& r) { return r.normal(); }},
        {"normal(mean, deviation)", [](Random& r) { return r.normal(100.0, 15.0); }},
    };
    return kinds;
}

TEST(Random, SameSeedGivesTheSameSequenceForEveryDrawKind) {
    for (const auto& kind : drawKinds()) {
        Random a, b;  // seeded differently by the random device, then re-seeded alike
        a.seed(12345);
        b.seed(12345);
        std::vector<double> runA, runB;
        for (int i = 0; i < 200; ++i) {
            runA.push_back(kind.draw(a));
            runB.push_back(kind.draw(b));
        }
        EXPECT_EQ(runA, runB) << kind.name;
        Random c(54321);
        std::vector<double> runC;
        for (int i = 0; i < 200; ++i) runC.push_back(kind.draw(c));
        EXPECT_NE(runA, runC) << kind.name << " ignores its seed";
    }
}

TEST(Random, DrawsStayInTheirRanges) {
    Random r(7);
    for (int i = 0; i < 2000; ++i) {
        const float f = r.uniformReal(-2.0f, 3.0f);
        EXPECT_TRUE(f >= -2.0f && f <= 3.0f) << f;
        const std::int32_t k = r.uniformInt(-5, 5);
        EXPECT_TRUE(k >= -5 && k <= 5) << k;
        const std::int32_t w = r.weightedIndex({0.0, 2.0, -1.0, 1.0});
        EXPECT_TRUE(w == 1 || w == 3) << w;  // zero and negative weights are never drawn
        EXPECT_LE(r.rollOpenEndedPercent(false), 100);
        const auto p = r.pointInCircle(2.0f, 10.0f, -10.0f);
        EXPECT_LT(std::hypot(p.x - 10.0f, p.y + 10.0f), 2.0f + 1e-4f);
    }
    // The widest range must not overflow into a division by zero.
    for (int i = 0; i < 100; ++i) {
        r.uniformInt(std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    }
}

TEST(Random, DegenerateRequestsDoNotDraw) {
    struct Case {
        const char* what;
        std::function<std::int32_t(Random&)> call;
        std::int32_t result;
    };
    const Case cases[] = {
        {"uniformInt(5, 5)", [](Random& r) { return r.uniformInt(5, 5); }, 5},
        {"uniformInt(5, 4)", [](Random& r) { return r.uniformInt(5, 4); }, 5},
        {"poisson(0)", [](Random& r) { return r.poisson(0.0); }, 0},
        {"poisson(-1)", [](Random& r) { return r.poisson(-1.0); }, 0},
        {"poisson(NaN)", [](Random& r) { return r.poisson(std::numeric_limits<double>::quiet_NaN()); }, 0},
    };
    for (const auto& c : cases) {
        Random used(99), fresh(99);
        EXPECT_EQ(c.call(used), c.result) << c.what;
        EXPECT_EQ(used.uniformInt(0, 1000000), fresh.uniformInt(0, 1000000)) << c.what << " drew a number";
    }
    EXPECT_EQ(drav::randomBelow(0), 0);
    Random r(1);
    EXPECT_THROW(r.weightedIndex({}), std::invalid_argument);
    // No positive weight: every index stays reachable instead of a broken distribution.
    std::vector<int> seen(3);
    for (int i = 0; i < 300; ++i) seen.at(std::size_t(r.weightedIndex({0.0, 0.0, 0.0})))++;
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](int n) { return n > 0; }));
}

TEST(Random, OpenEndedPercentRerolls) {
    struct Case {
        std::vector<std::int32_t> draws;
        bool rerolls;
        std::int32_t result;
        std::size_t used;
    };
    const Case cases[] = {
        {{98, 97, 12}, true, 207, 3},
        {{40, 99}, true, 40, 1},
        {{96, 0}, true, 96, 2},
        {{100, 100, 95}, true, 295, 3},
        {{98, 97}, false, 98, 1},
        {{101 + 98, 101 * 5 + 12}, true, 110, 2},  // draws are taken modulo 101
        {{16777215}, true, 16777215 % 101, 1},
    };
    for (const auto& c : cases) {
        std::size_t next = 0;
        const std::int32_t r = drav::rollOpenEndedPercentWith(c.rerolls, [&] { return c.draws.at(next++); });
        EXPECT_EQ(r, c.result) << "first draw " << c.draws[0];
        EXPECT_EQ(next, c.used) << "first draw " << c.draws[0];
    }
}

TEST(Random, SharedGeneratorCanBeInstalled) {
    Random own(5);
    Random& before = drav::sharedRandom();
    drav::setSharedRandom(&own);
    EXPECT_EQ(&drav::sharedRandom(), &own);
    drav::setSharedRandom(nullptr);
    EXPECT_EQ(&drav::sharedRandom(), &before);
}

// A fixed seed makes every generator seeded "from the system" repeat: the seeds
// themselves and default-made generators; clearing it brings back fresh seeds.
TEST(Random, AFixedSeedRepeatsEverySystemSeed) {
    const auto run = [] {
        drav::fixRandomSeeds(1234u);
        std::vector<std::uint32_t> out{drav::makeRandomSeed(), drav::makeRandomSeed()};
        Random r;
        out.push_back(std::uint32_t(r.drawInt24()));
        return out;
    };
    const auto first = run();
    EXPECT_EQ(run(), first);
    EXPECT_NE(first[0], first[1]);
    drav::fixRandomSeeds(std::nullopt);
    // Two fresh seeds from the device: equal only by a 1 in 2^32 chance, three times.
    bool allEqual = true;
    for (int i = 0; i < 3; ++i) allEqual = allEqual && drav::makeRandomSeed() == drav::makeRandomSeed();
    EXPECT_FALSE(allEqual);
}

// Drawn effects have a generator of their own: their frame-by-frame draws move neither
// the rules' generator nor the seeds a replayed game hands out, and with a fixed seed
// they repeat too.
TEST(Random, EffectsDrawApartFromTheRulesAndRepeatWithAFixedSeed) {
    EXPECT_NE(&drav::effectsRandom(), &drav::sharedRandom());
    const auto run = [](int effectDraws) {
        drav::fixRandomSeeds(77u);
        Random rules(3u);
        std::vector<std::uint32_t> out;
        for (int i = 0; i < effectDraws; ++i) drav::effectsRandom().drawUnit();
        Random particles(drav::effectsSeed());  // a particle system's own generator
        out.push_back(drav::makeRandomSeed());
        out.push_back(std::uint32_t(rules.drawInt24()));
        out.push_back(std::uint32_t(drav::sharedRandom().drawInt24()));
        out.push_back(std::uint32_t(particles.drawInt24()));
        return out;
    };
    drav::sharedRandom().seed(9u);
    const auto none = run(0);
    drav::sharedRandom().seed(9u);
    const auto many = run(500);
    drav::sharedRandom().seed(9u);
    EXPECT_EQ(run(0), none);  // the effects repeat with the seed
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(many[i], none[i]) << i;
    EXPECT_NE(many[3], none[3]);  // while the effects themselves did draw
    drav::fixRandomSeeds(std::nullopt);
}

// In a fresh process the effects' generator may be the first one asked for.
TEST(Random, TheEffectsGeneratorCanBeTheFirstAskedFor) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            // A deadlock in the draw ends the child instead of hanging the run. The
            // alarm guards the draw alone: the child then leaves at once, without the
            // exit handlers, where a sanitizer build's leak check scans the whole
            // process and can take seconds on a busy machine.
            alarm(60);
            drav::effectsRandom().drawUnit();
            alarm(0);
            _exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(Random, TheSeedFromTheEnvironmentIsAWholeNumberOrNothing) {
    const char* old = std::getenv("DRAV_SEED");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    const struct {
        const char* text;
        std::optional<std::uint32_t> seed;
    } cases[] = {{"0", 0u},        {"42", 42u},   {"4294967295", 4294967295u}, {"4294967296", std::nullopt},
                 {"-1", std::nullopt}, {"12x", std::nullopt}, {"", std::nullopt}, {" 7", std::nullopt}};
    for (const auto& c : cases) {
        ::setenv("DRAV_SEED", c.text, 1);
        EXPECT_EQ(drav::fixedSeedFromEnvironment(), c.seed) << "DRAV_SEED=\"" << c.text << '"';
    }
    ::unsetenv("DRAV_SEED");
    EXPECT_EQ(drav::fixedSeedFromEnvironment(), std::nullopt);
    if (saved) ::setenv("DRAV_SEED", saved->c_str(), 1);
}

TEST(PerlinNoise, SameSeedSameTableAndNoise) {
    drav::PerlinNoise a(2024), b(2024), c(2025);
    EXPECT_EQ(a.permutation(), b.permutation());
    EXPECT_NE(a.permutation(), c.permutation());
    const auto& p = a.permutation();
    std::vector<std::int32_t> firstHalf(p.begin(), p.begin() + 256);
    std::sort(firstHalf.begin(), firstHalf.end());
    for (std::int32_t i = 0; i < 256; ++i) {
        EXPECT_EQ(firstHalf[std::size_t(i)], i);  // a permutation of 0..255
        EXPECT_EQ(p[std::size_t(256 + i)], p[std::size_t(i)]);
    }
    std::vector<double> runA, runB;
    for (int i = 0; i < 100; ++i) {
        const double x = i * 0.37 - 20.0, y = i * 0.11 + 3.0;
        runA.push_back(a.noise(x, y, 0.5));
        runA.push_back(a.fractal(x, y));
        runB.push_back(b.noise(x, y, 0.5));
        runB.push_back(b.fractal(x, y));
        EXPECT_LE(std::fabs(runA[runA.size() - 2]), 1.5);
    }
    EXPECT_EQ(runA, runB);
}

TEST(PerlinNoise, ZeroAtIntegerCoordinatesAndForBadInput) {
    drav::PerlinNoise n(3);
    const double points[][3] = {{0, 0, 0}, {1, 2, 3}, {-5, 7, 0}, {255, 256, -257}, {1e12, -1e12, 4}};
    for (const auto& p : points) EXPECT_EQ(n.noise(p[0], p[1], p[2]), 0.0) << p[0] << "," << p[1] << "," << p[2];
    EXPECT_EQ(n.noise(std::numeric_limits<double>::infinity(), 0.5, 0.5), 0.0);
    EXPECT_EQ(n.noise(std::numeric_limits<double>::quiet_NaN(), 0.5, 0.5), 0.0);
    EXPECT_NE(n.noise(0.5, 0.25, 0.75), 0.0);
}

}  // namespace
