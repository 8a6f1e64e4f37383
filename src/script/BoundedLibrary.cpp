#include "script/BoundedLibrary.h"

#include <cctype>
#include <cstddef>
#include <cstring>

#include "script/LuaState.h"

namespace drav::lua {

namespace {

// ---- the work meter -------------------------------------------------------------------

// Counts the steps of one library call against the bound of the running call from the
// game (the same budget the instruction hook draws from), in batches so that a step
// costs an increment. Outside every call from the game (a test driving the state
// directly) the library call gets a bound of its own.
class WorkMeter {
public:
    explicit WorkMeter(lua_State* L) : L_(L), state_(State::from(L)), shared_(state_.protectedCallDepth > 0) {
        if (!shared_) own_ = instructionLimit();
    }
    void step(std::int64_t n = 1) {
        pending_ += n;
        if (pending_ >= kBatch) flush();
    }
    void flush() {
        const std::int64_t n = pending_;
        pending_ = 0;
        std::int64_t& left = shared_ ? state_.instructionsLeft : own_;
        left -= n;
        if (left <= 0) detail::raiseRunaway(L_);
    }

private:
    static constexpr std::int64_t kBatch = 512;
    lua_State* L_;
    State& state_;
    bool shared_;
    std::int64_t own_ = 0;
    std::int64_t pending_ = 0;
};

// ---- Lua 5.3 patterns ------------------------------------------------------------------

constexpr int kMaxCaptures = 32;        // LUA_MAXCAPTURES
constexpr int kMaxMatchDepth = 200;     // nesting of the matcher before "pattern too complex"
constexpr std::ptrdiff_t kCapUnfinished = -1;
constexpr std::ptrdiff_t kCapPosition = -2;
constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";

struct MatchState {
    const char* srcInit;
    const char* srcEnd;
    const char* patEnd;
    lua_State* L;
    WorkMeter* meter;
    int depthLeft;
    int level;
    struct {
        const char* init;
        std::ptrdiff_t len;
    } capture[kMaxCaptures];
};

const char* doMatch(MatchState& ms, const char* s, const char* p);

unsigned char uc(char c) { return static_cast<unsigned char>(c); }

int checkCapture(MatchState& ms, int l) {
    l -= '1';
    if (l < 0 || l >= ms.level || ms.capture[l].len == kCapUnfinished)
        return luaL_error(ms.L, "invalid capture index %%%d", l + 1);
    return l;
}

int captureToClose(MatchState& ms) {
    int level = ms.level;
    for (level--; level >= 0; level--)
        if (ms.capture[level].len == kCapUnfinished) return level;
    return luaL_error(ms.L, "invalid pattern capture");
}

// The end of the single-character class that starts at p.
const char* classEnd(MatchState& ms, const char* p) {
    if (*p++ == kEsc) {
        if (p == ms.patEnd) luaL_error(ms.L, "malformed pattern (ends with '%%')");
        return p + 1;
    }
    if (*(p - 1) == '[') {
        if (p < ms.patEnd && *p == '^') p++;
        do {  // look for the closing ']'; the first character of the set may be one
            if (p == ms.patEnd) luaL_error(ms.L, "malformed pattern (missing ']')");
            const char c = *p++;
            if (c == kEsc && p < ms.patEnd) p++;
        } while (p == ms.patEnd || *p != ']');
        return p + 1;
    }
    return p;
}

bool matchClass(int c, int cl) {
    bool res;
    switch (std::tolower(cl)) {
        case 'a': res = std::isalpha(c); break;
        case 'c': res = std::iscntrl(c); break;
        case 'd': res = std::isdigit(c); break;
        case 'g': res = std::isgraph(c); break;
        case 'l': res = std::islower(c); break;
        case 'p': res = std::ispunct(c); break;
        case 's': res = std::isspace(c); break;
        case 'u': res = std::isupper(c); break;
        case 'w': res = std::isalnum(c); break;
        case 'x': res = std::isxdigit(c); break;
        case 'z': res = c == 0; break;  // kept by Lua 5.3 for old scripts
        default: return cl == c;
    }
    return std::isupper(cl) ? !res : res;
}

// p points at the '[' of a set, ec at its closing ']'.
bool matchBracketClass(int c, const char* p, const char* ec) {
    bool sig = true;
    if (*(p + 1) == '^') {
        sig = false;
        p++;
    }
    while (++p < ec) {
        if (*p == kEsc) {
            p++;
            if (matchClass(c, uc(*p))) return sig;
        } else if (*(p + 1) == '-' && p + 2 < ec) {
            p += 2;
            if (uc(*(p - 2)) <= c && c <= uc(*p)) return sig;
        } else if (uc(*p) == c) {
            return sig;
        }
    }
    return !sig;
}

bool singleMatch(MatchState& ms, const char* s, const char* p, const char* ep) {
    if (s >= ms.srcEnd) return false;
    const int c = uc(*s);
    switch (*p) {
        case '.': return true;
        case kEsc: return matchClass(c, uc(*(p + 1)));
        case '[': return matchBracketClass(c, p, ep - 1);
        default: return uc(*p) == c;
    }
}

const char* matchBalance(MatchState& ms, const char* s, const char* p) {
    if (p >= ms.patEnd - 1) luaL_error(ms.L, "malformed pattern (missing arguments to '%%b')");
    if (s >= ms.srcEnd || *s != *p) return nullptr;
    const char b = *p, e = *(p + 1);
    int open = 1;
    while (++s < ms.srcEnd) {
        ms.meter->step();
        if (*s == e) {
            if (--open == 0) return s + 1;
        } else if (*s == b) {
            open++;
        }
    }
    return nullptr;
}

const char* maxExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
    std::ptrdiff_t i = 0;
    while (singleMatch(ms, s + i, p, ep)) {
        ms.meter->step();
        i++;
    }
    // Try the rest of the pattern with the longest repetition first.
    while (i >= 0) {
        if (const char* res = doMatch(ms, s + i, ep + 1)) return res;
        i--;
    }
    return nullptr;
}

const char* minExpand(MatchState& ms, const char* s, const char* p, const char* ep) {
    for (;;) {
        if (const char* res = doMatch(ms, s, ep + 1)) return res;
        if (!singleMatch(ms, s, p, ep)) return nullptr;
        s++;
    }
}

const char* startCapture(MatchState& ms, const char* s, const char* p, std::ptrdiff_t what) {
    if (ms.level >= kMaxCaptures) luaL_error(ms.L, "too many captures");
    ms.capture[ms.level].init = s;
    ms.capture[ms.level].len = what;
    ms.level++;
    const char* res = doMatch(ms, s, p);
    if (!res) ms.level--;
    return res;
}

const char* endCapture(MatchState& ms, const char* s, const char* p) {
    const int l = captureToClose(ms);
    ms.capture[l].len = s - ms.capture[l].init;
    const char* res = doMatch(ms, s, p);
    if (!res) ms.capture[l].len = kCapUnfinished;
    return res;
}

const char* matchCapture(MatchState& ms, const char* s, int l) {
    l = checkCapture(ms, l);
    const std::size_t len = static_cast<std::size_t>(ms.capture[l].len);
    ms.meter->step(1 + static_cast<std::int64_t>(len / 64));
    if (static_cast<std::size_t>(ms.srcEnd - s) >= len && std::memcmp(ms.capture[l].init, s, len) == 0)
        return s + len;
    return nullptr;
}

const char* doMatch(MatchState& ms, const char* s, const char* p) {
    if (ms.depthLeft-- == 0) luaL_error(ms.L, "pattern too complex");
    for (;;) {
        ms.meter->step();
        if (p == ms.patEnd) break;
        bool literal = false;
        switch (*p) {
            case '(':
                if (p + 1 < ms.patEnd && *(p + 1) == ')')
                    s = startCapture(ms, s, p + 2, kCapPosition);
                else
                    s = startCapture(ms, s, p + 1, kCapUnfinished);
                break;
            case ')':
                s = endCapture(ms, s, p + 1);
                break;
            case '$':
                if (p + 1 != ms.patEnd) {
                    literal = true;
                    break;
                }
                s = (s == ms.srcEnd) ? s : nullptr;
                break;
            case kEsc: {
                const char next = p + 1 < ms.patEnd ? *(p + 1) : '\0';
                if (next == 'b') {
                    s = matchBalance(ms, s, p + 2);
                    if (s) {
                        p += 4;
                        continue;
                    }
                } else if (next == 'f') {
                    p += 2;
                    if (p >= ms.patEnd || *p != '[') luaL_error(ms.L, "missing '[' after '%%f' in pattern");
                    const char* ep = classEnd(ms, p);
                    const int previous = (s == ms.srcInit) ? '\0' : uc(*(s - 1));
                    const int current = (s < ms.srcEnd) ? uc(*s) : '\0';
                    if (!matchBracketClass(previous, p, ep - 1) && matchBracketClass(current, p, ep - 1)) {
                        p = ep;
                        continue;
                    }
                    s = nullptr;
                } else if (next >= '0' && next <= '9') {
                    s = matchCapture(ms, s, uc(next));
                    if (s) {
                        p += 2;
                        continue;
                    }
                } else {
                    literal = true;
                }
                break;
            }
            default:
                literal = true;
                break;
        }
        if (!literal) break;
        // A single character class, possibly followed by a repetition.
        const char* ep = classEnd(ms, p);
        const char repeat = ep < ms.patEnd ? *ep : '\0';
        if (!singleMatch(ms, s, p, ep)) {
            if (repeat == '*' || repeat == '?' || repeat == '-') {
                p = ep + 1;
                continue;
            }
            s = nullptr;
            break;
        }
        switch (repeat) {
            case '?': {
                if (const char* res = doMatch(ms, s + 1, ep + 1)) {
                    s = res;
                } else {
                    p = ep + 1;
                    continue;
                }
                break;
            }
            case '+': s = maxExpand(ms, s + 1, p, ep); break;
            case '*': s = maxExpand(ms, s, p, ep); break;
            case '-': s = minExpand(ms, s, p, ep); break;
            default:
                s++;
                p = ep;
                continue;
        }
        break;
    }
    ms.depthLeft++;
    return s;
}

void prepareState(MatchState& ms, lua_State* L, WorkMeter& meter, const char* s, std::size_t ls, const char* p,
                  std::size_t lp) {
    ms.L = L;
    ms.meter = &meter;
    ms.depthLeft = kMaxMatchDepth;
    ms.srcInit = s;
    ms.srcEnd = s + ls;
    ms.patEnd = p + lp;
    ms.level = 0;
}

void resetState(MatchState& ms) {
    ms.level = 0;
    ms.depthLeft = kMaxMatchDepth;
}

void pushOneCapture(MatchState& ms, int i, const char* s, const char* e) {
    if (i >= ms.level) {
        if (i != 0) luaL_error(ms.L, "invalid capture index %%%d", i + 1);
        lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));  // the whole match
        return;
    }
    const std::ptrdiff_t len = ms.capture[i].len;
    if (len == kCapUnfinished) luaL_error(ms.L, "unfinished capture");
    if (len == kCapPosition)
        lua_pushinteger(ms.L, static_cast<lua_Integer>(ms.capture[i].init - ms.srcInit) + 1);
    else
        lua_pushlstring(ms.L, ms.capture[i].init, static_cast<std::size_t>(len));
}

int pushCaptures(MatchState& ms, const char* s, const char* e) {
    const int n = (ms.level == 0 && s) ? 1 : ms.level;
    luaL_checkstack(ms.L, n, "too many captures");
    for (int i = 0; i < n; i++) pushOneCapture(ms, i, s, e);
    return n;
}

bool noSpecials(const char* p, std::size_t l) {
    for (std::size_t i = 0; i < l; ++i)
        if (p[i] != '\0' && std::strchr(kSpecials, p[i])) return false;
    return true;
}

// A relative string position: negative counts from the end; 0 for one before the start.
std::size_t relativePosition(lua_Integer pos, std::size_t len) {
    if (pos >= 0) return static_cast<std::size_t>(pos);
    if (0u - static_cast<std::size_t>(pos) > len) return 0;
    return len + static_cast<std::size_t>(pos) + 1;
}

// Plain search, each candidate position a step (a long needle costs more).
const char* findPlain(WorkMeter& meter, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    const std::int64_t perCandidate = 1 + static_cast<std::int64_t>(lp / 64);
    const char* const last = s + (ls - lp);
    while (s <= last) {
        const void* hit = std::memchr(s, *p, static_cast<std::size_t>(last - s) + 1);
        if (!hit) return nullptr;
        const char* at = static_cast<const char*>(hit);
        meter.step(perCandidate);
        if (std::memcmp(at + 1, p + 1, lp - 1) == 0) return at;
        s = at + 1;
    }
    return nullptr;
}

int findAux(lua_State* L, bool find) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    std::size_t init = relativePosition(luaL_optinteger(L, 3, 1), ls);
    if (init < 1) init = 1;
    if (init > ls + 1) {
        lua_pushnil(L);
        return 1;
    }
    WorkMeter meter(L);
    if (find && (lua_toboolean(L, 4) || noSpecials(p, lp))) {
        const char* found = findPlain(meter, s + init - 1, ls - init + 1, p, lp);
        meter.flush();
        if (found) {
            lua_pushinteger(L, static_cast<lua_Integer>(found - s) + 1);
            lua_pushinteger(L, static_cast<lua_Integer>(found - s + lp));
            return 2;
        }
    } else {
        MatchState ms;
        const char* s1 = s + init - 1;
        const bool anchor = lp > 0 && *p == '^';
        if (anchor) {
            p++;
            lp--;
        }
        prepareState(ms, L, meter, s, ls, p, lp);
        do {
            resetState(ms);
            if (const char* res = doMatch(ms, s1, p)) {
                meter.flush();
                if (find) {
                    lua_pushinteger(L, static_cast<lua_Integer>(s1 - s) + 1);
                    lua_pushinteger(L, static_cast<lua_Integer>(res - s));
                    return pushCaptures(ms, nullptr, nullptr) + 2;
                }
                return pushCaptures(ms, s1, res);
            }
        } while (s1++ < ms.srcEnd && !anchor);
        meter.flush();
    }
    lua_pushnil(L);
    return 1;
}

int strFind(lua_State* L) { return findAux(L, true); }
int strMatch(lua_State* L) { return findAux(L, false); }

// The iterator's state, kept in a userdata upvalue; the subject and the pattern are
// upvalues too, so their texts outlive the iteration.
struct GmatchState {
    const char* src;
    const char* p;
    const char* lastMatch;
    MatchState ms;
};

int gmatchStep(lua_State* L) {
    auto* gm = static_cast<GmatchState*>(lua_touserdata(L, lua_upvalueindex(3)));
    WorkMeter meter(L);
    gm->ms.L = L;
    gm->ms.meter = &meter;
    for (const char* src = gm->src; src <= gm->ms.srcEnd; src++) {
        resetState(gm->ms);
        const char* e = doMatch(gm->ms, src, gm->p);
        if (e && e != gm->lastMatch) {
            gm->src = gm->lastMatch = e;
            meter.flush();
            gm->ms.meter = nullptr;
            return pushCaptures(gm->ms, src, e);
        }
    }
    meter.flush();
    gm->ms.meter = nullptr;
    return 0;
}

int strGmatch(lua_State* L) {
    std::size_t ls = 0, lp = 0;
    const char* s = luaL_checklstring(L, 1, &ls);
    const char* p = luaL_checklstring(L, 2, &lp);
    lua_settop(L, 2);
    auto* gm = static_cast<GmatchState*>(lua_newuserdata(L, sizeof(GmatchState)));
    gm->ms.L = L;
    gm->ms.meter = nullptr;  // each step brings its own
    gm->ms.depthLeft = kMaxMatchDepth;
    gm->ms.srcInit = s;
    gm->ms.srcEnd = s + ls;
    gm->ms.patEnd = p + lp;
    gm->ms.level = 0;
    gm->src = s;
    gm->p = p;
    gm->lastMatch = nullptr;
    lua_pushcclosure(L, &gmatchStep, 3);
    return 1;
}

void addString(MatchState& ms, luaL_Buffer& b, const char* s, const char* e) {
    lua_State* L = ms.L;
    std::size_t l = 0;
    const char* news = lua_tolstring(L, 3, &l);
    for (std::size_t i = 0; i < l; i++) {
        if (news[i] != kEsc) {
            luaL_addchar(&b, news[i]);
            continue;
        }
        i++;  // the character after the escape (the text's terminating zero at the end)
        const char c = i < l ? news[i] : '\0';
        if (!std::isdigit(uc(c))) {
            if (c != kEsc) luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
            luaL_addchar(&b, c);
        } else if (c == '0') {
            luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
        } else {
            pushOneCapture(ms, c - '1', s, e);
            luaL_tolstring(L, -1, nullptr);
            lua_remove(L, -2);
            luaL_addvalue(&b);
        }
    }
}

void addValue(MatchState& ms, luaL_Buffer& b, const char* s, const char* e, int replacementType) {
    lua_State* L = ms.L;
    switch (replacementType) {
        case LUA_TFUNCTION: {
            lua_pushvalue(L, 3);
            const int n = pushCaptures(ms, s, e);
            lua_call(L, n, 1);
            break;
        }
        case LUA_TTABLE:
            pushOneCapture(ms, 0, s, e);
            lua_gettable(L, 3);
            break;
        default:
            addString(ms, b, s, e);
            return;
    }
    if (!lua_toboolean(L, -1)) {  // nil or false: keep the original text
        lua_pop(L, 1);
        lua_pushlstring(L, s, static_cast<std::size_t>(e - s));
    } else if (!lua_isstring(L, -1)) {
        luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
    }
    luaL_addvalue(&b);
}

int strGsub(lua_State* L) {
    std::size_t srcl = 0, lp = 0;
    const char* src = luaL_checklstring(L, 1, &srcl);
    const char* p = luaL_checklstring(L, 2, &lp);
    const char* lastMatch = nullptr;
    const int tr = lua_type(L, 3);
    const lua_Integer maxS = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
    const bool anchor = lp > 0 && *p == '^';
    lua_Integer n = 0;
    luaL_argcheck(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                  "string/function/table expected");
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    if (anchor) {
        p++;
        lp--;
    }
    WorkMeter meter(L);
    MatchState ms;
    prepareState(ms, L, meter, src, srcl, p, lp);
    while (n < maxS) {
        resetState(ms);
        const char* e = doMatch(ms, src, p);
        if (e && e != lastMatch) {
            n++;
            // A replacement function runs Lua code, which the hook counts from the
            // same budget: settle ours first.
            meter.flush();
            addValue(ms, b, src, e, tr);
            src = lastMatch = e;
        } else if (src < ms.srcEnd) {
            luaL_addchar(&b, *src++);
        } else {
            break;
        }
        if (anchor) break;
    }
    meter.flush();
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// ---- other library calls ----------------------------------------------------------------

// string.rep makes its result in one allocation (the memory cap bounds it), then copies
// the pieces; with an empty text and separator the copying is all that is left, up to
// 2^63 times.
int strRep(lua_State* L) {
    std::size_t l = 0, lsep = 0;
    luaL_checklstring(L, 1, &l);
    const lua_Integer count = luaL_checkinteger(L, 2);
    luaL_optlstring(L, 3, "", &lsep);
    if (count <= 0 || l + lsep == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    // The original does the rest: its size checks, one allocation and the copies, a
    // cost in proportion to the memory it was allowed to take.
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, 1);
    return 1;
}

// Calls the original library function (upvalue 1) with the arguments as they are.
int callOriginal(lua_State* L) {
    lua_pushvalue(L, lua_upvalueindex(1));
    lua_insert(L, 1);
    lua_call(L, lua_gettop(L) - 1, LUA_MULTRET);
    return lua_gettop(L);
}

// table.move(a1, f, e, t [, a2]) moves e - f + 1 elements one by one, even when none
// of them exists.
int tabMove(lua_State* L) {
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    if (e >= f) {
        // e - f may not fit: the original refuses those ranges with its own error.
        const lua_Unsigned count = static_cast<lua_Unsigned>(e) - static_cast<lua_Unsigned>(f);
        WorkMeter meter(L);
        meter.step(count > static_cast<lua_Unsigned>(INT64_MAX / 2) ? INT64_MAX / 2 : static_cast<std::int64_t>(count));
        meter.flush();
    }
    return callOriginal(L);
}

// table.sort compares about n log2 n times in one call.
int tabSort(lua_State* L) {
    luaL_checktype(L, 1, LUA_TTABLE);
    const lua_Integer n = luaL_len(L, 1);
    if (n > 1) {
        std::int64_t log2n = 1;
        for (lua_Integer m = n; m > 1; m >>= 1) ++log2n;
        WorkMeter meter(L);
        meter.step(static_cast<std::int64_t>(n) * log2n);
        meter.flush();
    }
    return callOriginal(L);
}

void replace(lua_State* L, const char* library, const char* name, lua_CFunction f, bool keepOriginal) {
    lua_getglobal(L, library);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    if (keepOriginal) {
        lua_getfield(L, -1, name);
        lua_pushcclosure(L, f, 1);
    } else {
        lua_pushcfunction(L, f);
    }
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

void installBoundedLibrary(lua_State* L) {
    replace(L, LUA_STRLIBNAME, "find", &strFind, false);
    replace(L, LUA_STRLIBNAME, "match", &strMatch, false);
    replace(L, LUA_STRLIBNAME, "gmatch", &strGmatch, false);
    replace(L, LUA_STRLIBNAME, "gsub", &strGsub, false);
    replace(L, LUA_STRLIBNAME, "rep", &strRep, true);
    replace(L, LUA_TABLIBNAME, "move", &tabMove, true);
    replace(L, LUA_TABLIBNAME, "sort", &tabSort, true);
}

}  // namespace drav::lua
