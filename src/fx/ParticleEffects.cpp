/*
 * Turns JSON effect files into particle emitters whose behaviour is written in Lua. buildEmitter
 * reads one emitter object, compiles its position and velocity expressions, and gives every
 * particle of the emitter one shared LuaParticleUpdater that applies its colour, alpha, rotation
 * and scale curves. loadEffect caches each parsed document by path and adds emitters only after
 * all of them have built. initLua has to run first, because every expression and curve table lives
 * in the Lua state it creates; it also points math.random at the effects' generator. Curve results
 * are memoised for each frame by (age, lifetime), so each distinct pair calls into Lua once.
 */
#include "fx/ParticleEffects.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/Datapack.h"
#include "core/EffectsRandom.h"
#include "core/JsonRead.h"
#include "render/SpriteIndex.h"
#include "script/CoreTypes.h"
#include "script/ScriptHost.h"

namespace drav::fx {

namespace {

constexpr const char* kHostScript = "ParticleFX/PS.lua";
constexpr const char* kInvalid = "Invalid particle FX json.";

// Every load error ends here, so each message starts with the same fixed text and then names the
// file, or "emitter object", and the key at fault.
[[noreturn]] void invalid(const std::string& source, const std::string& detail) {
    throw std::runtime_error(std::string(kInvalid) + " " + source + ": " + detail);
}

// ---- reading emitter objects (a key of the wrong kind is an error, not a default)

float number(const nlohmann::json& o, const char* key, float def, const std::string& source) {
    // An absent key gives the default, but a key that is present with the wrong JSON type throws.
    // So "EmitRate": "5" is an error rather than 1.
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_number()) invalid(source, std::string("\"") + key + "\" must be a number");
    const double v = it->get<double>();
    // Anything beyond 3.0e38 is rejected so that the narrowing to float stays finite. Together
    // with the isfinite test, no NaN or infinity ever reaches an emitter field.
    if (!std::isfinite(v) || std::fabs(v) > 3.0e38) invalid(source, std::string("\"") + key + "\" is out of range");
    return float(v);
}

std::string text(const nlohmann::json& o, const char* key, const std::string& def, const std::string& source) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_string()) invalid(source, std::string("\"") + key + "\" must be a string");
    return it->get<std::string>();
}

bool flag(const nlohmann::json& o, const char* key, bool def, const std::string& source) {
    auto it = o.find(key);
    if (it == o.end()) return def;
    if (!it->is_boolean()) invalid(source, std::string("\"") + key + "\" must be true or false");
    return it->get<bool>();
}

// Clamps to the int32 range and otherwise truncates toward zero: 2.9 gives 2, -2.9 gives -2, 1e12
// gives 2147483647. number() has already rejected NaN, so no input reaches the cast without a
// defined result.
std::int32_t truncatedCount(float v) {
    if (v >= 2147483647.0f) return 2147483647;
    if (v <= -2147483648.0f) return -2147483647 - 1;
    return std::int32_t(v);
}

// ---- Lua helpers

lua_State* stateOf(ParticleContext& context) { return context.lua->get(); }

// Compiles "return " .. text into a function without running it.
lua::Function compileExpression(lua_State* L, const std::string& text, const std::string& chunkName) {
    // The guard restores the stack on return, so the loaded chunk is popped only after
    // lua::Function has taken its own reference at -1. A syntax error in the text throws from
    // loadText. The '=' prefix makes Lua show the chunk name verbatim in messages.
    lua::detail::StackGuard guard(L);
    const std::string chunk = "return " + text;
    lua::detail::loadText(L, chunk.data(), chunk.size(), ("=" + chunkName).c_str());
    return lua::Function(L, -1);
}

// A point argument of a random-point function: a vec2, or a table with x and y, or
// with the elements 1 and 2.
vec2 pointArgument(lua_State* L, int index, const char* function) {
    // A vec2 userdata is taken first. Next comes a table with a non-nil x; its y is then read, and
    // a missing or non-numeric field becomes 0 through lua_tonumber. Any other table is read as
    // the array {x, y}, for example {3, 4}.
    if (const vec2* v = lua::Value<vec2>::pointer(L, index)) return *v;
    if (lua_type(L, index) == LUA_TTABLE) {
        lua::detail::ensureStack(L, 2);
        lua_getfield(L, index, "x");
        if (!lua_isnil(L, -1)) {
            lua_getfield(L, index, "y");
            const vec2 p(float(lua_tonumber(L, -2)), float(lua_tonumber(L, -1)));
            lua_pop(L, 2);
            return p;
        }
        // x was nil, so only that one value is popped before falling back to the array elements.
        lua_pop(L, 1);
        lua_rawgeti(L, index, 1);
        lua_rawgeti(L, index, 2);
        const vec2 p(float(lua_tonumber(L, -2)), float(lua_tonumber(L, -1)));
        lua_pop(L, 2);
        return p;
    }
    // Numbers, strings and nil all end here, with the argument's index and the function's name in
    // the message.
    throw std::runtime_error(std::string("bad argument #") + std::to_string(index) + " to '" + function +
                             "' (vec2 or table expected, got " + luaL_typename(L, index) + ")");
}

float numberArgument(lua_State* L, int index) { return float(lua_tonumber(L, index)); }

// These are installed as globals of the particle host, so any effect expression or PS.lua function
// can call them.
void registerRandomPointFunctions(lua_State* L, Random& random) {
    Random* r = &random;
    // The system's own generator serves every draw except randomInsideRect's, which
    // uses the effects' generator (effectsRandom()); neither is ever the rules'.
    lua::setGlobal(L, "randomGaussian2D", [r](lua_State* S) {
        const vec2 centre = pointArgument(S, 1, "randomGaussian2D");
        const float sigma = numberArgument(S, 2);
        const float x = float(r->normal());
        const float y = float(r->normal());
        // For example, centre (10, 10) with sigma 2 spreads points around that centre, with about
        // two thirds of them falling within 2 pixels on each axis.
        return vec2(centre.x + sigma * x, centre.y + sigma * y);
    });
    lua::setGlobal(L, "randomInsideRect", [](lua_State* S) {
        const vec2 size = pointArgument(S, 1, "randomInsideRect");
        Random& effects = effectsRandom();
        const float x = effects.uniformReal(0.0f, size.x);
        const float y = effects.uniformReal(0.0f, size.y);
        // Draws uniformly over a rectangle of the given size centred on the origin. Size (10, 4)
        // gives x in [-5, 5] and y in [-2, 2].
        return vec2(x - size.x / 2.0f, y - size.y / 2.0f);
    });
    lua::setGlobal(L, "randomOnCircle", [r](lua_State* S) {
        const float radius = numberArgument(S, 1);
        vec2 d;
        do {
            const float angle = float(r->drawUnit()) * 6.28318f;
            const float distance = float(r->drawUnit());
            d = vec2(std::cos(angle) * distance, std::sin(angle) * distance);
        } while (d.x * d.x + d.y * d.y < 0.001f);
        const float length = std::sqrt(d.x * d.x + d.y * d.y);
        return vec2(d.x / length * radius, d.y / length * radius);
    });
    lua::setGlobal(L, "randomInsideSphere", [r](lua_State* S) {
        const vec2 centre = pointArgument(S, 1, "randomInsideSphere");
        const float radius = numberArgument(S, 2);
        // The point is at a random angle and a random distance up to radius from the centre.
        // Radius 0 therefore always returns the centre.
        const float a = float(r->drawUnit()) * 6.28318f;
        const float distance = float(r->drawUnit()) * radius;
        return vec2(centre.x + std::cos(a) * distance, centre.y + std::sin(a) * distance);
    });
}

// Lua's math.random and math.randomseed work on the C library's generator, which the
// rules draw from: in the particle host they work on the effects' generator instead
// (same arguments and results as Lua's own), so an effect file cannot move a rule's roll.
int effectsMathRandom(lua_State* L) {
    const double u = effectsRandom().drawUnit();
    // Both bounds start at 1, so math.random(6) keeps low = 1 and sets up = 6. With u = 0.5 that
    // gives int(0.5 * 6) + 1 = 4.
    lua_Integer low = 1, up = 1;
    switch (lua_gettop(L)) {
        case 0: lua_pushnumber(L, lua_Number(u)); return 1;
        case 1: up = luaL_checkinteger(L, 1); break;
        case 2:
            low = luaL_checkinteger(L, 1);
            up = luaL_checkinteger(L, 2);
            break;
        default: return luaL_error(L, "wrong number of arguments");
    }
    luaL_argcheck(L, low <= up, 1, "interval is empty");
    // The interval is rejected when up - low + 1 would not fit in a Lua integer. Only a negative
    // low can get there.
    luaL_argcheck(L, low >= 0 || up <= LUA_MAXINTEGER + low, 1, "interval too large");
    lua_pushinteger(L, lua_Integer(u * (lua_Number(up) - lua_Number(low) + 1.0)) + low);
    return 1;
}

int effectsMathRandomSeed(lua_State* L) {
    // The argument is truncated to an integer and then to 32 bits before seeding, so 3.7 seeds
    // with 3.
    effectsRandom().seed(std::uint32_t(lua_Integer(luaL_checknumber(L, 1))));
    return 0;
}

int gcStep(lua_State* L) {
    lua_gc(L, LUA_GCSTEP, 1);
    return 0;
}

// True for a value that can be called: a function, or a value whose metatable has
// __call.
bool callable(const lua::Object& value) {
    // A plain function is the common case and needs no stack work. Anything else is callable only
    // through a metatable whose __call field is a function.
    if (value.type() == LUA_TFUNCTION) return true;
    lua_State* L = value.state();
    if (!L) return false;
    lua::detail::StackGuard guard(L);
    lua::detail::ensureStack(L, 2);
    value.push(L);
    // No metatable means the value cannot be called. The guard pops whatever was pushed on every
    // return path.
    if (!lua_getmetatable(L, -1)) return false;
    return lua_getfield(L, -1, "__call") == LUA_TFUNCTION;
}

}  // namespace

// ---------------------------------------------------------------------------------

std::optional<Color32> parseParticleColor(const std::string& t) {
    std::size_t start = 0;
    const bool prefix = t.size() >= 2 && t[0] == '0' && (t[1] == 'x' || t[1] == 'X');
    if (prefix) start = 2;
    const std::size_t digits = t.size() - start;
    // Empty strings, a bare "0x" and strings of more than eight digits are all refused before any
    // digit is read.
    if (digits == 0 || digits > 8) return std::nullopt;
    Color32 v = 0;
    for (std::size_t i = start; i < t.size(); ++i) {
        const char c = t[i];
        Color32 d;
        if (c >= '0' && c <= '9')
            d = Color32(c - '0');
        else if (c >= 'a' && c <= 'f')
            d = Color32(c - 'a' + 10);
        else if (c >= 'A' && c <= 'F')
            d = Color32(c - 'A' + 10);
        else
            return std::nullopt;
        v = (v << 4) | d;
    }
    // Short forms get an opaque alpha. "ffffff" and "0xff0000" become 0xFFFFFFFF and 0xFFFF0000,
    // and "0xfff" becomes 0xFF000FFF. Eight digits, such as "0x80ffffff", keep their own alpha
    // 0x80. Seven unprefixed digits are taken as they stand.
    if (t.size() < 7 || (prefix && digits == 6)) v |= 0xFF000000u;
    return v;
}

Color32 colorToColor32(const Color& c) {
    // Rounds to the nearest step: 0.5 gives 128. Negative values and NaN give 0, and anything from
    // 1.0 up gives 255.
    auto channel = [](float f) -> Color32 {
        const float v = f * 255.0f + 0.5f;
        if (!(v > 0.0f)) return 0;
        if (v >= 255.0f) return 255;
        return Color32(v);
    };
    return channel(c.a) << 24 | channel(c.r) << 16 | channel(c.g) << 8 | channel(c.b);
}

namespace {

// Runs the curves on the inputs [first, first + count) of an updater's frame: 1 = the
// curve table, 2 = the inputs (LuaParticleUpdater::Input), 3 = the results
// (LuaParticleUpdater::Result), 4 = first, 5 = count. Each curve is looked up once
// (slots 6 to 9, nil when absent). Only the raw API here (a Lua error must not pass
// C++ objects that need destroying).
int runCurves(lua_State* L) {
    const auto* inputs = static_cast<const LuaParticleUpdater::Input*>(lua_touserdata(L, 2));
    auto* results = static_cast<LuaParticleUpdater::Result*>(lua_touserdata(L, 3));
    const lua_Integer first = lua_tointeger(L, 4);
    const lua_Integer count = lua_tointeger(L, 5);
    lua_rawgeti(L, 1, ParticleCurves::kColor);     // 6
    lua_rawgeti(L, 1, ParticleCurves::kAlpha);     // 7
    lua_rawgeti(L, 1, ParticleCurves::kRotation);  // 8
    lua_rawgeti(L, 1, ParticleCurves::kScale);     // 9
    const bool color = !lua_isnil(L, 6), alpha = !lua_isnil(L, 7), rotation = !lua_isnil(L, 8),
               scale = !lua_isnil(L, 9);
    // The metatables of Color (10) and vec2 (11), fetched once: a result is checked
    // by comparing its metatable with them.
    lua_rawgetp(L, LUA_REGISTRYINDEX, &lua::detail::usertypeKey<Color>);  // 10
    lua_rawgetp(L, LUA_REGISTRYINDEX, &lua::detail::usertypeKey<vec2>);   // 11
    // After each curve call the stack is cut back to this height, so a long batch never grows the
    // stack.
    constexpr int kTop = 11;
    // The value on top as a T when its metatable is the one at `metatable`.
    const auto resultAs = [L]<class T>(int metatable, T*) -> T* {
        // This pops only the metatable it fetched. The checked value stays on top for the error
        // message or for reading.
        if (lua_type(L, -1) != LUA_TUSERDATA || !lua_getmetatable(L, -1)) return nullptr;
        const bool same = lua_rawequal(L, -1, metatable) != 0;
        lua_pop(L, 1);
        return same ? static_cast<T*>(lua_touserdata(L, -1)) : nullptr;
    };
    for (lua_Integer i = first; i < first + count; ++i) {
        const LuaParticleUpdater::Input& in = inputs[i];
        LuaParticleUpdater::Result& out = results[i];
        if (color) {
            lua_pushvalue(L, 6);
            lua_pushnumber(L, in.age);
            // This is an unprotected call: a Lua error unwinds to the protectedCallAt in
            // runCurvesOn. That is why this function holds no C++ objects that would need
            // destroying.
            lua_call(L, 1, 1);
            const Color* c = resultAs(10, static_cast<Color*>(nullptr));
            if (!c) return luaL_error(L, "colour curve: Color expected, got %s", luaL_typename(L, -1));
            out.color = colorToColor32(*c);
            lua_settop(L, kTop);
        }
        if (alpha) {
            lua_pushvalue(L, 7);
            lua_pushnumber(L, in.age);
            lua_pushnumber(L, in.lifetime);
            lua_call(L, 2, 1);
            const float a = float(lua_tonumber(L, -1)) * 255.0f;
            // Scales the curve's 0..1 output to a byte. Values at or below 0, and NaN, give 0;
            // values of 1 or more give 255.
            out.alpha = !(a > 0.0f) ? 0u : a >= 255.0f ? 255u : Color32(a);
            lua_settop(L, kTop);
        }
        if (rotation) {
            lua_pushvalue(L, 8);
            lua_pushnumber(L, in.age);
            lua_call(L, 1, 1);
            out.rotation = float(lua_tonumber(L, -1));
            lua_settop(L, kTop);
        }
        if (scale) {
            lua_pushvalue(L, 9);
            lua_pushnumber(L, in.age);
            lua_call(L, 1, 1);
            const vec2* v = resultAs(11, static_cast<vec2*>(nullptr));
            if (!v) return luaL_error(L, "scale curve: vec2 expected, got %s", luaL_typename(L, -1));
            out.scale = *v;
            lua_settop(L, kTop);
        }
    }
    return 0;
}

// Where a (age, lifetime) input goes in the memo's hash table.
std::size_t inputHash(const LuaParticleUpdater::Input& in) {
    // The floats' bits are hashed, so 0.0 and -0.0 land apart. That matches sameInput, which
    // compares bits rather than values.
    std::uint32_t a, l;
    std::memcpy(&a, &in.age, sizeof a);
    std::memcpy(&l, &in.lifetime, sizeof l);
    std::uint64_t h = (std::uint64_t(a) << 32 | l) * 0x9E3779B97F4A7C15ull;
    // Only the high half of the product is kept, and slotFor then masks it down to the table size.
    return std::size_t(h >> 32);
}

bool sameInput(const LuaParticleUpdater::Input& x, const LuaParticleUpdater::Input& y) {
    // Bit for bit: a curve sees exactly the numbers it would have seen.
    return std::memcmp(&x, &y, sizeof x) == 0;
}

}  // namespace

void LuaParticleUpdater::update(Particle& p, float dt) {
    // A single particle is treated as a batch of one, so it shares the same frame memo.
    Particle* one = &p;
    updateBatch(&one, 1, dt);
}

std::uint32_t LuaParticleUpdater::slotFor(const Input& in) {
    std::size_t mask = hash_.size() - 1;
    // Linear probing: a -1 slot ends the search. That is why updateBatch keeps the table at most
    // half full; a full table would never find an empty slot.
    for (std::size_t h = inputHash(in) & mask;; h = (h + 1) & mask) {
        const std::int32_t slot = hash_[h];
        if (slot < 0) {
            // A new input is appended to inputs_, and its index is stored in the table. The
            // returned slot is always an index into inputs_ and results_.
            hash_[h] = std::int32_t(inputs_.size());
            inputs_.push_back(in);
            return std::uint32_t(inputs_.size() - 1);
        }
        if (sameInput(inputs_[std::size_t(slot)], in)) return std::uint32_t(slot);
    }
}

void LuaParticleUpdater::forgetFrame() {
    inputs_.clear();
    evaluated_ = 0;
    std::fill(hash_.begin(), hash_.end(), -1);
}

void LuaParticleUpdater::updateBatch(Particle* const* batch, std::size_t count, float) {
    const ParticleCurves& c = *curves_;
    // Emitters without curves skip the memo entirely but still get their file alpha restored.
    if (!c.any) {
        for (std::size_t i = 0; i < count; ++i) afterCurves(*batch[i]);
        return;
    }
    // A new frame (or another system's frame) starts a new memo: curves are asked
    // again every frame, once for each distinct input.
    if (frame_ != particleFrameSerial()) {
        frame_ = particleFrameSerial();
        forgetFrame();
    }
    // The table at most half full, so that probing stays short.
    if (hash_.size() < 2 * (inputs_.size() + count)) {
        // The table size must be a power of two for the masks to work. For example, with 40 stored
        // inputs and a batch of 30, the size grows 64, 128, 256, which is at least 140.
        std::size_t size = 64;
        while (size < 2 * (inputs_.size() + count)) size *= 2;
        hash_.assign(size, -1);
        // A rebuilt table loses all its entries, so every stored input is placed again at its
        // index. Inputs already evaluated keep their results.
        for (std::size_t k = 0; k < inputs_.size(); ++k) {
            const std::size_t mask = size - 1;
            std::size_t h = inputHash(inputs_[k]) & mask;
            while (hash_[h] >= 0) h = (h + 1) & mask;
            hash_[h] = std::int32_t(k);
        }
    }
    slots_.resize(count);
    for (std::size_t i = 0; i < count; ++i) slots_[i] = slotFor({batch[i]->age, batch[i]->lifetime});
    // Only inputs first seen in this batch are sent to Lua: the range [evaluated_,
    // inputs_.size()).
    if (evaluated_ < inputs_.size()) {
        // The results buffer must be at full size before runCurvesOn hands its raw pointer to Lua.
        results_.resize(inputs_.size());
        try {
            runCurvesOn(evaluated_, inputs_.size() - evaluated_);
        } catch (...) {
            // Nothing half-evaluated stays in the memo.
            frame_ = ~std::uint64_t(0);
            forgetFrame();
            throw;
        }
        evaluated_ = inputs_.size();
    }
    for (std::size_t i = 0; i < count; ++i) {
        Particle& p = *batch[i];
        const Result& r = results_[slots_[i]];
        if (c.hasColor) p.color = r.color;
        // The alpha curve replaces only the top byte, after any colour curve. 0x80FF0000 with an
        // alpha result of 255 becomes 0xFFFF0000.
        if (c.hasAlpha) p.color = (p.color & 0x00FFFFFFu) | r.alpha << 24;
        if (c.hasRotation) p.rotation = r.rotation;
        if (c.hasScale) p.scale = r.scale;
        afterCurves(p);
    }
}

void LuaParticleUpdater::afterCurves(Particle& p) const {
    const ParticleCurves& c = *curves_;
    // Without a colour or alpha curve, the alpha from the emitter's ParticleColor is written back
    // on every update. Any other change to a particle's alpha lasts only until the next update.
    if (!c.hasColor && !c.hasAlpha) p.color = (p.color & 0x00FFFFFFu) | fileAlpha_ << 24;
}

void LuaParticleUpdater::runCurvesOn(std::size_t first, std::size_t count) const {
    const ParticleCurves& c = *curves_;
    lua_State* L = c.table.state();
    // The curve table outlives its Lua state only as a dead reference, so a closed host is
    // reported as a Lua error instead of touching freed state.
    if (!c.table.alive()) throw lua::Error("attempt to use a value of a closed script host");
    lua::detail::StackGuard guard(L);
    lua::detail::ensureStack(L, 8);
    // The message handler sits just below runCurves, which is why the call names guard.top() + 1
    // as the handler's index.
    lua_pushcfunction(L, &lua::detail::messageHandler);
    lua_pushcfunction(L, &runCurves);
    c.table.push(L);
    // Raw pointers into inputs_ and results_ are passed, so neither vector may be resized while
    // the call runs.
    lua_pushlightuserdata(L, const_cast<Input*>(inputs_.data()));
    lua_pushlightuserdata(L, const_cast<Result*>(results_.data()));
    lua_pushinteger(L, lua_Integer(first));
    lua_pushinteger(L, lua_Integer(count));
    lua::detail::protectedCallAt(L, guard.top() + 1, 5, 0);
}

Particle JsonParticleGenerator::operator()(const Emitter& emitter) const {
    Particle p;
    p.kind = kind;
    p.velocityDamp = velocityDamp;
    p.sprite = sprite;
    p.animationFrames = animationFrames;
    p.framesPerSecond = framesPerSecond;
    p.randomFrameOffset = randomFrameOffset;
    p.blendMode = blendMode;
    p.lifetime = lifetime;
    p.scale = {scale, scale};
    // The position expression is called once per particle, and before velocity. That order lets
    // the velocity expression read the EMIT_LOCAL_POSITION set just below.
    const vec2 local = position.call<vec2>();
    if (setsLocalPosition) {
        lua_State* L = position.state();
        lua::detail::StackGuard guard(L);
        lua::detail::ensureStack(L, 3);
        // Stored with rawset into the globals table itself, so any __newindex on the globals is
        // bypassed.
        lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
        lua_pushliteral(L, "EMIT_LOCAL_POSITION");
        lua::Value<vec2>::push(L, local);
        lua_rawset(L, -3);
    }
    // The expression gives an offset, and the particle starts at the emitter's position plus that
    // offset.
    p.position = emitter.position + local;
    p.velocity = velocity.call<vec2>();
    p.color = color;
    p.sharedUpdater = updater;
    return p;
}

// ---------------------------------------------------------------------------------
// The system's Lua side

void ParticleSystem::initLua() {
    ParticleContext& c = *context_;
    c.lua = lua::newHost();
    std::string script;
    // Without a game pack the script text stays empty, and the host runs an empty chunk.
    if (auto pack = gamePack()) script = pack->readText(kHostScript);
    try {
        c.lua->run(script, std::string("@") + kHostScript);
    } catch (const lua::Error& e) {
        throw e.withContext(std::string("while running ") + kHostScript);
    }
    // These are installed after PS.lua has run, so they replace any globals of the same names the
    // script defined.
    registerRandomPointFunctions(c.lua->get(), c.random);
    lua_State* L = c.lua->get();
    lua::detail::StackGuard guard(L);
    lua::detail::ensureStack(L, 2);
    // The math functions are redirected only when math is a table, so a host that removed it is
    // left as it is.
    if (lua_getglobal(L, "math") == LUA_TTABLE) {
        lua_pushcfunction(L, &effectsMathRandom);
        lua_setfield(L, -2, "random");
        lua_pushcfunction(L, &effectsMathRandomSeed);
        lua_setfield(L, -2, "randomseed");
    }
}

void ParticleSystem::afterUpdate() {
    // One small incremental collection step per frame, protected: a finaliser of
    // PS.lua may fail.
    lua_State* L = stateOf(*context_);
    lua::detail::StackGuard guard(L);
    lua::detail::ensureStack(L, 2);
    lua_pushcfunction(L, &lua::detail::messageHandler);
    lua_pushcfunction(L, &gcStep);
    lua::detail::protectedCallAt(L, guard.top() + 1, 0, 0);
}

lua::Object ParticleSystem::overLifetimeValue(const std::string& textValue, const std::string& source) {
    ParticleContext& c = *context_;
    const std::uint32_t key = crc32OfString(textValue);
    auto it = c.expressionCache.find(key);
    // The cache is keyed by the text's CRC-32 but hit only when the stored text matches too, so a
    // colliding text is compiled again rather than served the wrong value.
    if (it != c.expressionCache.end() && it->second.text == textValue) return it->second.value;
    lua_State* L = stateOf(c);
    lua::Function chunk = compileExpression(L, textValue, source);
    lua::Object value;
    {
        lua::detail::StackGuard guard(L);
        lua::detail::ensureStack(L, 2);
        lua_pushcfunction(L, &lua::detail::messageHandler);
        chunk.push(L);
        // The expression runs once here with the handler below it. A Lua error throws out before
        // anything is cached. Its result, usually a function, is then shared by every emitter
        // using the same text.
        lua::detail::protectedCallAt(L, guard.top() + 1, 0, 1);
        value = lua::Object(L, -1);
    }
    // Two texts with one CRC-32 (never seen in practice) keep the first in the cache.
    if (it == c.expressionCache.end()) c.expressionCache.emplace(key, ParticleContext::CachedExpression{textValue, value});
    return value;
}

ParticleSystem::Emitter ParticleSystem::buildEmitter(const nlohmann::json& o, vec2 at, const std::string& source) {
    if (!o.is_object()) invalid(source, "an emitter must be a JSON object");
    Emitter e;
    e.position = at;
    e.emitRate = number(o, "EmitRate", 1.0f, source);
    e.lifetime = number(o, "Lifetime", 1.0f, source);
    // FixedEmitCount is read as a float and truncated, so 2.9 gives 2.
    e.fixedEmitCount = truncatedCount(number(o, "FixedEmitCount", 0.0f, source));

    JsonParticleGenerator g;
    const std::string colorText = text(o, "ParticleColor", "0xffffffff", source);
    const auto color = parseParticleColor(colorText);
    if (!color) invalid(source, "\"ParticleColor\" is not a hexadecimal colour: " + colorText);
    g.color = *color;
    const std::string blend = text(o, "ParticleBlendMode", "Blend", source);
    // Only the exact names are accepted, and the case must match: "add" is an error.
    if (blend == "Blend")
        g.blendMode = kParticleBlendAlpha;
    else if (blend == "Add")
        g.blendMode = kParticleBlendAdditive;
    else
        invalid(source, "\"ParticleBlendMode\" must be \"Blend\" or \"Add\", not \"" + blend + "\"");
    g.scale = number(o, "ParticleScale", 1.0f, source);
    g.lifetime = number(o, "ParticleLifetime", 1.0f, source);
    g.velocityDamp = number(o, "ParticleVelocityDamp", 1.0f, source);

    const std::string spriteName = text(o, "Sprite", "", source);
    if (!spriteName.empty()) {
        try {
            g.sprite = sprites_.sprite(spriteName);
        } catch (const std::runtime_error& e) {
            invalid(source, "\"Sprite\" " + spriteName + ": " + e.what());
        }
        g.kind = kParticleSprite;
    }
    // An animation is read after Sprite, so when both are present the particle kind ends up
    // animated.
    if (auto it = o.find("SpriteAnimation"); it != o.end()) {
        if (!it->is_object()) invalid(source, "\"SpriteAnimation\" must be an object");
        if (!it->contains("Name")) invalid(source, "\"SpriteAnimation\" needs a \"Name\"");
        if (!it->contains("FramesPerSecond")) invalid(source, "\"SpriteAnimation\" needs \"FramesPerSecond\"");
        const std::string name = text(*it, "Name", "", source);
        // Only the CRC-32 of the name is looked up, and an empty frame list counts as a missing
        // animation.
        g.animationFrames = sprites_.animation(crc32OfString(name));
        if (!g.animationFrames || g.animationFrames->empty())
            invalid(source, "no sprite animation is named \"" + name + "\"");
        g.framesPerSecond = number(*it, "FramesPerSecond", 0.0f, source);
        g.randomFrameOffset = flag(*it, "RandomFrameOffset", false, source);
        g.kind = kParticleAnimated;
    }

    lua_State* L = stateOf(*context_);
    auto curves = std::make_shared<ParticleCurves>();
    // Each emitter gets its own curve table, filled at the ParticleCurves slots that runCurves
    // reads.
    curves->table = lua::newTable(L);
    auto curve = [&](const char* key, int slot) {
        const std::string t = text(o, key, "", source);
        if (t.empty()) return false;
        lua::Object value = overLifetimeValue(t, source + " " + key);
        // A curve text that evaluates to nil counts as no curve, the same as an absent key.
        if (value.isNil()) return false;
        if (!callable(value)) invalid(source, std::string("\"") + key + "\" does not give a function: " + t);
        curves->table.rawSet(slot, value);
        curves->any = true;
        return true;
    };
    curves->hasAlpha = curve("ParticleAlphaOverLifetime", ParticleCurves::kAlpha);
    curves->hasRotation = curve("ParticleRotationOverLifetime", ParticleCurves::kRotation);
    curves->hasScale = curve("ParticleScaleOverLifetime", ParticleCurves::kScale);
    curves->hasColor = curve("ParticleColorOverLifetime", ParticleCurves::kColor);
    g.curves = curves;
    // One updater for every particle of the emitter: nothing is allocated per
    // particle, and the curves run once per distinct age in a frame.
    g.updater = std::make_shared<LuaParticleUpdater>(std::move(curves), g.color >> 24);

    std::string positionText = text(o, "ParticlePosition", "VEC2_ZERO", source);
    std::string velocityText = text(o, "ParticleVelocity", "VEC2_ZERO", source);
    // An empty string counts as absent, so such an expression still compiles to VEC2_ZERO.
    if (positionText.empty()) positionText = "VEC2_ZERO";
    if (velocityText.empty()) velocityText = "VEC2_ZERO";
    g.position = compileExpression(L, positionText, source + " ParticlePosition");
    g.velocity = compileExpression(L, velocityText, source + " ParticleVelocity");
    // This is a plain substring test. Any mention of the name in either text makes each particle
    // publish its local position.
    g.setsLocalPosition = positionText.find("EMIT_LOCAL_POSITION") != std::string::npos ||
                          velocityText.find("EMIT_LOCAL_POSITION") != std::string::npos;

    e.generator = std::move(g);
    return e;
}

ParticleSystem::Emitter& ParticleSystem::parseEmitter(const nlohmann::json& object, vec2 position) {
    // Errors from a bare object name it as "emitter object", since there is no file path to
    // report.
    return addEmitter(buildEmitter(object, position, "emitter object"));
}

std::vector<ParticleSystem::Emitter*> ParticleSystem::loadEffect(const std::string& path, vec2 position) {
    ParticleContext& c = *context_;
    const std::uint32_t key = crc32OfString(path);
    auto it = c.effectCache.find(key);
    // Each path is read and parsed only once, keyed by its CRC-32. Later loads reuse the parsed
    // document and only build new emitters from it.
    if (it == c.effectCache.end()) {
        auto pack = gamePack();
        if (!pack || !pack->contains(path)) invalid(path, "no such file in the data packs");
        nlohmann::json document;
        try {
            document = drav::parseJson(pack->readText(path));
        } catch (const nlohmann::json::exception& e) {
            invalid(path, e.what());
        }
        // Only an object, meaning one emitter, or an array of emitter objects is accepted. Each
        // array element is checked again by buildEmitter.
        if (!document.is_object() && !document.is_array())
            invalid(path, "the document is neither an emitter object nor an array of them");
        it = c.effectCache.emplace(key, std::make_shared<const nlohmann::json>(std::move(document))).first;
    }
    const nlohmann::json& document = *it->second;

    // Build every emitter before adding any, so a bad one adds nothing.
    std::vector<Emitter> built;
    try {
        if (document.is_object()) {
            built.push_back(buildEmitter(document, position, path));
        } else {
            for (const auto& element : document) built.push_back(buildEmitter(element, position, path));
        }
    } catch (const lua::Error& e) {
        // Lua errors gain the file's path as context. The load errors from invalid already name
        // the path and pass through unchanged.
        throw e.withContext("while loading " + path);
    }
    std::vector<Emitter*> out;
    out.reserve(built.size());
    // Emitters are added only here, after every build has succeeded, and in document order.
    for (Emitter& e : built) out.push_back(&addEmitter(std::move(e)));
    return out;
}

}  // namespace drav::fx
