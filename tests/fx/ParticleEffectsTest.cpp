// Effect files: reading the JSON format, the Lua expressions and curves, the
// expression and file caches, the random-point functions, and the shipped effects.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>

#include <nlohmann/json.hpp>

#include "FakeCanvas.h"
#include "core/Datapack.h"
#include "core/JsonRead.h"
#include "core/PackWriter.h"
#include "fx/ParticleEffects.h"
#include "render/SpriteIndex.h"
#include "script/CoreTypes.h"
#include "support/TempDir.h"

namespace drav::fx {
namespace {

// A host script with a few curves and counters the tests look at.
const char* const kTestScript = R"J(
evaluations = 0
function countedHalf()
    evaluations = evaluations + 1
    return function(age, lifetime) return 0.5 end
end
function linearAlpha(age, lifetime) return age / lifetime end
function redToBlue(age) return Color.new(1 - age, 0, age, 1) end
function quarterTurn(age) return 1.5 end
function double(age) return vec2.new(2, 3) end
positionRuns = 0
function countedPosition()
    positionRuns = positionRuns + 1
    return vec2.new(positionRuns, 0)
end
)J";

class ParticleEffectsTest : public ::testing::Test {
protected:
    // Every test starts with a pack holding the host script and sprite sheet; TearDown drops the
    // global pack so no later test inherits it.
    void SetUp() override { usePack({}); }
    void TearDown() override { setGamePack(nullptr); }

    // Installs a game pack holding the test script, a small sprite sheet and the given
    // files, and a sprite index over it: "Sheet/Spark", "Sheet/A" and "Sheet/B" on
    // texture 1, the animation "Twinkle" (A, B).
    void usePack(std::map<std::string, std::string> files, bool withScript = true) {
        // emplace does not overwrite, so a caller's own "ParticleFX/PS.lua" takes precedence over
        // kTestScript.
        if (withScript) files.emplace("ParticleFX/PS.lua", kTestScript);
        files.emplace("GeneratedSpriteSheets/Sheet.json", R"J({
            "Spark": {"frame": {"x": 10, "y": 20, "width": 3, "height": 3}},
            "A": {"frame": {"x": 0, "y": 0, "width": 2, "height": 2}},
            "B": {"frame": {"x": 2, "y": 0, "width": 2, "height": 2}}})J");
        PackWriter w;
        for (const auto& [name, bytes] : files) w.add(name, bytes);
        // Each call writes to a new file name in the temporary directory, so a pack file written
        // earlier is never rewritten.
        const std::string path = dir.file("fx" + std::to_string(++packs) + ".dat");
        w.writeTo(path);
        auto pack = std::make_shared<Datapack>(std::vector<std::string>{path});
        setGamePack(pack);
        sprites = std::make_unique<SpriteIndex>(nullptr, pack);
        // The sheet's frames come from the JSON of the same base name, and the sprite records
        // checked below carry texture index 1.
        sprites->addTexture(crc32OfString("GeneratedSpriteSheets/Sheet.png"));
        sprites->loadAnimations(drav::parseJson(R"J([{"Id": "Twinkle", "Sprites": ["Sheet/A", "Sheet/B"]}])J"));
    }

    lua_State* L(ParticleSystem& s) { return s.context().lua->get(); }
    // lua_tonumber gives 0 for a nil or non-numeric global; the pop keeps the Lua stack balanced
    // across calls.
    double globalNumber(ParticleSystem& s, const char* name) {
        lua_getglobal(L(s), name);
        const double v = lua_tonumber(L(s), -1);
        lua_pop(L(s), 1);
        return v;
    }

    drav::test::TempDir dir;
    int packs = 0;
    std::unique_ptr<SpriteIndex> sprites;
};

TEST_F(ParticleEffectsTest, FileEmitterRateAndCountAtQuarterSecondFrames) {
    // With four frames of 0.25 s, a rate of 4 per second over a 1 s lifetime yields one particle
    // per frame. FixedEmitCount 3.9 is held as an integer, 3, and stops emission after three
    // particles. A ParticleLifetime of 10 keeps every particle alive to the end.
    usePack({{"ParticleFX/Four.json", R"J({"EmitRate": 4, "Lifetime": 1, "ParticleLifetime": 10})J"},
              {"ParticleFX/Three.json", R"J({"EmitRate": 4, "Lifetime": 1, "FixedEmitCount": 3.9, "ParticleLifetime": 10})J"}});
    for (const auto& [file, total] : {std::pair{"ParticleFX/Four.json", 4u}, std::pair{"ParticleFX/Three.json", 3u}}) {
        SCOPED_TRACE(file);
        ParticleSystem ps(*sprites);
        ps.loadEffect(file, {0.0f, 0.0f});
        for (int frame = 0; frame < 4; ++frame) {
            EXPECT_EQ(ps.emitters.size(), 1u);
            ps.update(0.25f);
        }
        // After four frames the emitter's 1 s lifetime has run out and it has been removed.
        EXPECT_TRUE(ps.emitters.empty());
        EXPECT_EQ(ps.particles.size(), total);
    }
}

TEST_F(ParticleEffectsTest, ArrayGivesEmittersInFileOrderAllValid) {
    usePack({{"ParticleFX/Three.json",
              R"J([{"EmitRate": 1}, {"EmitRate": 2, "Lifetime": 5}, {"EmitRate": 3, "Lifetime": 7}])J"}});
    ParticleSystem ps(*sprites);
    // loadEffect returns pointers to the new emitters inside ps.emitters, in file order; a missing
    // "Lifetime" means the default, and all emitters start at the given position.
    const auto emitters = ps.loadEffect("ParticleFX/Three.json", {16.0f, 48.0f});
    ASSERT_EQ(emitters.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        // In this fresh system the ids count up from 2.
        EXPECT_EQ(emitters[i]->id, 2 + i);
        EXPECT_EQ(emitters[i]->emitRate, float(i + 1));
        EXPECT_EQ(emitters[i]->position, vec2(16.0f, 48.0f));
        EXPECT_EQ(emitters[i]->delay, 0.0f);
        EXPECT_EQ(emitters[i]->velocity, vec2(0.0f, 0.0f));
        EXPECT_EQ(&ps.emitters[std::size_t(i)], emitters[i]);
    }
    // Adjusting them right away, as spell code does, after more emitters came in.
    ps.loadEffect("ParticleFX/Three.json", {0.0f, 0.0f});
    emitters[0]->velocity = {10.0f, 0.0f};
    ps.update(0.5f);
    // The pointer from the first load still reaches its emitter after three more were added: x
    // moves from 16 by 10 per second over 0.5 s to 21.
    EXPECT_FLOAT_EQ(emitters[0]->position.x, 21.0f);
}

TEST_F(ParticleEffectsTest, ParticleRecordFromTheFile) {
    usePack({{"ParticleFX/Full.json", R"J({
        "ParticleColor": "0x80336699", "ParticleBlendMode": "Add", "ParticleScale": 2.5,
        "ParticleLifetime": 3, "ParticleVelocityDamp": 0.5, "Sprite": "Sheet/Spark",
        "ParticlePosition": "vec2.new(1, 2)", "ParticleVelocity": "vec2.new(-4, 8)"})J"},
             {"ParticleFX/Anim.json", R"J({"Sprite": "Sheet/Spark",
        "SpriteAnimation": {"Name": "Twinkle", "FramesPerSecond": 12, "RandomFrameOffset": true}})J"},
             {"ParticleFX/Defaults.json", "{}"}});
    ParticleSystem ps(*sprites);
    // generator builds one particle from the emitter without advancing the system, so the values
    // read from the file can be checked directly.
    Emitter& full = *ps.loadEffect("ParticleFX/Full.json", {100.0f, 200.0f})[0];
    Particle p = full.generator(full);
    EXPECT_EQ(p.kind, kParticleSprite);
    EXPECT_EQ(p.sprite, (SpriteDef{1, 10, 20, 3, 3}));
    EXPECT_EQ(p.blendMode, kParticleBlendAdditive);
    EXPECT_EQ(p.scale, vec2(2.5f, 2.5f));
    EXPECT_EQ(p.lifetime, 3.0f);
    EXPECT_EQ(p.velocityDamp, 0.5f);
    // The position expression's result is an offset from the emitter: (100, 200) plus (1, 2).
    EXPECT_EQ(p.position, vec2(101.0f, 202.0f));
    EXPECT_EQ(p.velocity, vec2(-4.0f, 8.0f));
    EXPECT_EQ(p.color, 0x80336699u);
    // The curves' updater is the emitter's, shared by all its particles.
    ASSERT_NE(p.sharedUpdater, nullptr);
    // Effects loaded from files use only the emitter's shared updater, never a per-particle one.
    EXPECT_EQ(p.updater, nullptr);
    EXPECT_EQ(full.generator(full).sharedUpdater, p.sharedUpdater);

    Emitter& anim = *ps.loadEffect("ParticleFX/Anim.json", {0.0f, 0.0f})[0];
    Particle a = anim.generator(anim);
    EXPECT_EQ(a.kind, kParticleAnimated);
    EXPECT_EQ(a.sprite, (SpriteDef{1, 10, 20, 3, 3}));  // the starting sprite
    ASSERT_NE(a.animationFrames, nullptr);
    // The animation name resolves through the sprite index to the sheet frames of "Sheet/A" and
    // "Sheet/B", in order.
    EXPECT_EQ(*a.animationFrames, (std::vector<SpriteDef>{{1, 0, 0, 2, 2}, {1, 2, 0, 2, 2}}));
    EXPECT_EQ(a.framesPerSecond, 12.0f);
    EXPECT_TRUE(a.randomFrameOffset);

    Emitter& plain = *ps.loadEffect("ParticleFX/Defaults.json", {5.0f, 6.0f})[0];
    EXPECT_EQ(plain.emitRate, 1.0f);
    EXPECT_EQ(plain.lifetime, 1.0f);
    EXPECT_EQ(plain.fixedEmitCount, 0);
    Particle d = plain.generator(plain);
    // An empty file yields the defaults: no sprite, alpha blending, a damping of 1, opaque white,
    // and the emitter's own position with no velocity.
    EXPECT_EQ(d.kind, kParticleNoSprite);
    EXPECT_EQ(d.blendMode, kParticleBlendAlpha);
    EXPECT_EQ(d.velocityDamp, 1.0f);
    EXPECT_EQ(d.color, 0xFFFFFFFFu);
    EXPECT_EQ(d.position, vec2(5.0f, 6.0f));
    EXPECT_EQ(d.velocity, vec2(0.0f, 0.0f));
}

TEST_F(ParticleEffectsTest, ParticleColorTexts) {
    struct Case {
        const char* text;
        std::optional<Color32> value;
    };
    // An optional "0x" or "0X" prefix is followed by hex digits. Six digits or fewer get an alpha
    // of FF above them, so "ff" becomes 0xFF0000FF, while seven or eight digits are taken as they
    // are. No digits, a non-hex character or more than eight digits give nullopt.
    const Case cases[] = {
        {"0xffffffff", 0xFFFFFFFFu}, {"0x80336699", 0x80336699u}, {"0x336699", 0xFF336699u},
        {"336699", 0xFF336699u},     {"0X00ff00", 0xFF00FF00u},  {"0x1336699", 0x01336699u},
        {"80336699", 0x80336699u},   {"ff", 0xFF0000FFu},        {"", std::nullopt},
        {"0x", std::nullopt},        {"red", std::nullopt},      {"0x123456789", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parseParticleColor(c.text), c.value) << c.text;
}

TEST_F(ParticleEffectsTest, CurvesPlayInOrderThroughTheUpdater) {
    usePack({{"ParticleFX/Curves.json", R"J({"ParticleLifetime": 4, "ParticleColor": "0x40ffffff",
        "ParticleColorOverLifetime": "redToBlue", "ParticleAlphaOverLifetime": "linearAlpha",
        "ParticleRotationOverLifetime": "quarterTurn", "ParticleScaleOverLifetime": "double"})J"},
             {"ParticleFX/Plain.json", R"J({"ParticleLifetime": 4, "ParticleColor": "0x40ffffff"})J"}});
    ParticleSystem ps(*sprites);
    ps.loadEffect("ParticleFX/Curves.json", {0.0f, 0.0f});
    // The first update spawns the particle and runs the curves at age 0; the particle exists only
    // after the spawn.
    ps.update(1.0f);  // spawned, then updated with its age 0
    ps.update(1.0f);  // age 1 in the curves
    ASSERT_EQ(ps.particles.size(), 1u);
    const Particle& p = ps.particles[0];
    // Colour (1 - 1, 0, 1) at age 1; then the alpha curve 1/4 -> 63.
    EXPECT_EQ(p.color, 0x3F0000FFu);
    EXPECT_EQ(p.rotation, 1.5f);
    EXPECT_EQ(p.scale, vec2(2.0f, 3.0f));

    // Without colour or alpha curves the file's alpha is kept.
    ParticleSystem plain(*sprites);
    plain.loadEffect("ParticleFX/Plain.json", {0.0f, 0.0f});
    plain.update(1.0f);
    // Without colour or alpha curves the file's colour is left exactly as given.
    EXPECT_EQ(plain.particles[0].color, 0x40FFFFFFu);
}

TEST_F(ParticleEffectsTest, CurvesRunOncePerDistinctAgeInAFrame) {
    // Eight particles a second for three quarters of a second, in frames of 0.25 s:
    // two are spawned in each of the first three frames, both of one frame with one
    // age. The curve counts its calls.
    usePack({{"ParticleFX/Counted.json", R"J({"EmitRate": 8, "Lifetime": 0.75, "ParticleLifetime": 10,
        "ParticleAlphaOverLifetime": "function(age, lifetime) calls = (calls or 0) + 1 return age / lifetime end"})J"}});
    ParticleSystem ps(*sprites);
    ps.loadEffect("ParticleFX/Counted.json", {0.0f, 0.0f});
    const struct {
        std::size_t particles;
        double calls;  // distinct ages in the frame
    } frames[] = {{2, 1}, {4, 2}, {6, 3}, {6, 3}};
    for (const auto& f : frames) {
        // Zeroing the counter before each update makes every frame's count stand alone.
        lua_pushinteger(L(ps), 0);
        lua_setglobal(L(ps), "calls");
        ps.update(0.25f);
        ASSERT_EQ(ps.particles.size(), f.particles);
        EXPECT_EQ(globalNumber(ps, "calls"), f.calls) << f.particles << " particles";
    }
    // Each particle still has its own age's alpha: in the last frame's curve the first
    // two were 0.75 s old (0.075 x 255 = 19.1), the next two 0.5 s (12.75), the last
    // two 0.25 s (6.4).
    const std::uint32_t alpha[] = {19, 19, 12, 12, 6, 6};
    // The alpha byte is the curve's value times 255 truncated, as 12.75 giving 12 shows.
    for (std::size_t i = 0; i < 6; ++i) EXPECT_EQ(ps.particles[i].color >> 24, alpha[i]) << "particle " << i;
}

TEST_F(ParticleEffectsTest, ColorConversionRoundsAndClamps) {
    // Channels are clamped to [0, 1], scaled by 255 and rounded, then packed with alpha in the top
    // byte. 0.5 gives 127.5, which rounds to 0x80; 0.999 gives 254.7, which rounds to 0xFF; 2
    // clamps to 0xFF and -1 to 0.
    EXPECT_EQ(colorToColor32(Color(1.0f, 0.5f, 0.0f, 1.0f)), 0xFFFF8000u);
    EXPECT_EQ(colorToColor32(Color(2.0f, -1.0f, 0.999f, 0.0f)), 0x00FF00FFu);
}

TEST_F(ParticleEffectsTest, OverLifetimeTextIsEvaluatedOncePerSystem) {
    usePack({{"ParticleFX/Twice.json", R"J([{"ParticleAlphaOverLifetime": "countedHalf()"},
                                          {"ParticleAlphaOverLifetime": "countedHalf()"}])J"}});
    ParticleSystem ps(*sprites);
    ps.loadEffect("ParticleFX/Twice.json", {0.0f, 0.0f});
    ps.loadEffect("ParticleFX/Twice.json", {0.0f, 0.0f});
    // Both emitters, loaded twice over, share one evaluation of the text, cached under the CRC of
    // the text itself.
    EXPECT_EQ(globalNumber(ps, "evaluations"), 1.0);
    EXPECT_EQ(ps.context().expressionCache.size(), 1u);
    EXPECT_EQ(ps.context().expressionCache.count(crc32OfString("countedHalf()")), 1u);
    ps.update(0.5f);
    ps.update(0.5f);
    // The cached curve returns 0.5, and 0.5 × 255 = 127.5 truncates to 127.
    EXPECT_EQ(ps.particles[0].color >> 24, 127u);

    // Each system keeps its own cache and its own state.
    ParticleSystem other(*sprites);
    other.loadEffect("ParticleFX/Twice.json", {0.0f, 0.0f});
    // The second system has its own Lua state, so its evaluation counter starts again and reaches
    // 1.
    EXPECT_EQ(globalNumber(other, "evaluations"), 1.0);
}

TEST_F(ParticleEffectsTest, FileIsParsedOncePerSystem) {
    usePack({{"ParticleFX/A.json", R"J({"EmitRate": 5})J"}});
    ParticleSystem ps(*sprites);
    EXPECT_EQ(ps.loadEffect("ParticleFX/A.json", {0.0f, 0.0f})[0]->emitRate, 5.0f);
    // The packs change under it: the system keeps what it read.
    usePack({{"ParticleFX/A.json", R"J({"EmitRate": 9})J"}});
    // The effect file is cached per system by name, so a pack replaced after the first load does
    // not reach this system.
    EXPECT_EQ(ps.loadEffect("ParticleFX/A.json", {0.0f, 0.0f})[0]->emitRate, 5.0f);
    ParticleSystem fresh(*sprites);
    EXPECT_EQ(fresh.loadEffect("ParticleFX/A.json", {0.0f, 0.0f})[0]->emitRate, 9.0f);
}

TEST_F(ParticleEffectsTest, PositionChunkRunsPerParticleAndFeedsLocalPosition) {
    usePack({{"ParticleFX/Local.json", R"J({"EmitRate": 3, "ParticleLifetime": 10,
        "ParticlePosition": "countedPosition()",
        "ParticleVelocity": "EMIT_LOCAL_POSITION * 10"})J"}});
    ParticleSystem ps(*sprites);
    // A rate of 3 over one 1 s update spawns three particles.
    ps.loadEffect("ParticleFX/Local.json", {100.0f, 0.0f});
    ps.update(1.0f);
    ASSERT_EQ(ps.particles.size(), 3u);
    // The position text runs once per particle, not once per emitter, and its result is bound as
    // EMIT_LOCAL_POSITION before the velocity text runs.
    EXPECT_EQ(globalNumber(ps, "positionRuns"), 3.0);
    for (int i = 0; i < 3; ++i) {
        // Local x = i + 1: spawned at 100 + x, then moved one frame by its velocity.
        const float local = float(i + 1);
        EXPECT_FLOAT_EQ(ps.particles[std::size_t(i)].position.x, 100.0f + local + local * 10.0f) << i;
    }
}

TEST_F(ParticleEffectsTest, MalformedFilesGiveTheErrorNamingTheFile) {
    // The cases cover failed parses and top-level values that are not objects or arrays, along
    // with an array element that is not an object. They also cover a number too large for a float
    // and values of the wrong type, such as a non-boolean RandomFrameOffset or a curve text that
    // is not a function. A sprite or sheet the index doesn't know is rejected too.
    const std::map<std::string, std::string> files = {
        {"ParticleFX/Syntax.json", "{\"EmitRate\": "},
        {"ParticleFX/Number.json", "42"},
        {"ParticleFX/String.json", "\"Fire\""},
        {"ParticleFX/Element.json", "[{\"EmitRate\": 1}, 7]"},
        {"ParticleFX/Rate.json", "{\"EmitRate\": \"fast\"}"},
        {"ParticleFX/Huge.json", "{\"Lifetime\": 1e300}"},
        {"ParticleFX/Colour.json", "{\"ParticleColor\": \"purple\"}"},
        {"ParticleFX/Blend.json", "{\"ParticleBlendMode\": \"Multiply\"}"},
        {"ParticleFX/AnimKind.json", "{\"SpriteAnimation\": 3}"},
        {"ParticleFX/AnimName.json", "{\"SpriteAnimation\": {\"FramesPerSecond\": 3}}"},
        {"ParticleFX/AnimFps.json", "{\"SpriteAnimation\": {\"Name\": \"Twinkle\"}}"},
        {"ParticleFX/AnimUnknown.json", "{\"SpriteAnimation\": {\"Name\": \"Nowhere\", \"FramesPerSecond\": 3}}"},
        {"ParticleFX/Offset.json", "{\"SpriteAnimation\": {\"Name\": \"Twinkle\", \"FramesPerSecond\": 3, "
                                   "\"RandomFrameOffset\": 1}}"},
        {"ParticleFX/NotCurve.json", "{\"ParticleAlphaOverLifetime\": \"42\"}"},
        {"ParticleFX/Sprite.json", "{\"Sprite\": \"Sheet/Nothing\"}"},
        {"ParticleFX/Sheet.json", "{\"Sprite\": \"Nowhere/Spark\"}"},
    };
    usePack(files);
    ParticleSystem ps(*sprites);
    std::vector<std::string> all;
    for (const auto& [name, bytes] : files) all.push_back(name);
    all.push_back("ParticleFX/Missing.json");
    for (const std::string& name : all) {
        // Every malformed file, and one that is not in the pack at all, must throw a
        // std::runtime_error that starts with the fixed prefix and names the file. Catching
        // lua::Error first keeps a Lua error from counting as the expected error.
        try {
            ps.loadEffect(name, {0.0f, 0.0f});
            ADD_FAILURE() << name << " loaded";
        } catch (const lua::Error& e) {
            ADD_FAILURE() << name << ": " << e.what();
        } catch (const std::runtime_error& e) {
            const std::string what = e.what();
            EXPECT_EQ(what.rfind("Invalid particle FX json.", 0), 0u) << what;
            EXPECT_NE(what.find(name), std::string::npos) << what;
        }
    }
    // Nothing half-built was added.
    EXPECT_TRUE(ps.emitters.empty());
}

TEST_F(ParticleEffectsTest, LuaErrorsInTextsNameTheFile) {
    usePack({{"ParticleFX/BadCurve.json", R"J({"ParticleAlphaOverLifetime": "fadeOut("})J"},
             {"ParticleFX/BadPosition.json", R"J({"ParticlePosition": "vec2.new(1,"})J"},
             {"ParticleFX/NotVector.json", R"J({"EmitRate": 10, "ParticleVelocity": "'north'"})J"},
             {"ParticleFX/Throws.json", R"J({"EmitRate": 10, "ParticleAlphaOverLifetime": "error('no curve')"})J"}});
    ParticleSystem ps(*sprites);
    // Syntax errors in Lua texts surface while loading, and so does a curve text that raises,
    // since curve texts are evaluated at load; each message must name the effect file.
    for (const char* name : {"ParticleFX/BadCurve.json", "ParticleFX/BadPosition.json", "ParticleFX/Throws.json"}) {
        try {
            ps.loadEffect(name, {0.0f, 0.0f});
            ADD_FAILURE() << name << " loaded";
        } catch (const lua::Error& e) {
            EXPECT_NE(std::string(e.what()).find(name), std::string::npos) << e.what();
        }
    }
    // A velocity that is not a vec2 fails when a particle is made, as a script error.
    ps.loadEffect("ParticleFX/NotVector.json", {0.0f, 0.0f});
    // The velocity text is only run when a particle is spawned, so this file loads and the wrong
    // result type shows up in update.
    EXPECT_THROW(ps.update(0.5f), lua::Error);
}

TEST_F(ParticleEffectsTest, CurveResultsOfTheWrongTypeAreScriptErrors) {
    // Each curve's result is checked for its own type: a vec2 is no Color, a Color
    // no vec2, and a number neither.
    const struct {
        const char* key;
        const char* curve;
        const char* says;
    } cases[] = {
        {"ParticleColorOverLifetime", "function() return vec2.new(1, 1) end", "colour curve: Color expected, got userdata"},
        {"ParticleColorOverLifetime", "function() return 1 end", "colour curve: Color expected, got number"},
        {"ParticleScaleOverLifetime", "function() return Color.new(1, 1, 1, 1) end", "scale curve: vec2 expected, got userdata"},
        {"ParticleScaleOverLifetime", "function() return nil end", "scale curve: vec2 expected, got nil"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.curve);
        // Each case gets a new pack and a new system, so the file cache of an earlier case cannot
        // hand back the previous curve.
        usePack({{"ParticleFX/Wrong.json", nlohmann::json{{"EmitRate", 10}, {c.key, c.curve}}.dump()}});
        ParticleSystem ps(*sprites);
        ps.loadEffect("ParticleFX/Wrong.json", {0.0f, 0.0f});
        try {
            ps.update(0.5f);
            ADD_FAILURE() << "no error";
        } catch (const lua::Error& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
    // The right types pass.
    usePack({{"ParticleFX/Right.json", R"J({"EmitRate": 10,
        "ParticleColorOverLifetime": "function() return Color.new(0, 1, 0, 1) end",
        "ParticleScaleOverLifetime": "function(age) return vec2.new(2, 3) end"})J"}});
    ParticleSystem ps(*sprites);
    ps.loadEffect("ParticleFX/Right.json", {0.0f, 0.0f});
    ps.update(0.5f);
    // The second update runs the curves on the particle spawned by the first, so the checks below
    // see the curves' results.
    ps.update(0.1f);
    ASSERT_FALSE(ps.particles.empty());
    EXPECT_EQ(ps.particles[0].color, 0xFF00FF00u);
    EXPECT_EQ(ps.particles[0].scale, vec2(2.0f, 3.0f));
}

TEST_F(ParticleEffectsTest, HostScriptErrorsNameTheScriptAndMissingScriptIsEmpty) {
    usePack({{"ParticleFX/PS.lua", "function broken("}}, false);
    try {
        // A syntax error in the host script fails construction, and the message names the script
        // file.
        ParticleSystem ps(*sprites);
        ADD_FAILURE() << "constructed";
    } catch (const lua::Error& e) {
        EXPECT_NE(std::string(e.what()).find("ParticleFX/PS.lua"), std::string::npos) << e.what();
    }
    usePack({}, false);
    ParticleSystem ps(*sprites);
    lua_getglobal(L(ps), "randomOnCircle");
    // With no host script in the pack, the system still constructs, and the random-point helpers
    // come from the system itself rather than the script.
    EXPECT_EQ(lua_type(L(ps), -1), LUA_TFUNCTION);
    lua_pop(L(ps), 1);
}

TEST_F(ParticleEffectsTest, RandomPointFunctions) {
    ParticleSystem ps(*sprites);
    lua::State& state = *ps.context().lua;
    // randomOnCircle(r) lies on the circle of radius r around the origin, and
    // randomInsideRect(size) stays within half the size either way of the origin.
    // randomInsideSphere stays within its radius of the given centre, and randomGaussian2D with
    // spread 0 returns the mean exactly. Vectors may be given as vec2, an array {x, y} or a table
    // with x and y, and the tolerances 1e-3 and 9.0001 allow for float rounding.
    state.run(R"J(
        ok = true
        for i = 1, 200 do
            local c = randomOnCircle(5)
            if math.abs(math.sqrt(c.x * c.x + c.y * c.y) - 5) > 1e-3 then ok = false end
            local r = randomInsideRect(vec2.new(10, 4))
            if r.x < -5 or r.x > 5 or r.y < -2 or r.y > 2 then ok = false end
            local t = randomInsideRect({10, 4})
            if t.x < -5 or t.x > 5 or t.y < -2 or t.y > 2 then ok = false end
            local s = randomInsideSphere({x = 100, y = 50}, 3)
            local dx, dy = s.x - 100, s.y - 50
            if dx * dx + dy * dy > 9.0001 then ok = false end
            local g = randomGaussian2D(vec2.new(7, 8), 0)
            if g.x ~= 7 or g.y ~= 8 then ok = false end
        end
        spread = randomGaussian2D({1, 1}, 10)
    )J");
    lua_getglobal(state.get(), "ok");
    EXPECT_TRUE(lua_toboolean(state.get(), -1));
    lua_pop(state.get(), 1);
    // A wrong argument is a script error, not a crash.
    EXPECT_THROW(state.run("randomInsideRect('wide')"), lua::Error);
}

// An effect's script may roll Lua's dice: in the particle host they are the effects'
// own, with Lua's ranges, and the C library's generator that the rules draw from does
// not move (a reseed there cannot reach the rules either).
TEST_F(ParticleEffectsTest, MathRandomInEffectsLeavesTheRulesGeneratorAlone) {
    ParticleSystem ps(*sprites);
    std::srand(17);
    const int expected = std::rand();
    // Reseeding with 17 means that the next std::rand must repeat the value just recorded, unless
    // the Lua code drew from or reseeded the C generator in between.
    std::srand(17);
    ps.context().lua->run(R"J(
        ok = true
        math.randomseed(3)
        for i = 1, 300 do
            local u, d, r = math.random(), math.random(6), math.random(-2, 2)
            if u < 0 or u >= 1 or d < 1 or d > 6 or r < -2 or r > 2 or math.type(d) ~= "integer" then ok = false end
        end
        math.randomseed(3)
        first = math.random(1000000)
    )J");
    EXPECT_EQ(std::rand(), expected);
    lua_getglobal(L(ps), "ok");
    EXPECT_TRUE(lua_toboolean(L(ps), -1));
    lua_pop(L(ps), 1);
    // math.randomseed(3) reproduces the same draw, so the Lua generator is seedable on its own.
    ps.context().lua->run("math.randomseed(3) again = math.random(1000000)");
    EXPECT_EQ(globalNumber(ps, "again"), globalNumber(ps, "first"));
    // An empty interval such as (5, 1) is a script error.
    EXPECT_THROW(ps.context().lua->run("math.random(5, 1)"), lua::Error);
}

// Every effect we ship loads with the shipped host script and runs for a while.
TEST_F(ParticleEffectsTest, ShippedEffectsLoadAndRun) {
    const std::filesystem::path folder = std::filesystem::path(DRAV_SOURCE_DIR) / "content" / "ParticleFX";
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        files["ParticleFX/" + entry.path().filename().string()] =
            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    ASSERT_TRUE(files.count("ParticleFX/PS.lua"));
    for (const char* name : {"TorchFlame.json", "PoisonCloud.json", "MenuSparks.json"})
        EXPECT_TRUE(files.count(std::string("ParticleFX/") + name)) << name;
    // The particle sheet with the frames our effects use, as the art generator names them.
    files["GeneratedSpriteSheets/Particles1.json"] = R"J({
        "WhiteLight8x8": {"frame": {"x": 0, "y": 0, "width": 8, "height": 8}},
        "WhiteLight4x4": {"frame": {"x": 8, "y": 0, "width": 4, "height": 4}},
        "WhiteLight3x3": {"frame": {"x": 12, "y": 0, "width": 3, "height": 3}},
        "Sparkle5x5": {"frame": {"x": 15, "y": 0, "width": 5, "height": 5}}})J";
    // withScript is false, so the shipped PS.lua read from disk is the host script, not
    // kTestScript.
    usePack(files, false);
    // The particle sheet is registered as a second texture; its index is what every draw below
    // must use.
    const std::uint32_t sheet = sprites->addTexture(crc32OfString("GeneratedSpriteSheets/Particles1.png"));

    for (const auto& [name, bytes] : files) {
        // The prefix test runs first, so every name reaching substr is at least 11 characters
        // long. This skips PS.lua and keeps only the .json effects.
        if (name.rfind("ParticleFX/", 0) != 0 || name.substr(name.size() - 5) != ".json") continue;
        SCOPED_TRACE(name);
        ParticleSystem ps(*sprites);
        ASSERT_NO_THROW(ps.loadEffect(name, {160.0f, 120.0f}));
        std::size_t most = 0;
        // 120 frames of 1/60 s make 2 seconds of running time; most keeps the largest particle
        // count seen, so an effect that emits nothing fails.
        for (int frame = 0; frame < 120; ++frame) {
            ASSERT_NO_THROW(ps.update(1.0f / 60.0f));
            most = std::max(most, ps.particles.size());
        }
        EXPECT_GT(most, 0u);
        drav::fx::test::FakeCanvas canvas;
        ps.render(canvas, {0.0f, 0.0f});
        // Every draw the system issued must sample the particle sheet's texture.
        for (const auto& d : canvas.draws) EXPECT_EQ(d.sprite.textureIndex, sheet);
    }
}

}  // namespace
}  // namespace drav::fx
