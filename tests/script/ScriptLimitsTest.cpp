// What one script call may cost: string matching and the other long library calls
// count against the instruction bound by the work they do, a call also ends at its
// deadline, and each host's memory is capped. Our library functions must answer
// exactly as Lua's own do, which the first tests check against a plain Lua state with
// the standard library.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"

namespace {

using namespace drav;
using namespace drav::lua;
using namespace std::literals;

// Shows every result with its type, or the error; the same text in both states.
constexpr const char* kShow =
    "function show(...)\n"
    "  local t = {}\n"
    "  for i = 1, select('#', ...) do local v = select(i, ...); t[i] = type(v) .. ':' .. tostring(v) end\n"
    "  return table.concat(t, ',')\n"
    "end\n"
    "function collect(iter)\n"
    "  local t = {}\n"
    "  for a, b in iter do t[#t + 1] = tostring(a) .. '|' .. tostring(b) end\n"
    "  return table.concat(t, ';')\n"
    "end\n"
    "function joined(...) return show(...) end\n"
    "function nothing() end\n";

// A plain Lua state with Lua's own library and the helpers above.
class ReferenceState {
public:
    ReferenceState() : L_(luaL_newstate()) {
        luaL_openlibs(L_);
        if (luaL_dostring(L_, kShow) != LUA_OK) ADD_FAILURE() << lua_tostring(L_, -1);
    }
    ~ReferenceState() { lua_close(L_); }
    ReferenceState(const ReferenceState&) = delete;
    ReferenceState& operator=(const ReferenceState&) = delete;
    lua_State* get() const { return L_; }

private:
    lua_State* L_;
};

std::string evalIn(lua_State* L, const std::string& expression) {
    const int top = lua_gettop(L);
    const std::string chunk = "return show(" + expression + ")";
    std::string out;
    if (luaL_loadbuffer(L, chunk.data(), chunk.size(), "=case") != LUA_OK || lua_pcall(L, 0, 1, 0) != LUA_OK)
        out = std::string("error: ") + (lua_tostring(L, -1) ? lua_tostring(L, -1) : "?");
    else
        out = lua_tostring(L, -1) ? lua_tostring(L, -1) : "?";
    lua_settop(L, top);
    return out;
}

TEST(ScriptLimits, StringMatchingAnswersAsLuasOwnLibrary) {
    ReferenceState reference;
    StatePtr host = newHost();
    host->run(kShow);

    const char* cases[] = {
        // find: plain and with patterns, starting positions
        "('hello world'):find('o w')", "('hello world'):find('o', 6)", "('hello world'):find('l+')",
        "('hello'):find('')", "('hello'):find('', 6)", "('hello'):find('', 10)", "('hello'):find('l', -2)",
        "('abc'):find('b', -10)", "('a.b'):find('.', 1, true)", "('a+b'):find('+', 1, true)",
        "('a.b'):find('.')", "('hello'):find('^h')", "('hello'):find('^e')", "('hello'):find('o$')",
        "('hel$lo'):find('l$l')", "('a\\0b'):find('\\0')", "('a\\0b'):find('[\\0]')", "('az'):find('%z')",
        "('THE (quick) fox'):find('%((%a+)%)')",
        // match: captures, position captures, repetitions, back-references, sets
        "('  key = value  '):match('^%s*(%w+)%s*=%s*(.-)%s*$')", "('2024-12-15'):match('(%d+)-(%d+)-(%d+)')",
        "('hello'):match('()ll()')", "('f(a(b)c)d'):match('%b()')", "('f(a(b)c'):match('%b()')",
        "('abcabc'):match('(a)(b)(c)%1%2%3')", "('aaa'):match('a-b')", "('aaab'):match('a-b')",
        "('aaa'):find('a?a?a?aaa')", "('ab'):match('^(a?)(b?)$')", "('  x'):match('^%s*()')",
        "('[]'):find('[]]')", "('a-z'):find('[a%-z]')", "('5x'):find('[^%d]')", "('_'):find('[%a_]')",
        "('-'):find('[+-]')", "('q'):find('[a-fp-r]')", "('Q'):find('[^%u]')", "('x1'):match('%W*(%w)')",
        "('THE (quick) fox'):match('%f[%a]%a+', 5)", "('hello.'):match('%p')", "('\\t x'):match('%S')",
        "('0x1F'):match('%x+$')", "('aBc'):match('%l%u%l')", "('a\\1'):match('%c')",
        // gsub: every kind of replacement, counts, empty matches
        "('x = 10, y = 20'):gsub('(%w+) = (%w+)', '%2 = %1')", "('hello world'):gsub('o', {o = '0'})",
        "('hello world'):gsub('%w+', '%0 %0', 1)", "('abc'):gsub('', '-')", "('abc'):gsub('%w', '%%')",
        "('a,b,,c'):gsub(',', ';')", "('abc'):gsub('.', {a = 'x', b = false})",
        "('THE (quick) fox'):gsub('%f[%a]%a+', function(w) return w:lower() end)",
        "('abc'):gsub('(b)', function(b) return nil end)", "('hello'):gsub('^h', 'j')", "('hello'):gsub('l*', '.')",
        "('abc'):gsub('()', '%1')", "('abc'):gsub('b', 7)",
        // gmatch, empty matches after non-empty ones included
        "collect(('one two  three'):gmatch('%a+'))", "collect(('k1=v1, k2=v2'):gmatch('(%w+)=(%w+)'))",
        "collect(('abc'):gmatch('()'))", "collect(('aXbXc'):gmatch('[^X]*'))", "collect(('^a^b'):gmatch('^%a'))",
        // errors, with their texts
        "('abc'):find('[a')", "('abc'):find('%')", "('abc'):find('(a')", "('abc'):find('a)')",
        "('abc'):find('%b')", "('abc'):find('%f')", "('abc'):find('%fx')", "('abc'):find('%1')",
        "('abc'):gsub('b', '%2')", "('abc'):gsub('b', '%x')", "('abc'):gsub('(b)', function() return {} end)",
        "('abc'):gsub('b', true)", "string.find('abc')", "string.rep('a', 40):find(string.rep('(a)', 33))",
        "string.rep('a', 300):match(string.rep('a?', 250) .. string.rep('a', 250))",
        // a back-reference to a position capture never matches
        "string.match('b$', '()%-*%1', 2)", "('\\9'):match('(()%2%-%e1)', 2)", "('abc'):match('()()%2-()$')",
        "('aa'):find('()a%1')", "collect(('abab'):gmatch('()%1'))", "('abab'):gsub('(a)()%2', 'x')",
        // the other replaced functions
        "('x'):rep(3, ',')", "('x'):rep(0)", "('ab'):rep(2)", "('x'):rep(-1, ',')", "(''):rep(5, '')",
        "('abc'):rep(7, '--')", "(''):rep(4, 'ab')", "('xy'):rep(1, ',')", "('ab'):rep(5, '')",
        "('x'):rep(2^31)", "('x'):rep(2^30, ',')", "('x'):rep(1.5)", "string.rep()", "('x'):rep(2, {})",
        "table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')", "table.concat(table.move({1, 2, 3}, 1, 2, 1, {}), ',')",
        "table.concat(table.move({1, 2, 3, 4, 5}, 2, 5, 1), ',')", "#table.move({1, 2}, 3, 2, 1)",
        "table.concat(table.move(setmetatable({}, {__index = function(_, k) return k * 10 end}), 1, 3, 1, {}), ',')",
        // table.move past its limits, and its argument errors
        "table.move({}, -1, math.maxinteger, 1)", "table.move({}, math.mininteger, -1, 1)",
        "table.move({}, 1, math.maxinteger, 2)", "table.move({}, 2, 3, math.maxinteger)",
        "table.move(nil, 1, 2, 3)", "table.move({}, 1, 2)", "table.move({}, 1, 2, 3, 5)", "table.move({}, 'x', 2, 3)",
        "table.move('text', 1, 2, 3)", "pcall(table.move, {}, -1, math.maxinteger, 1)",
        "(function() local t = {3, 1, 2} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for i = 1, 300 do t[i] = (i * 7919) % 1009 end table.sort(t) "
        "return table.concat(t, ',') end)()",
        "(function() local t = {'pear', 'fig', 'apple', 'Fig', 'fig'} table.sort(t) return table.concat(t, ',') end)()",
        "table.sort({1, 'a'})", "table.sort({3, 1, 2}, 5)", "table.sort()", "table.sort({5, 4, 3, 2, 1, 0}, "
        "function() return true end)", "table.sort(setmetatable({}, {__len = function() return math.maxinteger end}))",
        "table.sort(setmetatable({}, {__len = function() return 2.5 end}))",
        // the other functions that are ours or charged around Lua's own
        "(function() local t = {1, 2, 3} table.insert(t, 2, 'x') table.insert(t, 'y') return table.concat(t, ',') end)()",
        "table.insert({1, 2}, 5, 'x')", "table.insert({1, 2}, 0, 'x')", "table.insert({}, 1, 2, 3)", "table.insert({})",
        "table.insert(nil, 1)", "table.insert({}, 'a', 1)", "table.insert({}, 1.5, 1)",
        "table.insert(setmetatable({}, {__len = function() return math.maxinteger end}), 1, 'x')",
        "(function() local t = {1, 2, 3} return table.remove(t, 1), table.concat(t, ',') end)()",
        "(function() local t = {1, 2, 3} return table.remove(t), #t end)()", "table.remove({})", "table.remove({}, 0)",
        "table.remove({1}, 3)", "table.remove({1}, 2)", "table.remove({1, 2}, -1)", "table.remove({}, 'x')",
        "table.concat({1, 2, 'x'}, ', ')", "table.concat({1, 2, 3}, '-', 2)", "table.concat({1, 2, 3}, '-', 2, 3)",
        "table.concat({}, 'x', 3, 1)", "table.concat({1, {}, 3})", "table.concat({1, 2}, {})", "table.concat(5)",
        "table.concat(setmetatable({}, {__index = function(_, i) return i * 2 end, __len = function() return 4 end}))",
        "table.unpack({1, 2, 3})", "table.unpack({1, 2, 3}, 2)", "table.unpack({}, 1, 1e8)", "table.pack(1, nil, 3).n",
        "string.byte('hello', 1, -1)", "string.byte('hello', 10)", "string.char(104, 105)", "string.char(256)",
        "string.char('x')", "string.format('%5.2f|%q|%s|%d', 3.14159, 'a\\0\\n\"', {} ~= nil, 7)",
        "string.format('%d', 'x')", "string.format('%q', {})", "string.format('%y', 1)", "string.format('%s')",
        "string.format(5)", "('Mixed Case'):upper()", "('Mixed Case'):lower()", "string.upper()", "('abc'):reverse()",
        "('hello'):sub(2, -2)", "('hello'):sub(-3)", "string.sub()", "string.unpack('i4 z', string.pack('i4 z', 7, 'zz'))",
        "string.pack('i4', 'x')", "string.pack('c2', 'abc')", "string.pack('i17', 1)", "string.packsize('i4 d')",
        "string.packsize('s')", "string.unpack('i4', 'ab')", "select(2, 'a', 'b', 'c')", "select('#', 1, nil)",
        "select(-1, 'a', 'b')", "select(0, 'a')", "math.max(3, 9, 2)", "math.min(3, 9, 2)", "math.max()",
        "tonumber('0x10')", "tonumber('z', 36)", "tonumber('12', 99)", "tonumber(' 10 ')", "tonumber({})",
        "collectgarbage('count') > 0", "collectgarbage('isrunning')", "collectgarbage('nonsense')",
        "getmetatable(setmetatable({}, {__index = {}})) ~= nil", "setmetatable({}, 5)",
        "setmetatable(setmetatable({}, {__metatable = 'locked'}), {})",
        "xpcall(function(...) return ... end, print, 1, nil, 3)",
        "xpcall(error, function(m) return 'handled ' .. m end, 'x')", "xpcall(error, error, 'x')",
        "xpcall(function() error({}) end, type)", "xpcall(function() local x = nil; return x.y end, string.upper)",
        "xpcall(nil, function(m) return m end)", "xpcall(function() end)",
        "xpcall(error, function(m) if m == 'x' then error('again', 0) end return 'then ' .. m end, 'x')",
        "load('return 1 +')", "load('return ...')(5, 6)", "load('return x', 'named', 't', {x = 8})()",
        "load('syntax error here', '=named')", "load(5)",
        "(function() local parts = {'return ', '4', '2'} local i = 0 "
        "return load(function() i = i + 1 return parts[i] end)() end)()",
        "load(function() return {} end)", "load(function() error('reader failed') end)",
        "(function() local n = 0 return load(function() n = n + 1 if n == 1 then return 'return 1' end return '' end)() end)()",
        "type(load(function() return nil end))", "load({})",
        "load('goto x; local a ::x:: return a')", "load('do goto nowhere end')",
        "load('::a:: ::a::')",
    };
    for (const char* c : cases) EXPECT_EQ(evalIn(host->get(), c), evalIn(reference.get(), c)) << c;
}

// Random patterns: a piece of a Lua pattern, good or malformed, drawn from the
// pattern language's every part. The subjects use the same few characters, so that
// patterns match, half match and fail.
class PatternMaker {
public:
    explicit PatternMaker(std::uint32_t seed) : random_(seed) {}

    std::string subject() {
        std::string s;
        for (int n = pick(11); n > 0; --n) s += kSubjectChars[pick(sizeof kSubjectChars - 1)];
        return s;
    }

    std::string pattern() {
        std::string p;
        if (pick(5) == 0) p += '^';
        p += items(1 + pick(5), 0);
        if (pick(5) == 0) p += '$';
        return p;
    }

    std::string replacement() {
        static const char* const pieces[] = {"%0", "%1", "%2", "%3", "x", "%%", "-", "%", "%a", "%9"};
        std::string r;
        for (int n = pick(4); n > 0; --n) r += pieces[pick(std::size(pieces) - (pick(8) == 0 ? 0 : 4))];
        return r;
    }

    int pick(std::size_t n) { return static_cast<int>(random_() % n); }

private:
    static constexpr char kSubjectChars[] = "aab b()$%-.[]^\t\0xA1";

    std::string single() {
        static const char* const classes[] = {".", "%a", "%d", "%s", "%w", "%p", "%l", "%u", "%x", "%c", "%g",
                                              "%z", "%A", "%S", "%W", "%P", "%%", "%.", "%(", "%]", "%-", "%e"};
        switch (pick(4)) {
            case 0: return std::string(1, kSubjectChars[pick(sizeof kSubjectChars - 1)]);
            case 1: return classes[pick(std::size(classes))];
            case 2: {
                static const std::string_view members[] = {"a",  "b",   "a-b", "%a",   "%d",  "]", "^", "-", "%]",
                                                           "(",  "$",   "x-a", "%",    "\0"sv, "A-Z", ".", "[", "%s"};
                std::string set = "[";
                if (pick(3) == 0) set += '^';
                for (int n = 1 + pick(3); n > 0; --n) set += std::string(members[pick(std::size(members))]);
                if (pick(12) != 0) set += ']';  // now and then left open
                return set;
            }
            default: return std::string(1, "ab$"[pick(3)]);
        }
    }

    std::string items(int count, int depth) {
        std::string out;
        for (int i = 0; i < count; ++i) {
            switch (pick(12)) {
                case 0:
                case 1:
                    if (depth < 2) {
                        out += '(' + items(pick(3), depth + 1);
                        if (pick(10) != 0) out += ')';
                        break;
                    }
                    [[fallthrough]];
                case 2: out += "()"; break;
                case 3: out += '%' + std::to_string(1 + pick(3)); break;
                case 4: out += std::string("%b") + "()ab"[pick(4)] + "()ab"[pick(4)]; break;
                case 5: out += "%f" + single(); break;
                case 6: out += std::string(1, "%)(]"[pick(4)]); break;  // stray, often malformed
                default: {
                    out += single();
                    if (pick(5) < 2) out += "*+-?"[pick(4)];
                }
            }
        }
        return out;
    }

    std::mt19937 random_;
};

void setString(lua_State* L, const char* name, const std::string& value) {
    lua_pushlstring(L, value.data(), value.size());
    lua_setglobal(L, name);
}

TEST(ScriptLimits, RandomPatternsAnswerAsLuasOwnLibrary) {
    ReferenceState reference;
    StatePtr host = newHost();
    host->run(kShow);
    PatternMaker maker(20261217u);
    static const char* const calls[] = {
        "S:find(P)", "S:find(P, I)", "S:find(P, I, true)", "S:match(P)", "S:match(P, I)", "collect(S:gmatch(P))",
        "S:gsub(P, R)", "S:gsub(P, R, N)", "S:gsub(P, joined)", "S:gsub(P, nothing)", "S:gsub(P, {a = 'A', [1] = 'one'})",
    };
    int failures = 0;
    for (int i = 0; i < 4000 && failures < 20; ++i) {
        const std::string subject = maker.subject();
        const std::string pattern = maker.pattern();
        const std::string replacement = maker.replacement();
        const int init = maker.pick(subject.size() + 6) - 3;
        const int count = maker.pick(4);
        const char* call = calls[maker.pick(std::size(calls))];
        std::string results[2];
        for (int which = 0; which < 2; ++which) {
            lua_State* L = which == 0 ? host->get() : reference.get();
            setString(L, "S", subject);
            setString(L, "P", pattern);
            setString(L, "R", replacement);
            lua_pushinteger(L, init);
            lua_setglobal(L, "I");
            lua_pushinteger(L, count);
            lua_setglobal(L, "N");
            results[which] = evalIn(L, call);
        }
        if (results[0] != results[1]) {
            ++failures;
            ADD_FAILURE() << "case " << i << ": " << call << " with S = " << testing::PrintToString(subject)
                          << ", P = " << testing::PrintToString(pattern) << ", R = " << testing::PrintToString(replacement)
                          << ", I = " << init << ", N = " << count << "\n  ours: " << results[0]
                          << "\n  Lua's: " << results[1];
        }
    }
}

// Installs a data pack with the given files as the game pack for one test.
class PackScope {
public:
    explicit PackScope(std::initializer_list<std::pair<const std::string, std::string>> files) {
        PackWriter writer;
        for (const auto& [name, text] : files) writer.add(name, text);
        path_ = std::filesystem::temp_directory_path() / ("drav_limits_test_" + std::to_string(::getpid()) + ".dat");
        writer.writeTo(path_.string());
        setGamePack(std::make_shared<Datapack>(std::vector<std::string>{path_.string()}));
    }
    ~PackScope() {
        setGamePack(nullptr);
        std::error_code ignored;
        std::filesystem::remove(path_, ignored);
    }

private:
    std::filesystem::path path_;
};

class InstructionLimitScope {
public:
    explicit InstructionLimitScope(std::int64_t limit) : saved_(instructionLimit()) { setInstructionLimit(limit); }
    ~InstructionLimitScope() { setInstructionLimit(saved_); }

private:
    std::int64_t saved_;
};

class TimeLimitScope {
public:
    explicit TimeLimitScope(std::chrono::milliseconds limit) : saved_(timeLimit()) { setTimeLimit(limit); }
    ~TimeLimitScope() { setTimeLimit(saved_); }

private:
    std::chrono::milliseconds saved_;
};

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
}

// load and loadfile take a text chunk where their mode lets them, as Lua 5.3's do
// (with Lua's "bt" when no mode is given), and answer Lua's nil and message where it
// does not; a precompiled chunk loads under no mode (Lua 5.3 does not verify
// bytecode), refused as a text-only load refuses it. Each chunk comes as a string,
// from a reader function in pieces, and as a file.
TEST(ScriptLimits, LoadAnswersForItsModeAsLuasOwn) {
    ReferenceState reference;
    lua_State* R = reference.get();
    ASSERT_EQ(luaL_dostring(R, "return string.dump(load('return 1'))"), LUA_OK);
    std::size_t size = 0;
    const char* dumped = lua_tolstring(R, -1, &size);
    const std::string binary(dumped, size);  // the same Lua on both sides reads it
    lua_pop(R, 1);
    const auto dir = std::filesystem::temp_directory_path() / ("drav_load_modes_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::pair<std::string, std::string> files[] = {{"ret.lua", "return 1"}, {"ret.luac", binary}};
    for (const auto& [name, bytes] : files) std::ofstream(dir / name, std::ios::binary) << bytes;
    PackScope pack({{"Scripts/lib/ret.lua", "return 1"}, {"Scripts/lib/ret.luac", binary}});
    StatePtr host = newHost();
    host->run(kShow);

    constexpr const char* kHelpers =
        "function answer(f, m) if f then return 'runs', f() end return f, m end\n"
        "function reader(s)\n"
        "  local i = 0\n"
        "  return function() i = i + 1 if i == 1 then return s:sub(1, 3) elseif i == 2 then return s:sub(4) end end\n"
        "end\n";
    for (lua_State* L : {host->get(), R}) {
        ASSERT_EQ(luaL_dostring(L, kHelpers), LUA_OK) << lua_tostring(L, -1);
        setString(L, "T", "return 1");
        setString(L, "B", binary);
    }
    setString(host->get(), "FT", "Scripts/lib/ret.lua");
    setString(host->get(), "FB", "Scripts/lib/ret.luac");
    setString(R, "FT", (dir / "ret.lua").string());
    setString(R, "FB", (dir / "ret.luac").string());

    const char* const modes[] = {"", ", nil", ", 't'", ", 'bt'", ", 'tb'", ", 'b'", ", ''", ", 'x'"};
    const char* const kRefused = "nil:nil,string:attempt to load a binary chunk (mode is 't')";
    for (const char* mode : modes) {
        for (const char* kind : {"T", "B"}) {
            const std::string k = kind;
            const std::string calls[] = {"answer(load(" + k + ", '=c'" + mode + "))",
                                         "answer(load(reader(" + k + "), '=c'" + mode + "))",
                                         "answer(loadfile(F" + k + mode + "))"};
            for (const std::string& call : calls) {
                const std::string lua = evalIn(R, call);
                const std::string ours = evalIn(host->get(), call);
                // Where Lua would run a precompiled chunk, ours refuses it.
                const bool luaRunsBinary = k == "B" && lua == "string:runs,number:1";
                EXPECT_EQ(ours, luaRunsBinary ? kRefused : lua) << call;
            }
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}

// A hostile script runs in a child process of its own under a short time limit, so
// that one our bounds fail to stop fails in seconds, naming its case, instead of
// hanging the test program until CTest's limit. It guards against hangs and measures
// nothing: the limit is many times what any case takes, scaled by the time factor of
// the test run (DRAV_TIME_FACTOR, 3 when not set, as in ./test.sh). The child leaves
// with _exit, without a leak check of its own: in a forked child the leak checker
// would take what the parent's other threads hold for leaks.
std::chrono::seconds caseTimeLimit() {
    const char* text = std::getenv("DRAV_TIME_FACTOR");
    const int factor = text && std::atoi(text) > 0 ? std::atoi(text) : 3;
    return std::chrono::seconds(5 * factor);
}

// Ends the child's answers: a child that leaves before it (status 0 all the same)
// gave no answer the case can go by.
constexpr std::uint64_t kAnswersEnd = ~std::uint64_t{0};

// What body gave in the child, or nothing (and a failure naming the case) when the
// child did not end in time, ended abnormally, or ended before it gave all its answers.
std::optional<std::vector<std::string>> inChild(const std::string& name,
                                                const std::function<std::vector<std::string>()>& body) {
    const std::chrono::seconds limit = caseTimeLimit();
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << name << ": no pipe for the child";
        return std::nullopt;
    }
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(static_cast<unsigned>(2 * limit.count()));  // should the parent be gone
        std::string out;
        for (const std::string& answer : body()) {
            const std::uint64_t size = answer.size();
            out.append(reinterpret_cast<const char*>(&size), sizeof size);
            out += answer;
        }
        out.append(reinterpret_cast<const char*>(&kAnswersEnd), sizeof kAnswersEnd);
        for (std::size_t done = 0; done < out.size();) {
            const ssize_t written = ::write(fds[1], out.data() + done, out.size() - done);
            if (written <= 0 && errno != EINTR) ::_exit(3);
            if (written > 0) done += static_cast<std::size_t>(written);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    if (pid < 0) {
        ::close(fds[0]);
        ADD_FAILURE() << name << ": no child process";
        return std::nullopt;
    }
    std::string got;
    bool ended = false;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) break;
        pollfd ready{fds[0], POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) break;
        char buffer[4096];
        const ssize_t n = ::read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ended = true;
            break;
        }
        got.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (!ended) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (!ended) {
        ADD_FAILURE() << name << ": still running after " << limit.count() << " s, killed (a hang no bound ended)";
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        ADD_FAILURE() << name << ": the child ended abnormally (wait status " << status << ")";
        return std::nullopt;
    }
    std::vector<std::string> answers;
    for (std::size_t at = 0; at + sizeof(std::uint64_t) <= got.size();) {
        std::uint64_t size = 0;
        std::memcpy(&size, got.data() + at, sizeof size);
        at += sizeof size;
        if (size == kAnswersEnd && at == got.size()) return answers;
        if (size > got.size() - at) break;
        answers.push_back(got.substr(at, static_cast<std::size_t>(size)));
        at += static_cast<std::size_t>(size);
    }
    ADD_FAILURE() << name << ": the child ended (exit status " << WEXITSTATUS(status) << ") before it gave its answers ("
                  << answers.size() << " whole, " << got.size() << " bytes)";
    return std::nullopt;
}

// A child that leaves early, even with status 0, fails its case by name, and the
// table goes on: no answer is read from what it did not write.
TEST(ScriptLimits, ACaseWhoseChildEndsBeforeItAnswersFailsByName) {
    EXPECT_NONFATAL_FAILURE(
        {
            const auto answers = inChild("LeavesEarly", []() -> std::vector<std::string> { ::_exit(0); });
            EXPECT_FALSE(answers.has_value());
        },
        "LeavesEarly: the child ended (exit status 0) before it gave its answers");
    const auto answers = inChild("Answers", [] { return std::vector<std::string>{"one", "", "three"}; });
    ASSERT_TRUE(answers.has_value());
    EXPECT_EQ(*answers, (std::vector<std::string>{"one", "", "three"}));
}

// The text of what the call threw, or the value it gave.
template <typename Call>
std::string answerOf(Call call) {
    try {
        return std::to_string(call());
    } catch (const std::exception& e) {
        return e.what();
    }
}

constexpr const char* kTrap = "Scripts/Levels/Trap.lua";

TEST(ScriptLimits, LongLibraryCallsEndWithTheRunawayErrorNamingTheScript) {
    PackScope pack({{kTrap,
                     "subject = string.rep('a', 3000)\n"
                     "function onEnter() return string.find(subject, '.-.-.-b') end\n"
                     "function viaMethod() return subject:match('(.-)(.-)(.-)b') end\n"
                     "function viaGsub() return subject:gsub('.-.-.-b', 'x') end\n"
                     "function viaGmatch() for w in subject:gmatch('.-.-.-b') do end end\n"
                     "function guarded() pcall(string.find, subject, '.-.-.-b') return 'went on' end\n"
                     "function moveNothing() table.move({}, 1, 1e15, 2) end\n"
                     "function repeatNothing() return #string.rep('', 1e15) + #string.rep('', 1e15, '') end\n"
                     "function repeatHuge() return #string.rep('x', 1536 * 1024 * 1024) end\n"
                     "function fine() local text = string.rep('key = value\\n', 2000)\n"
                     "  local n = 0 for k, v in text:gmatch('(%w+) = (%w+)') do n = n + 1 end\n"
                     "  return n + select(2, text:gsub('value', 'v')) end\n"}});
    InstructionLimitScope limit(2'000'000);

    const struct {
        const char* hook;
        const char* where;
    } cases[] = {
        {"onEnter", "function 'onEnter' of script 'Scripts/Levels/Trap.lua', line 2"},
        {"viaMethod", "function 'viaMethod' of script 'Scripts/Levels/Trap.lua', line 3"},
        {"viaGsub", "function 'viaGsub' of script 'Scripts/Levels/Trap.lua', line 4"},
        {"viaGmatch", "function 'viaGmatch' of script 'Scripts/Levels/Trap.lua', line 5"},
        // The script's pcall catches the error, but the next instruction fails again.
        {"guarded", "function 'guarded' of script 'Scripts/Levels/Trap.lua', line 6"},
        {"moveNothing", "function 'moveNothing' of script 'Scripts/Levels/Trap.lua', line 7"},
    };
    for (const auto& c : cases) {
        const auto answers = inChild(c.hook, [&] {
            StatePtr host = newHost();
            ScriptEnvironment script(kTrap, host);
            return std::vector<std::string>{errorOf([&] { script.call(c.hook); })};
        });
        if (!answers) continue;
        const std::string& error = answers->at(0);
        EXPECT_NE(error.find(kRunawayMessage), std::string::npos) << c.hook << ": " << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.hook << ": " << error;
    }
    const auto nothing = inChild("repeatNothing", [] {
        StatePtr host = newHost();
        ScriptEnvironment script(kTrap, host);
        return std::vector<std::string>{answerOf([&] { return script.call<int>("repeatNothing"); })};
    });
    if (nothing) {
        EXPECT_EQ(nothing->at(0), "0");
    }
    StatePtr host = newHost();
    ScriptEnvironment script(kTrap, host);
    // A result over the memory cap fails for the memory, as in Lua, however little of
    // the bound its copying would leave.
    const std::string huge = errorOf([&] { script.call("repeatHuge"); });
    EXPECT_NE(huge.find("not enough memory"), std::string::npos) << huge;
    // The host goes on, and ordinary text work fits the bound easily.
    EXPECT_EQ(script.call<int>("fine"), 4000);
}

// Scripts that froze the game for good, or for many seconds, from a level's step hook:
// work that Lua runs with the instruction hook off (an xpcall message handler, a
// finalizer) or that library functions do in C without an instruction the hook could
// count. Each stops with the error that names the script and the line, and the host
// answers the next call. The bound is small and the clock far, so that the charges
// alone stop them: each with the instruction bound named.
TEST(ScriptLimits, HostileScriptsStopNamingTheScriptAndTheHostGoesOn) {
    const struct {
        const char* name;
        int line;  // where the error is raised, the body starting on line 2
        const char* body;
        const char* error = kRunawayMessage;
    } cases[] = {
        {"HandlerLoops", 2, "  xpcall(error, function() while true do end end, 'x')\n"},
        {"HandlerAfterStop", 2, "  xpcall(function() while true do end end, function() while true do end end)\n"},
        // Once stopped, the call stays stopped: no message handler runs to swallow the
        // stop, be it one that returns, a library function, or one that catches errors
        // itself, and a handler that was stopped is not given its own error to return.
        {"HandlerReturns", 2,
         "  xpcall(function() while true do end end, function(m) return m end)\n"
         "  return 'went on'\n"},
        {"HandlerFromLibrary", 2,
         "  xpcall(function() while true do end end, tostring)\n"
         "  return 'went on'\n"},
        {"HandlerCatches", 2,
         "  xpcall(function() while true do end end, function(m) pcall(error, m) return 'swallowed' end)\n"
         "  return 'went on'\n"},
        {"HandlerRetries", 2,
         "  xpcall(function() while true do end end,\n"
         "         function(m) return select(2, xpcall(error, function(e) return e end, m)) end)\n"
         "  return 'went on'\n"},
        {"HandlerStoppedThenReturns", 2,
         "  xpcall(error, function(m) if m == 'x' then while true do end end return 'swallowed' end, 'x')\n"
         "  return 'went on'\n"},
        {"StoppedInHandler", 2,
         "  xpcall(error, function() xpcall(function() while true do end end,\n"
         "                                 function() return 'again' end) end, 'x')\n"
         "  return 'went on'\n"},
        {"ToStringLoops", 2, "  error(setmetatable({}, {__tostring = function() while true do end end}))\n"},
        {"Finalizer", 2, "  setmetatable({}, {__gc = function() while true do end end})\n",
         "bad argument #2 to 'setmetatable' (a script's table cannot have a finalizer (__gc))"},
        {"InsertLong", 3,
         "  local t = setmetatable({}, {__len = function() return 2^53 end})\n"
         "  table.insert(t, 1, 'x')\n"},
        {"RemoveLong", 4,
         "  local t = setmetatable({}, {__len = function() return math.maxinteger // 2 end,\n"
         "                              __index = rawequal, __newindex = rawequal})\n"
         "  table.remove(t, 1)\n"},
        {"InsertThroughLibrary", 3,
         "  local t = setmetatable({}, {__len = function() return 2^53 end, __index = rawget, __newindex = rawset})\n"
         "  table.insert(t, 1, 'x')\n"},
        {"ConcatLong", 3,
         "  local t = setmetatable({}, {__index = tostring})\n"
         "  return table.concat(t, '', 1, 2^40)\n"},
        // Elements of one byte and empty ones: only the charge per element stops these
        // (and those below that spin on a library call given many values).
        {"ConcatOneByte", 3,
         "  local t = setmetatable({}, {__index = rawlen})\n"
         "  return table.concat(t, '', 1, 2^40)\n"},
        {"ConcatEmpty", 3,
         "  local t = setmetatable({}, {__index = table.concat})\n"
         "  return table.concat(t, '', 1, 2^40)\n"},
        {"SortLong", 4,
         "  local t = setmetatable({}, {__len = function() return 2^30 end,\n"
         "                              __index = rawlen, __newindex = rawequal})\n"
         "  table.sort(t)\n"},
        {"PackSpin", 2,
         "  local function spin(...) while true do table.pack(...) end end\n"
         "  spin(table.unpack(setmetatable({}, {__index = rawlen}), 1, 200000))\n"},
        {"SelectSpin", 2,
         "  local function spin(...) while true do select(1, ...) end end\n"
         "  spin(table.unpack(setmetatable({}, {__index = rawlen}), 1, 200000))\n"},
        {"MaxSpin", 2,
         "  local function spin(...) while true do math.max(...) end end\n"
         "  spin(table.unpack(setmetatable({}, {__index = rawlen}), 1, 200000))\n"},
        {"CharSpin", 2,
         "  local function spin(...) while true do string.char(...) end end\n"
         "  spin(table.unpack(setmetatable({}, {__index = rawlen}), 1, 200000))\n"},
        {"ByteSpin", 3,
         "  local s = string.rep('a', 200000)\n"
         "  while true do s:byte(1, -1) end\n"},
        {"UnpackLoop", 3,
         "  local t = setmetatable({}, {__index = rawequal})\n"
         "  while true do select('#', table.unpack(t, 1, 999000)) end\n"},
        {"ReaderGarbage", 2, "  load(collectgarbage)\n"},
        {"ReaderRandom", 2, "  load(math.random)\n"},
        {"ManyGotos", 4,
         "  local t = {}\n"
         "  for i = 1, 20000 do t[i] = 'goto l' .. i .. ' ::l' .. i .. '::' end\n"
         "  load(table.concat(t, ' '))\n"},
        {"BigChunk", 2, "  load(string.rep('x = 1 ', 400000))\n"},
        {"QuoteBig", 3,
         "  local s = string.rep('\\0', 1000000)\n"
         "  return string.format('%q', s)\n"},
        {"UpperLoop", 4,
         "  local s = string.rep('a', 1000000)\n"
         "  for i = 1, 1000 do local x = i * 2 end\n"
         "  while true do s = s:upper():lower() end\n"},
        {"PackPadding", 2, "  while true do string.pack('c100000000', '') end\n"},
        {"PackLoop", 5,
         "  local format, values = string.rep('i16', 1000), {}\n"
         "  for i = 1, 1000 do values[i] = i end\n"
         "  for i = 1, 1000 do local x = i * 2 end\n"
         "  while true do string.pack(format, table.unpack(values)) end\n"},
        {"ReverseLoop", 3,
         "  local s = string.rep('ab', 500000)\n"
         "  while true do s = s:reverse() end\n"},
    };
    std::vector<std::pair<const std::string, std::string>> files;
    for (const auto& c : cases)
        files.emplace_back(std::string("Scripts/Levels/") + c.name + ".lua",
                           std::string("function onPartySteppedTo(cell)\n") + c.body +
                               "end\nfunction fine() return 7 end\n");
    PackWriter writer;
    for (const auto& [name, text] : files) writer.add(name, text);
    const auto packPath =
        std::filesystem::temp_directory_path() / ("drav_hostile_test_" + std::to_string(::getpid()) + ".dat");
    writer.writeTo(packPath.string());
    setGamePack(std::make_shared<Datapack>(std::vector<std::string>{packPath.string()}));

    InstructionLimitScope limit(2'000'000);
    // A charge that goes missing then hangs its case, which the case's own limit ends.
    TimeLimitScope farClock(std::chrono::minutes(10));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = std::string("Scripts/Levels/") + c.name + ".lua";
        const auto answers = inChild(c.name, [&] {
            StatePtr host = newHost();
            ScriptEnvironment script(path, host);
            const std::string error =
                errorOf([&] { script.callVoidWithPosition("onPartySteppedTo", IntVector2{3, 4}); });
            return std::vector<std::string>{error, answerOf([&] { return script.call<int>("fine"); })};
        });
        if (!answers) continue;
        const std::string& error = answers->at(0);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        if (c.error == kRunawayMessage) {
            EXPECT_NE(error.find("(more than 2000000 instructions)"), std::string::npos) << error;
        }
        const std::string line = std::to_string(c.line);
        EXPECT_TRUE(error.find("script '" + path + "', line " + line) != std::string::npos ||
                    error.find(path + ":" + line + ":") != std::string::npos)
            << error;
        EXPECT_NE(error.find("while calling 'onPartySteppedTo' in script '" + path + "'"), std::string::npos)
            << error;
        EXPECT_EQ(answers->at(1), "7");
    }
    // A finalizer made as the script loads is refused as well, so that closing the
    // host cannot run it.
    writer = PackWriter();
    writer.add("Scripts/Levels/Keepsake.lua", "keep = setmetatable({}, {__gc = function() while true do end end})\n");
    writer.writeTo(packPath.string());
    setGamePack(std::make_shared<Datapack>(std::vector<std::string>{packPath.string()}));
    const auto atLoad = inChild("Keepsake", [] {
        StatePtr host = newHost();
        const std::string error = errorOf([&] { ScriptEnvironment keepsake("Scripts/Levels/Keepsake.lua", host); });
        host.reset();
        return std::vector<std::string>{error};
    });
    if (atLoad) {
        EXPECT_NE(atLoad->at(0).find("Scripts/Levels/Keepsake.lua:1: bad argument #2 to 'setmetatable'"),
                  std::string::npos)
            << atLoad->at(0);
    }
    setGamePack(nullptr);
    std::error_code ignored;
    std::filesystem::remove(packPath, ignored);
}

// Time the game's own functions take is not the script's: a script that asks for
// something slow (a level change on a slow machine) is not stopped for it, while
// slow instructions between quick calls of the game's functions still are.
TEST(ScriptLimits, TheGamesOwnWorkDoesNotCountAgainstTheScriptsTime) {
    PackScope pack({{"Scripts/Levels/Patient.lua",
                     "function onPartySteppedTo(cell) slowGameWork() return 'done' end\n"
                     "function prepare()\n"
                     "  a = string.rep('x', 8 * 1024 * 1024)\n"
                     "  b = a:sub(1, -2) .. 'x'\n"
                     "end\n"
                     "function mixed() for i = 1, 1e6 do if a == b then CRC32('x') end end end\n"}});
    StatePtr host = newHost();
    // Spins for five times the bound of the thread's own processor time.
    setGlobal(host->get(), "slowGameWork", [] {
        timespec start{}, now{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &start);
        do {
            clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        } while ((now.tv_sec - start.tv_sec) * 1000 + (now.tv_nsec - start.tv_nsec) / 1'000'000 < 1500);
    });
    ScriptEnvironment script("Scripts/Levels/Patient.lua", host);
    script.call("prepare");
    TimeLimitScope bound(std::chrono::milliseconds(300));
    EXPECT_EQ(script.call<std::string>("onPartySteppedTo", IntVector2{1, 1}), "done");
    const std::string error = errorOf([&] { script.call("mixed"); });
    EXPECT_NE(error.find(kRunawayMessage), std::string::npos) << error;
    EXPECT_NE(error.find("script 'Scripts/Levels/Patient.lua', line 6"), std::string::npos) << error;
    EXPECT_NE(error.find("(more than 300 ms)"), std::string::npos) << error;
}

// Calls whose work grows with the length of their texts, each of which froze the game
// for many seconds from a level's step hook; with the game's own bounds each ends in
// the error that names the script. The last one spends its time in single
// instructions (comparisons of two equal 8 MB strings take one each), which only the
// call's time bound can stop.
TEST(ScriptLimits, CallsThatWorkOnLongTextsStopAtTheBound) {
    PackScope pack({{"Scripts/Levels/LongSet.lua",
                     "function onPartySteppedTo(cell)\n"
                     "  return string.find(string.rep('a', 1e5), '[' .. string.rep('b', 1e5) .. ']')\n"
                     "end\n"},
                    {"Scripts/Levels/LongReplacement.lua",
                     "function onPartySteppedTo(cell)\n"
                     "  return string.gsub(string.rep('a', 1000), '(a-)a', string.rep('%1', 1e6))\n"
                     "end\n"},
                    {"Scripts/Levels/LongCompare.lua",
                     "function onPartySteppedTo(cell)\n"
                     "  local a = string.rep('x', 8 * 1024 * 1024)\n"
                     "  local b = a:sub(1, -2) .. 'x'\n"
                     "  local same = 0\n"
                     "  for i = 1, 1e6 do if a == b then same = same + 1 end end\n"
                     "  return same\n"
                     "end\n"}});
    ASSERT_EQ(instructionLimit(), 100'000'000);
    ASSERT_EQ(timeLimit(), kDefaultTimeLimit);
    // A call made here first: each case's child, whose one thread is another, must
    // still be timed by its own thread's clock.
    newHost()->run("return 1");
    const struct {
        const char* script;
        int line;
        bool byClock;  // only the deadline can stop it
    } cases[] = {
        {"Scripts/Levels/LongSet.lua", 2, false},
        {"Scripts/Levels/LongReplacement.lua", 2, false},
        {"Scripts/Levels/LongCompare.lua", 5, true},
    };
    for (const auto& c : cases) {
        const auto answers = inChild(c.script, [&] {
            StatePtr host = newHost();
            ScriptEnvironment script(c.script, host);
            return std::vector<std::string>{
                errorOf([&] { script.callVoidWithPosition("onPartySteppedTo", IntVector2{3, 4}); })};
        });
        if (!answers) continue;
        const std::string& error = answers->at(0);
        EXPECT_NE(error.find(kRunawayMessage), std::string::npos) << c.script << ": " << error;
        EXPECT_NE(error.find("function 'onPartySteppedTo' of script '" + std::string(c.script) + "', line " +
                             std::to_string(c.line)),
                  std::string::npos)
            << error;
        EXPECT_NE(error.find("while calling 'onPartySteppedTo' in script '" + std::string(c.script) + "'"),
                  std::string::npos)
            << error;
        if (c.byClock) {
            EXPECT_NE(error.find("(more than " + std::to_string(kDefaultTimeLimit.count()) + " ms)"), std::string::npos)
                << error;
        }
    }
}

// Gives the states created in one test another cap.
class MemoryLimitScope {
public:
    explicit MemoryLimitScope(std::size_t bytes) : saved_(memoryLimit()) { setMemoryLimit(bytes); }
    ~MemoryLimitScope() { setMemoryLimit(saved_); }

private:
    std::size_t saved_;
};

TEST(ScriptLimits, AHostOverItsCapFailsTheScriptWithNotEnoughMemoryAndGoesOn) {
    PackScope pack({{"Scripts/Levels/Greedy.lua",
                     "function huge() local s = string.rep('x', 1536 * 1024 * 1024) return #s end\n"
                     "function hoard() keep = {} for i = 1, 1e8 do keep[i] = ('x'):rep(64) .. i end end\n"
                     "function caught() local ok, e = pcall(string.rep, 'x', 64 * 1024 * 1024) return e end\n"
                     "function small() keep = nil return #string.rep('y', 100000) end\n"}});
    MemoryLimitScope cap(32u << 20);
    // Filling the memory keeps the collector busy; on a slow build that can take
    // longer than a call's second, and this test is about the memory.
    TimeLimitScope patience(std::chrono::minutes(1));
    StatePtr host = newHost();
    EXPECT_EQ(host->memoryLimit(), 32u << 20);
    ScriptEnvironment script("Scripts/Levels/Greedy.lua", host);

    for (const char* hook : {"huge", "hoard"}) {
        const std::string error = errorOf([&] { script.call(hook); });
        EXPECT_NE(error.find("not enough memory"), std::string::npos) << hook << ": " << error;
        EXPECT_NE(error.find("(a script host may use 32 MB)"), std::string::npos) << hook << ": " << error;
        EXPECT_NE(error.find("while calling '" + std::string(hook) + "' in script 'Scripts/Levels/Greedy.lua'"),
                  std::string::npos)
            << error;
        EXPECT_LE(host->memoryUsed(), host->memoryLimit());
    }
    // A script may catch it itself.
    EXPECT_EQ(script.call<std::string>("caught").rfind("not enough memory", 0), 0u);
    // What the failed calls held is collected, and the host works as before.
    EXPECT_EQ(script.call<int>("small"), 100000);
    host->collectGarbage();
    EXPECT_LT(host->memoryUsed(), 8u << 20);
}

}  // namespace
