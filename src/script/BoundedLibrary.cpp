#include "script/BoundedLibrary.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstddef>
#include <cstring>
#include <ctime>

#include "script/LuaState.h"

namespace drav::lua {

namespace {

// ---- the work meter -------------------------------------------------------------------

// What work costs, in steps of the instruction bound (a step is about as much time as
// an instruction of the interpreter). Copying, comparing and searching bytes with the C
// library is fast; our own loops over a text (a set in a pattern, a replacement text)
// take a step for a few bytes; pushing a capture builds a Lua string.
constexpr std::int64_t kBytesCopiedPerStep = 64;
constexpr std::int64_t kBytesScannedPerStep = 4;
constexpr std::int64_t kStepsPerCapture = 8;
constexpr std::int64_t kStepsPerElement = 4;  // one element read and written by table.move
constexpr std::int64_t kStepsPerComparison = 4;
// A byte of a text a library function reads or builds one by one in C (changing its
// case, quoting it, packing values), and a byte of a chunk the compiler reads.
constexpr std::int64_t kStepsPerByteWorked = 1;
constexpr std::int64_t kStepsPerQuotedByte = 4;
constexpr std::int64_t kStepsPerPackedByte = 2;
constexpr std::int64_t kStepsPerChunkByte = 2;
constexpr std::int64_t kStepsPerValue = 1;  // an argument taken or a result given

std::int64_t copyCost(std::size_t bytes) { return static_cast<std::int64_t>(bytes / kBytesCopiedPerStep); }
std::int64_t scanCost(std::ptrdiff_t bytes) { return static_cast<std::int64_t>(bytes / kBytesScannedPerStep); }
// The length of the value at index when it is a string (numbers are left as they are).
std::int64_t stringLength(lua_State* L, int index) {
    return lua_type(L, index) == LUA_TSTRING ? static_cast<std::int64_t>(lua_rawlen(L, index)) : 0;
}

// Counts the steps of one library call against the bound of the running call from the
// game (the same budget the instruction hook draws from, and its clock), in batches so
// that a step costs an increment. Outside every call from the game (a test driving the
// state directly) the library call gets a bound of its own.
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
        if (left <= 0) detail::raiseRunaway(L_, false);
        if (shared_ && state_.outOfTime()) detail::raiseRunaway(L_, true);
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
        const char* const start = p;
        if (p < ms.patEnd && *p == '^') p++;
        do {  // look for the closing ']'; the first character of the set may be one
            if (p == ms.patEnd) luaL_error(ms.L, "malformed pattern (missing ']')");
            const char c = *p++;
            if (c == kEsc && p < ms.patEnd) p++;
        } while (p == ms.patEnd || *p != ']');
        ms.meter->step(scanCost(p - start));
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
        case '[':
            ms.meter->step(scanCost(ep - p));
            return matchBracketClass(c, p, ep - 1);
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
    // A position capture has no text to repeat: it never matches (Lua compares its
    // marker, read as a length, with what is left of the subject).
    if (ms.capture[l].len < 0) return nullptr;
    const std::size_t len = static_cast<std::size_t>(ms.capture[l].len);
    if (static_cast<std::size_t>(ms.srcEnd - s) < len) return nullptr;
    ms.meter->step(copyCost(len));
    return std::memcmp(ms.capture[l].init, s, len) == 0 ? s + len : nullptr;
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
                    ms.meter->step(2 * scanCost(ep - p));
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
        ms.meter->step(kStepsPerCapture + copyCost(static_cast<std::size_t>(e - s)));
        lua_pushlstring(ms.L, s, static_cast<std::size_t>(e - s));  // the whole match
        return;
    }
    const std::ptrdiff_t len = ms.capture[i].len;
    if (len == kCapUnfinished) luaL_error(ms.L, "unfinished capture");
    ms.meter->step(kStepsPerCapture);
    if (len == kCapPosition) {
        lua_pushinteger(ms.L, static_cast<lua_Integer>(ms.capture[i].init - ms.srcInit) + 1);
    } else {
        ms.meter->step(copyCost(static_cast<std::size_t>(len)));
        lua_pushlstring(ms.L, ms.capture[i].init, static_cast<std::size_t>(len));
    }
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

// Plain search: the bytes passed over and each candidate position (a long needle
// costs more) are charged.
const char* findPlain(WorkMeter& meter, const char* s, std::size_t ls, const char* p, std::size_t lp) {
    if (lp == 0) return s;
    if (lp > ls) return nullptr;
    const std::int64_t perCandidate = 1 + copyCost(lp);
    const char* const last = s + (ls - lp);
    while (s <= last) {
        const void* hit = std::memchr(s, *p, static_cast<std::size_t>(last - s) + 1);
        if (!hit) {
            meter.step(copyCost(static_cast<std::size_t>(last - s)));
            return nullptr;
        }
        const char* at = static_cast<const char*>(hit);
        meter.step(perCandidate + copyCost(static_cast<std::size_t>(at - s)));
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
                int n = 0;
                if (find) {
                    lua_pushinteger(L, static_cast<lua_Integer>(s1 - s) + 1);
                    lua_pushinteger(L, static_cast<lua_Integer>(res - s));
                    n = pushCaptures(ms, nullptr, nullptr) + 2;
                } else {
                    n = pushCaptures(ms, s1, res);
                }
                meter.flush();
                return n;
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
            const int n = pushCaptures(gm->ms, src, e);
            meter.flush();
            gm->ms.meter = nullptr;
            return n;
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
    // The whole replacement text is read for each match, whatever it holds.
    ms.meter->step(1 + scanCost(static_cast<std::ptrdiff_t>(l)));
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
            ms.meter->step(kStepsPerCapture + copyCost(static_cast<std::size_t>(e - s)));
            luaL_addlstring(&b, s, static_cast<std::size_t>(e - s));
        } else {
            ms.meter->step(kStepsPerCapture);  // made a string and added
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
    std::size_t length = 0;
    lua_tolstring(L, -1, &length);
    ms.meter->step(copyCost(length));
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
    meter.step(copyCost(static_cast<std::size_t>(ms.srcEnd - src)));
    meter.flush();
    luaL_addlstring(&b, src, static_cast<std::size_t>(ms.srcEnd - src));
    luaL_pushresult(&b);
    lua_pushinteger(L, n);
    return 2;
}

// ---- other library calls ----------------------------------------------------------------

// Lua's string.rep, with its checks and errors. Lua copies the text once per repetition,
// which makes an empty text repeated 2^62 times an endless loop; here the result is
// filled by doubling what is already written, so the work follows the bytes built.
int strRep(lua_State* L) {
    std::size_t l = 0, lsep = 0;
    const char* s = luaL_checklstring(L, 1, &l);
    lua_Integer n = luaL_checkinteger(L, 2);
    const char* sep = luaL_optlstring(L, 3, "", &lsep);
    constexpr std::size_t kMaxSize = static_cast<std::size_t>(INT_MAX);  // Lua's limit for a result
    if (n <= 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    if (l + lsep < l || l + lsep > kMaxSize / static_cast<std::size_t>(n))
        return luaL_error(L, "resulting string too large");
    const std::size_t total = static_cast<std::size_t>(n) * l + static_cast<std::size_t>(n - 1) * lsep;
    if (total == 0) {
        lua_pushliteral(L, "");
        return 1;
    }
    // The memory first, as Lua's own does: a result over the host's cap fails as
    // "not enough memory", whatever the bound has left.
    luaL_Buffer b;
    char* out = luaL_buffinitsize(L, &b, total);
    WorkMeter meter(L);
    meter.step(1 + copyCost(total));
    meter.flush();
    // One text and its separator, then the written part copied onto its end until
    // the result is full; the result ends with the text, not a separator.
    std::size_t written = 0;
    const std::size_t unit = l + lsep;
    std::memcpy(out, s, l);
    if (lsep > 0 && total > l) std::memcpy(out + l, sep, lsep);
    written = std::min(unit, total);
    while (written < total) {
        const std::size_t chunk = std::min(written, total - written);
        std::memcpy(out + written, out, chunk);
        written += chunk;
    }
    luaL_pushresultsize(&b, total);
    return 1;
}

// ---- table.move and table.sort, as Lua 5.3 has them ---------------------------------------

constexpr int kTableRead = 1;
constexpr int kTableWrite = 2;
constexpr int kTableLength = 4;

int checkField(lua_State* L, const char* key, int n) {
    lua_pushstring(L, key);
    return lua_rawget(L, -n) != LUA_TNIL;
}

// A table, or anything whose metatable gives the access asked for.
void checkTable(lua_State* L, int arg, int what) {
    if (lua_type(L, arg) == LUA_TTABLE) return;
    int n = 1;  // values to pop
    if (lua_getmetatable(L, arg) && (!(what & kTableRead) || checkField(L, "__index", ++n)) &&
        (!(what & kTableWrite) || checkField(L, "__newindex", ++n)) &&
        (!(what & kTableLength) || checkField(L, "__len", ++n))) {
        lua_pop(L, n);
    } else {
        luaL_checktype(L, arg, LUA_TTABLE);  // raises the usual error
    }
}

// table.move(a1, f, e, t [, a2]): one step per element moved, even when none exists.
int tabMove(lua_State* L) {
    const lua_Integer f = luaL_checkinteger(L, 2);
    const lua_Integer e = luaL_checkinteger(L, 3);
    const lua_Integer t = luaL_checkinteger(L, 4);
    const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;  // the destination table
    checkTable(L, 1, kTableRead);
    checkTable(L, tt, kTableWrite);
    if (e >= f) {
        luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
        const lua_Integer n = e - f + 1;
        luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
        WorkMeter meter(L);
        if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
            for (lua_Integer i = 0; i < n; i++) {
                meter.step(kStepsPerElement);
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        } else {
            for (lua_Integer i = n - 1; i >= 0; i--) {
                meter.step(kStepsPerElement);
                lua_geti(L, 1, f + i);
                lua_seti(L, tt, t + i);
            }
        }
        meter.flush();
    }
    lua_pushvalue(L, tt);
    return 1;
}

using SortIndex = unsigned int;
constexpr SortIndex kRandomLimit = 100;  // shorter ranges take the middle as pivot

// A pivot seed from the clock, as Lua takes it, for ranges that partition badly.
unsigned int randomizePivot() {
    const std::clock_t c = std::clock();
    const std::time_t t = std::time(nullptr);
    unsigned int buffer[(sizeof c + sizeof t) / sizeof(unsigned int)];
    std::memcpy(buffer, &c, sizeof c);
    std::memcpy(reinterpret_cast<char*>(buffer) + sizeof c, &t, sizeof t);
    unsigned int rnd = 0;
    for (unsigned int word : buffer) rnd += word;
    return rnd;
}

struct Sorter {
    lua_State* L;
    WorkMeter& meter;

    void set2(SortIndex i, SortIndex j) {
        lua_seti(L, 1, i);
        lua_seti(L, 1, j);
    }

    // a < b for the values at the stack indices a and b (negative), by the order
    // function when there is one. Two strings cost what comparing their bytes does.
    bool less(int a, int b) {
        meter.step(kStepsPerComparison);
        if (lua_type(L, a) == LUA_TSTRING && lua_type(L, b) == LUA_TSTRING)
            meter.step(copyCost(std::min(lua_rawlen(L, a), lua_rawlen(L, b))));
        if (lua_isnil(L, 2)) return lua_compare(L, a, b, LUA_OPLT);
        meter.flush();  // the order function's instructions come from the same budget
        lua_pushvalue(L, 2);
        lua_pushvalue(L, a - 1);
        lua_pushvalue(L, b - 2);
        lua_call(L, 2, 1);
        const bool result = lua_toboolean(L, -1);
        lua_pop(L, 1);
        return result;
    }

    SortIndex partition(SortIndex lo, SortIndex up) {
        SortIndex i = lo;      // incremented before first use
        SortIndex j = up - 1;  // decremented before first use
        // invariant: a[lo .. i] <= P <= a[j .. up], a[up - 1] == P
        for (;;) {
            while (lua_geti(L, 1, ++i), less(-1, -2)) {
                if (i == up - 1) luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            while (lua_geti(L, 1, --j), less(-3, -1)) {
                if (j < i) luaL_error(L, "invalid order function for sorting");
                lua_pop(L, 1);
            }
            if (j < i) {
                lua_pop(L, 1);
                set2(up - 1, i);  // the pivot goes between the two parts
                return i;
            }
            set2(i, j);
        }
    }

    static SortIndex choosePivot(SortIndex lo, SortIndex up, unsigned int rnd) {
        const SortIndex r4 = (up - lo) / 4;
        return rnd % (r4 * 2) + (lo + r4);
    }

    void sort(SortIndex lo, SortIndex up, unsigned int rnd) {
        while (lo < up) {  // the loop stands for the tail call on the larger part
            lua_geti(L, 1, lo);
            lua_geti(L, 1, up);
            if (less(-1, -2)) set2(lo, up);
            else lua_pop(L, 2);
            if (up - lo == 1) break;
            SortIndex p = (up - lo < kRandomLimit || rnd == 0) ? (lo + up) / 2 : choosePivot(lo, up, rnd);
            lua_geti(L, 1, p);
            lua_geti(L, 1, lo);
            if (less(-2, -1)) {
                set2(p, lo);
            } else {
                lua_pop(L, 1);
                lua_geti(L, 1, up);
                if (less(-1, -2)) set2(p, up);
                else lua_pop(L, 2);
            }
            if (up - lo == 2) break;
            lua_geti(L, 1, p);  // the median, the pivot
            lua_pushvalue(L, -1);
            lua_geti(L, 1, up - 1);
            set2(p, up - 1);
            p = partition(lo, up);
            SortIndex n;
            if (p - lo < up - p) {
                sort(lo, p - 1, rnd);
                n = p - lo;
                lo = p + 1;
            } else {
                sort(p + 1, up, rnd);
                n = up - p;
                up = p - 1;
            }
            if ((up - lo) / 128 > n) rnd = randomizePivot();  // too lopsided: pick pivots at random
        }
    }
};

// table.sort(list [, comp]): one step per comparison, as the comparisons of the
// default order run no instruction the hook could count.
int tabSort(lua_State* L) {
    checkTable(L, 1, kTableRead | kTableWrite | kTableLength);
    const lua_Integer n = luaL_len(L, 1);
    if (n > 1) {
        luaL_argcheck(L, n < INT_MAX, 1, "array too big");
        if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
        lua_settop(L, 2);
        WorkMeter meter(L);
        Sorter{L, meter}.sort(1, static_cast<SortIndex>(n), 0);
        meter.flush();
    }
    return 0;
}

// ---- table.insert, table.remove and table.concat, as Lua 5.3 has them ---------------------
// Each loops over a range that the table's __len sets, reading and writing through
// __index and __newindex, which may be library functions that run no instruction:
// one step per element.

constexpr int kTableReadWrite = kTableRead | kTableWrite;

lua_Integer tableLength(lua_State* L, int what) {
    checkTable(L, 1, what | kTableLength);
    return luaL_len(L, 1);
}

int tabInsert(lua_State* L) {
    // The first empty element (wrapping as Lua's own does past the largest integer).
    const lua_Integer e =
        static_cast<lua_Integer>(static_cast<lua_Unsigned>(tableLength(L, kTableReadWrite)) + 1u);
    lua_Integer pos = e;  // where the new element goes
    switch (lua_gettop(L)) {
        case 2: break;  // at the end
        case 3: {
            pos = luaL_checkinteger(L, 2);
            luaL_argcheck(L, 1 <= pos && pos <= e, 2, "position out of bounds");
            WorkMeter meter(L);
            for (lua_Integer i = e; i > pos; i--) {  // move the elements up
                meter.step(kStepsPerElement);
                lua_geti(L, 1, i - 1);
                lua_seti(L, 1, i);
            }
            meter.flush();
            break;
        }
        default: return luaL_error(L, "wrong number of arguments to 'insert'");
    }
    lua_seti(L, 1, pos);
    return 0;
}

int tabRemove(lua_State* L) {
    const lua_Integer size = tableLength(L, kTableReadWrite);
    lua_Integer pos = luaL_optinteger(L, 2, size);
    if (pos != size)  // a position given must lie in the list or just after it
        luaL_argcheck(L, 1 <= pos && static_cast<lua_Unsigned>(pos) <= static_cast<lua_Unsigned>(size) + 1u, 1,
                      "position out of bounds");
    lua_geti(L, 1, pos);  // the result
    WorkMeter meter(L);
    for (; pos < size; pos++) {  // move the elements down
        meter.step(kStepsPerElement);
        lua_geti(L, 1, pos + 1);
        lua_seti(L, 1, pos);
    }
    meter.flush();
    lua_pushnil(L);
    lua_seti(L, 1, pos);
    return 1;
}

int tabConcat(lua_State* L) {
    lua_Integer last = tableLength(L, kTableRead);
    std::size_t lsep = 0;
    const char* sep = luaL_optlstring(L, 2, "", &lsep);
    lua_Integer i = luaL_optinteger(L, 3, 1);
    last = luaL_optinteger(L, 4, last);
    luaL_Buffer b;
    luaL_buffinit(L, &b);
    WorkMeter meter(L);
    auto addField = [&](lua_Integer at) {
        lua_geti(L, 1, at);
        if (!lua_isstring(L, -1))
            luaL_error(L, "invalid value (%s) at index %I in table for 'concat'", luaL_typename(L, -1),
                       static_cast<lua_Integer>(at));
        std::size_t length = 0;
        lua_tolstring(L, -1, &length);
        meter.step(kStepsPerElement + scanCost(static_cast<std::ptrdiff_t>(length + lsep)));
        luaL_addvalue(&b);
    };
    for (; i < last; i++) {
        addField(i);
        luaL_addlstring(&b, sep, lsep);
    }
    if (i == last) addField(i);  // the last one, when the range was not empty
    meter.flush();
    luaL_pushresult(&b);
    return 1;
}

// ---- library functions charged around Lua's own -----------------------------------------
// Lua's own function runs in the same call (so its checks and errors read as ever),
// after a charge for the work its arguments ask for and before one for the work its
// results show.

struct Charge {
    std::int64_t (*before)(lua_State* L);
    std::int64_t (*after)(lua_State* L, int results);
};

void chargeSteps(lua_State* L, std::int64_t steps) {
    WorkMeter meter(L);
    meter.step(steps);
    meter.flush();
}

// Upvalue 1: Lua's function; upvalue 2: its Charge.
int chargedCall(lua_State* L) {
    const auto* charge = static_cast<const Charge*>(lua_touserdata(L, lua_upvalueindex(2)));
    const lua_CFunction original = lua_tocfunction(L, lua_upvalueindex(1));
    if (charge->before) chargeSteps(L, charge->before(L));
    const int results = original(L);
    if (charge->after) chargeSteps(L, charge->after(L, results));
    return results;
}

std::int64_t perArgument(lua_State* L) { return kStepsPerValue * lua_gettop(L); }
std::int64_t perElementArgument(lua_State* L) { return kStepsPerElement * lua_gettop(L); }
std::int64_t perResult(lua_State*, int results) { return kStepsPerValue * results; }
std::int64_t perElementResult(lua_State*, int results) { return kStepsPerElement * results; }
std::int64_t perByteOfText(lua_State* L) { return kStepsPerByteWorked * stringLength(L, 1); }
std::int64_t perTwoBytesOfText(lua_State* L) { return kStepsPerByteWorked * stringLength(L, 1) / 2; }
std::int64_t formatText(lua_State* L) { return scanCost(stringLength(L, 1)); }
std::int64_t resultBuilt(lua_State* L, int results) { return results > 0 ? scanCost(stringLength(L, -1)) : 0; }

// string.format: its format read byte by byte, each text it quotes ("%q", an escape
// for many bytes) or copies, and the result.
std::int64_t formatArguments(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return 0;
    std::size_t lf = 0;
    const char* f = lua_tolstring(L, 1, &lf);
    std::int64_t steps = scanCost(static_cast<std::ptrdiff_t>(lf));
    int arg = 1;
    for (std::size_t i = 0; i < lf; ++i) {
        if (f[i] != '%') continue;
        if (++i < lf && f[i] == '%') continue;
        while (i < lf && std::strchr("-+ #0123456789.", f[i]) && f[i] != '\0') ++i;
        if (i >= lf) break;
        const std::int64_t length = stringLength(L, ++arg);
        steps += f[i] == 'q' ? kStepsPerQuotedByte * length : scanCost(length);
    }
    return steps;
}

// string.pack: the bytes its format asks for ("c" with its size, at most sixteen for
// every other option) and the texts it packs, built one by one.
std::int64_t packArguments(lua_State* L) {
    if (lua_type(L, 1) != LUA_TSTRING) return 0;
    std::size_t lf = 0;
    const char* f = lua_tolstring(L, 1, &lf);
    constexpr std::int64_t kMost = std::int64_t{1} << 40;
    std::int64_t bytes = 0;
    for (std::size_t i = 0; i < lf && bytes < kMost;) {
        const char option = f[i++];
        std::int64_t size = 0;
        while (i < lf && f[i] >= '0' && f[i] <= '9') {
            if (size < kMost) size = size * 10 + (f[i] - '0');
            ++i;
        }
        bytes += option == 'c' ? size : 16;
    }
    for (int arg = 2; arg <= lua_gettop(L); ++arg) bytes += stringLength(L, arg);
    return scanCost(static_cast<std::ptrdiff_t>(lf)) + kStepsPerPackedByte * std::min(bytes, kMost);
}

// string.unpack: each value given, and the texts among them.
std::int64_t unpackResults(lua_State* L, int results) {
    std::int64_t steps = kStepsPerElement * results;
    for (int i = 0; i < results; ++i) steps += scanCost(stringLength(L, -1 - i));
    return steps;
}

// print: each value and the bytes written.
std::int64_t printArguments(lua_State* L) {
    std::int64_t steps = 0;
    for (int arg = 1; arg <= lua_gettop(L); ++arg) steps += kStepsPerValue + scanCost(stringLength(L, arg));
    return steps;
}

// collectgarbage: a collection, whole or a step, goes through everything the host
// holds.
std::int64_t collectionWork(lua_State* L) {
    const char* option = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : "collect";
    if (lua_isnoneornil(L, 1) || std::strcmp(option, "collect") == 0 || std::strcmp(option, "step") == 0)
        return static_cast<std::int64_t>(State::from(L).memoryUsed() / 16);
    return 0;
}

// setmetatable refuses a finalizer (__gc) for a script's table: Lua runs finalizers
// with the instruction hook off (and at the host's closing, outside every call), so
// one that loops would freeze the game where no bound can reach it.
std::int64_t refuseFinalizer(lua_State* L) {
    if (lua_type(L, 1) == LUA_TTABLE && lua_type(L, 2) == LUA_TTABLE) {
        lua_pushliteral(L, "__gc");
        const bool finalizer = lua_rawget(L, 2) != LUA_TNIL;
        lua_pop(L, 1);
        if (finalizer) luaL_argerror(L, 2, "a script's table cannot have a finalizer (__gc)");
    }
    return 0;
}

// Scripts' tonumber reads a text byte by byte.
std::int64_t numberText(lua_State* L) { return kStepsPerByteWorked * stringLength(L, 1) / 2; }

constexpr Charge kPerArgument{&perArgument, nullptr};
constexpr Charge kPerElementArgument{&perElementArgument, nullptr};
constexpr Charge kPerResult{nullptr, &perResult};
constexpr Charge kPerElementResult{nullptr, &perElementResult};
constexpr Charge kCaseChange{&perByteOfText, nullptr};
constexpr Charge kReversal{&perTwoBytesOfText, nullptr};
constexpr Charge kSubstring{nullptr, &resultBuilt};
constexpr Charge kFormat{&formatArguments, &resultBuilt};
constexpr Charge kPack{&packArguments, nullptr};
constexpr Charge kPackSize{&formatText, nullptr};
constexpr Charge kUnpack{&formatText, &unpackResults};
constexpr Charge kDump{nullptr, &resultBuilt};
constexpr Charge kPrint{&printArguments, nullptr};
constexpr Charge kCollect{&collectionWork, nullptr};
constexpr Charge kSetMetatable{&refuseFinalizer, nullptr};
constexpr Charge kToNumber{&numberText, nullptr};

// Puts the charged form of library.name in place of Lua's own (a function of our own
// stays as it is).
void charge(lua_State* L, const char* library, const char* name, const Charge& charge) {
    if (library) lua_getglobal(L, library);
    else lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_getfield(L, -1, name);
    const lua_CFunction original = lua_tocfunction(L, -1);
    if (!original || original == &chargedCall) {
        lua_pop(L, 2);
        return;
    }
    lua_pushlightuserdata(L, const_cast<Charge*>(&charge));
    lua_pushcclosure(L, &chargedCall, 2);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

// require goes through package.searchers, calling each in turn (one may be a library
// function, and there may be millions): a step each. Lua's own require keeps the
// package table as its first upvalue, and so does ours.
int pkgRequire(lua_State* L) {
    std::int64_t searchers = 0;
    lua_pushliteral(L, "searchers");
    if (lua_rawget(L, lua_upvalueindex(1)) == LUA_TTABLE) searchers = static_cast<std::int64_t>(lua_rawlen(L, -1));
    lua_pop(L, 1);
    chargeSteps(L, kStepsPerElement * searchers);
    return lua_tocfunction(L, lua_upvalueindex(2))(L);
}

void chargeRequire(lua_State* L) {
    lua_getglobal(L, "require");
    const lua_CFunction original = lua_tocfunction(L, -1);
    if (!original || original == &pkgRequire || !lua_getupvalue(L, -1, 1)) {
        lua_settop(L, lua_gettop(L) - 1);
        return;
    }
    // stack: require package
    lua_insert(L, -2);
    lua_pushcclosure(L, &pkgRequire, 2);
    lua_setglobal(L, "require");
}

// ---- xpcall -------------------------------------------------------------------------------
// Lua runs the message handler of xpcall where the error was raised, and an error
// raised by the instruction hook (a stopped runaway) leaves the hook off until the
// error has unwound: a handler that loops could then never be stopped. Scripts have no
// debug library to look at the stack from a handler, so ours runs it after the error
// has unwound, with the bound in force, on the same error value. As in Lua, a handler
// that fails is given its own error in turn, and past a depth the answer is "error in
// error handling"; a memory error is not handled.

constexpr int kHandlerDepth = 200;  // about where Lua's own gives up

int keepError(lua_State* L) {
    lua_settop(L, 1);
    return 1;
}

int baseXpcall(lua_State* L) {
    const int n = lua_gettop(L);
    luaL_checktype(L, 2, LUA_TFUNCTION);
    lua_pushcfunction(L, &keepError);
    lua_pushboolean(L, 1);  // the first result
    lua_pushvalue(L, 1);    // the function
    lua_rotate(L, 3, 3);    // f handler keepError true f arguments...
    int status = lua_pcall(L, n - 2, LUA_MULTRET, 3);
    if (status == LUA_OK) return lua_gettop(L) - 3;
    State& state = State::from(L);
    // A stopped call goes on failing; no handler of the script runs any more.
    if (state.stopped()) return lua_error(L);
    for (int depth = 0; status == LUA_ERRRUN; ++depth) {
        if (depth == kHandlerDepth) {
            lua_pop(L, 1);
            lua_pushliteral(L, "error in error handling");
            break;
        }
        lua_pushvalue(L, 2);
        lua_insert(L, -2);
        status = lua_pcall(L, 1, 1, 0);
        if (status != LUA_OK && state.stopped()) return lua_error(L);
    }
    lua_pushboolean(L, 0);
    lua_pushvalue(L, -2);
    return 2;
}

// ---- loading chunks -----------------------------------------------------------------------
// The compiler reads a chunk in pieces, and a reader function may hand it pieces for
// ever (load(collectgarbage) reads "0" after "0"): each piece is charged, a reader's
// call and the bytes, before the compiler goes on. A text chunk is handed over in
// slices, so that the call's time is looked at as the compiling goes.
// Lua's compiler matches each goto with the labels in reach and each label with the
// gotos waiting for it, so that its work grows with the square of their number: the
// count of "goto" and "::" (counted in the text, comments and strings included) is
// charged by its square as it grows.

constexpr std::size_t kChunkSlice = 64 * 1024;
// What a text-only load answers for a precompiled chunk, in Lua's words.
constexpr const char* kBinaryRefused = "attempt to load a binary chunk (mode is 't')";
constexpr std::int64_t kStepsPerReaderCall = 16;

struct ChunkSource {
    explicit ChunkSource(lua_State* L) : meter(L) {}
    WorkMeter meter;
    const char* text = nullptr;  // a text chunk, what is left of it
    std::size_t left = 0;
    int reader = 0;  // else the stack index of the reader function
    int keep = 0;    // and of the slot that keeps its last piece
    bool refuseBinary = false;  // the first piece must not start a precompiled chunk
    std::uint32_t recent = 0;  // the last four bytes read
    std::int64_t jumps = 0;    // gotos and labels so far
};

void chargePiece(ChunkSource& source, const char* piece, std::size_t size) {
    std::uint32_t recent = source.recent;
    std::int64_t jumps = source.jumps;
    constexpr std::uint32_t kGoto = std::uint32_t('g') << 24 | std::uint32_t('o') << 16 | std::uint32_t('t') << 8 | 'o';
    for (std::size_t i = 0; i < size; ++i) {
        recent = recent << 8 | uc(piece[i]);
        if ((recent & 0xFFFFu) == (std::uint32_t(':') << 8 | ':') || recent == kGoto) ++jumps;
    }
    source.meter.step(kStepsPerChunkByte * static_cast<std::int64_t>(size) +
                      (jumps * jumps - source.jumps * source.jumps) / 2);
    source.recent = recent;
    source.jumps = jumps;
    source.meter.flush();
}

const char* readChunk(lua_State* L, void* data, std::size_t* size) {
    ChunkSource& source = *static_cast<ChunkSource*>(data);
    const char* piece = nullptr;
    if (!source.reader) {
        *size = std::min(source.left, kChunkSlice);
        if (*size == 0) return nullptr;
        piece = source.text;
        source.text += *size;
        source.left -= *size;
    } else {
        source.meter.step(kStepsPerReaderCall);
        luaL_checkstack(L, 2, "too many nested functions");
        lua_pushvalue(L, source.reader);
        lua_call(L, 0, 1);
        if (lua_isnil(L, -1)) {
            lua_pop(L, 1);
            *size = 0;
            return nullptr;
        }
        if (!lua_isstring(L, -1)) luaL_error(L, "reader function must return a string");
        lua_replace(L, source.keep);
        piece = lua_tolstring(L, source.keep, size);
    }
    chargePiece(source, piece, *size);
    // The compiler tells a precompiled chunk by its first byte, read from the first
    // piece (an empty one ends the chunk).
    if (source.refuseBinary) {
        source.refuseBinary = false;
        if (*size > 0 && piece[0] == LUA_SIGNATURE[0]) {
            lua_pushstring(L, kBinaryRefused);
            lua_error(L);
        }
    }
    return piece;
}

// Compiles the chunk of source for the mode a script asked for (Lua's "bt" when it
// asked for none): a text chunk loads where the mode lets it, and is refused as Lua
// refuses it ("attempt to load a text chunk (mode is 'b')") where not; a precompiled
// chunk never loads, whatever the mode, and is refused as a text-only load refuses it.
int loadChunk(lua_State* L, ChunkSource& source, const char* chunkName, const char* mode) {
    if (!mode) mode = "bt";
    const bool text = std::strchr(mode, 't') != nullptr;
    const bool binary = std::strchr(mode, 'b') != nullptr;
    if (text && binary) {
        mode = "t";
    } else if (binary) {
        // Lua refuses the text itself, naming the script's mode; the binary chunk
        // that this mode would let in is refused before the compiler sees it.
        source.refuseBinary = true;
    }
    return lua_load(L, &readChunk, &source, chunkName, mode);
}

// load(chunk [, chunkname [, mode [, env]]]): text chunks, as the mode allows.
int baseLoad(lua_State* L) {
    constexpr int kReservedSlot = 5;
    std::size_t l = 0;
    const char* s = lua_tolstring(L, 1, &l);
    const char* mode = luaL_optstring(L, 3, "bt");
    const int env = !lua_isnone(L, 4) ? 4 : 0;
    ChunkSource source(L);
    int status = LUA_OK;
    if (s) {
        const char* chunkName = luaL_optstring(L, 2, s);
        source.text = s;
        source.left = l;
        status = loadChunk(L, source, chunkName, mode);
    } else {
        const char* chunkName = luaL_optstring(L, 2, "=(load)");
        luaL_checktype(L, 1, LUA_TFUNCTION);
        lua_settop(L, kReservedSlot);
        source.reader = 1;
        source.keep = kReservedSlot;
        status = loadChunk(L, source, chunkName, mode);
    }
    return loadAnswer(L, status, env);
}

void replace(lua_State* L, const char* library, const char* name, lua_CFunction f) {
    if (library) lua_getglobal(L, library);
    else lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_GLOBALS);
    if (!lua_istable(L, -1)) {
        lua_pop(L, 1);
        return;
    }
    lua_pushcfunction(L, f);
    lua_setfield(L, -2, name);
    lua_pop(L, 1);
}

}  // namespace

int loadAnswer(lua_State* L, int status, int envIndex) {
    if (status != LUA_OK) {
        // The compiler catches the error of a stop; the call stays stopped.
        if (State::from(L).stopped()) return lua_error(L);
        lua_pushnil(L);
        lua_insert(L, -2);
        return 2;
    }
    if (envIndex != 0) {
        lua_pushvalue(L, envIndex);
        if (!lua_setupvalue(L, -2, 1)) lua_pop(L, 1);
    }
    return 1;
}

int loadBoundedText(lua_State* L, const char* text, std::size_t size, const char* chunkName, const char* mode) {
    ChunkSource source(L);
    source.text = text;
    source.left = size;
    return loadChunk(L, source, chunkName, mode);
}

void installBoundedLibrary(lua_State* L) {
    replace(L, LUA_STRLIBNAME, "find", &strFind);
    replace(L, LUA_STRLIBNAME, "match", &strMatch);
    replace(L, LUA_STRLIBNAME, "gmatch", &strGmatch);
    replace(L, LUA_STRLIBNAME, "gsub", &strGsub);
    replace(L, LUA_STRLIBNAME, "rep", &strRep);
    replace(L, LUA_TABLIBNAME, "move", &tabMove);
    replace(L, LUA_TABLIBNAME, "sort", &tabSort);
    replace(L, LUA_TABLIBNAME, "insert", &tabInsert);
    replace(L, LUA_TABLIBNAME, "remove", &tabRemove);
    replace(L, LUA_TABLIBNAME, "concat", &tabConcat);
    replace(L, nullptr, "load", &baseLoad);
    replace(L, nullptr, "xpcall", &baseXpcall);
    charge(L, LUA_STRLIBNAME, "byte", kPerResult);
    charge(L, LUA_STRLIBNAME, "char", kPerArgument);
    charge(L, LUA_STRLIBNAME, "format", kFormat);
    charge(L, LUA_STRLIBNAME, "lower", kCaseChange);
    charge(L, LUA_STRLIBNAME, "upper", kCaseChange);
    charge(L, LUA_STRLIBNAME, "reverse", kReversal);
    charge(L, LUA_STRLIBNAME, "sub", kSubstring);
    charge(L, LUA_STRLIBNAME, "pack", kPack);
    charge(L, LUA_STRLIBNAME, "packsize", kPackSize);
    charge(L, LUA_STRLIBNAME, "unpack", kUnpack);
    charge(L, LUA_STRLIBNAME, "dump", kDump);
    charge(L, LUA_TABLIBNAME, "pack", kPerElementArgument);
    charge(L, LUA_TABLIBNAME, "unpack", kPerElementResult);
    charge(L, LUA_MATHLIBNAME, "max", kPerArgument);
    charge(L, LUA_MATHLIBNAME, "min", kPerArgument);
    charge(L, nullptr, "select", kPerResult);
    charge(L, nullptr, "print", kPrint);
    charge(L, nullptr, "tonumber", kToNumber);
    charge(L, nullptr, "collectgarbage", kCollect);
    charge(L, nullptr, "setmetatable", kSetMetatable);
    chargeRequire(L);
}

}  // namespace drav::lua
