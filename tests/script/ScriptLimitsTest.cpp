// What one script call may cost: string matching and the other long library calls
// count against the instruction bound, and each host's memory is capped. Our pattern
// matcher must answer exactly as Lua's own does, which the first test checks against
// a plain Lua state with the standard library.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <unistd.h>

#include "core/Datapack.h"
#include "core/PackWriter.h"
#include "script/ScriptEnvironment.h"
#include "script/ScriptHost.h"

namespace {

using namespace drav;
using namespace drav::lua;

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
    "end\n";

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
    lua_State* reference = luaL_newstate();
    ASSERT_NE(reference, nullptr);
    luaL_openlibs(reference);
    ASSERT_EQ(luaL_dostring(reference, kShow), LUA_OK);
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
        // the other replaced functions
        "('x'):rep(3, ',')", "('x'):rep(0)", "('ab'):rep(2)", "('x'):rep(-1, ',')", "(''):rep(5, '')",
        "table.concat(table.move({1, 2, 3}, 1, 3, 2), ',')", "table.concat(table.move({1, 2, 3}, 1, 2, 1, {}), ',')",
        "(function() local t = {3, 1, 2} table.sort(t) return table.concat(t, ',') end)()",
        "(function() local t = {3, 1, 2} table.sort(t, function(a, b) return a > b end) "
        "return table.concat(t, ',') end)()",
        "table.sort({1, 'a'})",
    };
    for (const char* c : cases) EXPECT_EQ(evalIn(host->get(), c), evalIn(reference, c)) << c;
    lua_close(reference);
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

std::string errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const Error& e) {
        return e.what();
    }
    return "";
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
                     "function fine() local text = string.rep('key = value\\n', 2000)\n"
                     "  local n = 0 for k, v in text:gmatch('(%w+) = (%w+)') do n = n + 1 end\n"
                     "  return n + select(2, text:gsub('value', 'v')) end\n"}});
    InstructionLimitScope limit(2'000'000);
    StatePtr host = newHost();
    ScriptEnvironment script(kTrap, host);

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
        const std::string error = errorOf([&] { script.call(c.hook); });
        EXPECT_NE(error.find(kRunawayMessage), std::string::npos) << c.hook << ": " << error;
        EXPECT_NE(error.find(c.where), std::string::npos) << c.hook << ": " << error;
    }
    EXPECT_EQ(script.call<int>("repeatNothing"), 0);
    // The host goes on, and ordinary text work fits the bound easily.
    EXPECT_EQ(script.call<int>("fine"), 4000);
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
